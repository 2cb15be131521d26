/*
 * Helpers that give tests files and measurements: files in a temporary folder, repeatable bytes,
 * paths built from folders named in environment variables, file ages and peak memory. Failures are
 * reported through the return value, as an empty string, false or -1.
 */
#include <testsupport/TempFiles.h>

#include <QDir>
#include <QFile>
#include <QRandomGenerator>

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>

namespace testsupport {

TempFiles::TempFiles() = default;

QString TempFiles::write(const QString& name, const QByteArray& bytes) const
{
    const QString file = filePath(name);
    // The name may contain subfolders, so they are created first; opening a file does not create
    // its folder.
    QDir().mkpath(QFileInfo(file).absolutePath());
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size())
        return {};
    return file;
}

QByteArray randomBytes(qint64 size, quint32 seed)
{
    QByteArray bytes(int(size), Qt::Uninitialized);
    QRandomGenerator generator(seed);
    // Whole 32-bit words are filled first, then the tail byte by byte: size 10 gives 2 words for
    // bytes 0 to 7 and two more draws for bytes 8 and 9.
    const qint64 words = size / 4;
    generator.fillRange(reinterpret_cast<quint32*>(bytes.data()), words);
    for (qint64 i = words * 4; i < size; ++i)
        bytes[int(i)] = char(generator.generate());
    return bytes;
}

static QString fromEnvironment(const char* variable, const QString& name)
{
    return QDir(QString::fromLocal8Bit(qgetenv(variable))).filePath(name);
}

QString testDataPath(const QString& name)
{
    return fromEnvironment("LUMELO_TEST_DATA", name);
}

QString fixturePath(const QString& name)
{
    return fromEnvironment("LUMELO_FIXTURES", name);
}

bool backdate(const QString& path, int seconds)
{
    timespec times[2];
    ::clock_gettime(CLOCK_REALTIME, &times[0]);
    times[0].tv_sec -= seconds;
    // Entry 0 is the access time and entry 1 the modification time; both get the same moment.
    times[1] = times[0];
    return ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) == 0;
}

qint64 peakRssMiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        // The kernel gives this value in kB: "VmHWM:   20480 kB" loses its label, is trimmed and
        // split to "20480", and becomes 20.
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong() / 1024;
    }
    return -1;
}

} // namespace testsupport
