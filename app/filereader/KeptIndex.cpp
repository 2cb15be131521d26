#include "filereader/KeptIndex.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QJsonDocument>
#include <QMutex>
#include <QMutexLocker>

#include <algorithm>
#include <atomic>

#include <sys/stat.h>
#include <time.h>

namespace {

constexpr qint64 SecondNs = 1000LL * 1000 * 1000;

// A change in the same clock tick as the folder's stamp leaves the stamp as it was: a stamp
// this close to the look (or after it) is not trusted, and the next look lists the folder
// again. File times come from a clock of a few milliseconds a tick; a time of whole seconds
// may be from a file system that keeps no more (or even seconds only).
qint64 recentNs(qint64 modifiedNs)
{
    return modifiedNs % SecondNs == 0 ? 2 * SecondNs : SecondNs / 10;
}

qint64 nanoseconds(const timespec& time)
{
    return qint64(time.tv_sec) * SecondNs + time.tv_nsec;
}

// What tells one file, or one state of a folder, from another. A record is only ever replaced
// whole (a new file renamed over it), so a record with the same stamp is the file once read.
struct Stamp
{
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    qint64 size = 0;
    qint64 modifiedNs = 0;
    qint64 changedNs = 0;

    bool operator==(const Stamp& other) const
    {
        return exists == other.exists && device == other.device && inode == other.inode && size == other.size
            && modifiedNs == other.modifiedNs && changedNs == other.changedNs;
    }
    bool operator!=(const Stamp& other) const { return !(*this == other); }
};

Stamp stampOf(const struct stat& status)
{
    Stamp stamp;
    stamp.exists = true;
    stamp.device = status.st_dev;
    stamp.inode = status.st_ino;
    stamp.size = status.st_size;
    stamp.modifiedNs = nanoseconds(status.st_mtim);
    stamp.changedNs = nanoseconds(status.st_ctim);
    return stamp;
}

Stamp stampOf(const QString& path)
{
    struct stat status;
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return {};
    return stampOf(status);
}

qint64 nowNs()
{
    timespec now;
    ::clock_gettime(CLOCK_REALTIME, &now);
    return nanoseconds(now);
}

struct Entry
{
    Stamp stamp;
    QJsonObject fields;
};

struct Folder
{
    Stamp stamp;
    bool trusted = false;
    QHash<QString, Entry> entries; // by file name
};

QMutex mutex;
QHash<QString, Folder> folders; // by the folder's path as KeptBooks names it; guarded by mutex
std::atomic<int> listingCount{0};
std::atomic<int> readCount{0};

Entry readEntry(const QString& path)
{
    ++readCount;
    Entry entry;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        entry.stamp = stampOf(path);
        return entry;
    }
    // The stamp of the file read, not of one that may have taken its name since.
    struct stat status;
    if (::fstat(file.handle(), &status) == 0)
        entry.stamp = stampOf(status);
    entry.fields = QJsonDocument::fromJson(file.readAll()).object();
    return entry;
}

// Lists the folder again when it may have changed since the last look, reading only the
// records that are new or replaced. Called with mutex held.
void refresh(Folder& folder, const QString& path)
{
    // Taken before the stamp: a change after the listing has a later time than this.
    const qint64 lookNs = nowNs();
    const Stamp stamp = stampOf(path);
    if (folder.trusted && stamp == folder.stamp)
        return;
    ++listingCount;
    QHash<QString, Entry> entries;
    if (stamp.exists) {
        const QStringList names = QDir(path).entryList({QStringLiteral("*.json")}, QDir::Files);
        for (const QString& name : names) {
            const QString file = path + QLatin1Char('/') + name;
            const auto known = folder.entries.constFind(name);
            if (known != folder.entries.cend() && known->stamp.exists && known->stamp == stampOf(file))
                entries.insert(name, *known);
            else
                entries.insert(name, readEntry(file));
        }
    }
    folder.entries = entries;
    folder.stamp = stamp;
    folder.trusted = !stamp.exists || stamp.modifiedNs < lookNs - recentNs(stamp.modifiedNs);
}

void split(const QString& path, QString* folder, QString* name)
{
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    *folder = path.left(slash);
    *name = path.mid(slash + 1);
}

KeptIndex::Record recordOf(const QString& folder, const QString& name, const Entry& entry)
{
    return {folder + QLatin1Char('/') + name, entry.fields, entry.stamp.modifiedNs / (1000 * 1000)};
}

} // namespace

QVector<KeptIndex::Record> KeptIndex::records(const QString& folder, const QString& prefix)
{
    QVector<Record> found;
    {
        QMutexLocker lock(&mutex);
        Folder& known = folders[folder];
        refresh(known, folder);
        for (auto it = known.entries.cbegin(); it != known.entries.cend(); ++it) {
            if (it.key().startsWith(prefix))
                found.append(recordOf(folder, it.key(), it.value()));
        }
    }
    // As a listing by time gives them.
    std::sort(found.begin(), found.end(), [](const Record& a, const Record& b) {
        return a.time != b.time ? a.time > b.time : a.path < b.path;
    });
    return found;
}

KeptIndex::Record KeptIndex::record(const QString& path)
{
    QString folder;
    QString name;
    split(path, &folder, &name);
    QMutexLocker lock(&mutex);
    Folder& known = folders[folder];
    refresh(known, folder);
    const auto it = known.entries.constFind(name);
    return it != known.entries.cend() ? recordOf(folder, name, it.value()) : Record();
}

void KeptIndex::wrote(const QString& path, const QJsonObject& fields)
{
    QString folder;
    QString name;
    split(path, &folder, &name);
    QMutexLocker lock(&mutex);
    const auto known = folders.find(folder);
    if (known == folders.end())
        return; // the first look reads it
    Entry entry;
    entry.stamp = stampOf(path);
    entry.fields = fields;
    if (entry.stamp.exists)
        known->entries.insert(name, entry);
    else
        known->entries.remove(name);
}

void KeptIndex::removed(const QString& path)
{
    QString folder;
    QString name;
    split(path, &folder, &name);
    QMutexLocker lock(&mutex);
    const auto known = folders.find(folder);
    if (known != folders.end())
        known->entries.remove(name);
}

int KeptIndex::listings()
{
    return listingCount;
}

int KeptIndex::reads()
{
    return readCount;
}
