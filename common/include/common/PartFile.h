#pragma once

#include <common/CommonExport.h>

#include <QByteArray>
#include <QString>

#include <map>
#include <memory>

class QFile;
class QFileDevice;

namespace common {

// A file that is being downloaded into a place of its own, so that a later program can go
// on where this one stopped: the bytes in `path`, what arrived of them (ranges, size,
// validators, type) in `path + ".ranges"`, and a lock `path + ".lock"` that one program at a
// time holds while it writes. The record never claims a byte that is not on the disk: the
// bytes are synced before it is written, and it is replaced whole (a program killed at any
// moment leaves the bytes and the record of an earlier moment). The lock is the system's own
// (flock), so a program that dies lets go of it.
// Any thread, one at a time.
class COMMON_EXPORT PartFile
{
public:
    struct State
    {
        qint64 size = -1;
        QByteArray etag;
        QByteArray lastModified;
        QString contentType;
        std::map<qint64, qint64> ranges; // start -> end (exclusive)

        qint64 received() const;
        bool hasValidator() const { return !etag.isEmpty() || !lastModified.isEmpty(); }
    };

    explicit PartFile(const QString& path);
    ~PartFile(); // lets go of the lock
    PartFile(const PartFile&) = delete;
    PartFile& operator=(const PartFile&) = delete;

    QString path() const { return m_path; }
    QString rangesPath() const { return m_path + QStringLiteral(".ranges"); }

    // Takes the lock without waiting; false when another program (or another PartFile here)
    // holds it, or when the folder can not be made.
    bool lock();
    bool isLocked() const { return m_lockFd >= 0; }
    void unlock();

    // What an earlier download left, when its record is whole and its bytes are there.
    bool load(State& state) const;
    // Syncs `data` (the part file, open for writing), then replaces the record.
    bool save(const State& state, QFileDevice& data) const;
    // Removes the bytes and the record; the lock stays as it is.
    void discard() const;

    // Flushes and syncs to the disk; false when either failed.
    static bool sync(QFileDevice& file);

private:
    QString m_path;
    int m_lockFd = -1;
};

} // namespace common
