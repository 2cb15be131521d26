#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

namespace testsupport {

// A temporary folder for one test, removed with the object.
class TempFiles
{
public:
    TempFiles();

    QString path() const { return m_dir.path(); }
    QString filePath(const QString& name) const { return m_dir.filePath(name); }
    // Writes bytes to name inside the folder and returns the full path (empty on failure).
    QString write(const QString& name, const QByteArray& bytes) const;

private:
    QTemporaryDir m_dir;
};

// Deterministic pseudo-random bytes: the same seed gives the same bytes.
QByteArray randomBytes(qint64 size, quint32 seed = 1);

// A file from tests/data (source tree) or from the build's fixture folder.
QString testDataPath(const QString& name);
QString fixturePath(const QString& name);

// Sets the modification time of a file or folder seconds back, as of one changed long ago.
bool backdate(const QString& path, int seconds);

// The process's peak resident size in MiB (VmHWM), or -1 where it cannot be read.
qint64 peakRssMiB();

} // namespace testsupport
