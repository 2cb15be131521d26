/*
 * Appends finished log lines to one open file and moves that file aside once it has grown to the
 * size limit. write() does the file work under the mutex, then, with the mutex released, passes
 * the line to the previous handler and reports what went wrong in a rotation. Those reports enter
 * the chain at its head and come back through write(), which is why a per-thread flag keeps them
 * from rotating again. A null file pointer, before init() or after close(), makes write() drop the
 * line.
 */
#include "shell/OfflineLogger.h"

#include <common/OwnerFiles.h>

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QMutex>
#include <QMutexLocker>

namespace lumelo {

namespace {

// Guards the file, its state and the rotation.
QMutex writerMutex;
// Set while this thread reports a rotation problem: that line must not start another rotation.
thread_local bool reportingRotation = false;

QString joinPath(const QString& a, const QString& b)
{
    return QDir::cleanPath(a + QDir::separator() + b);
}

} // namespace

bool OfflineLogger::s_initialized = false;
QString OfflineLogger::s_folder;
qint64 OfflineLogger::s_maxFileSize = 1048576;
int OfflineLogger::s_fileCount = 5;
QFile* OfflineLogger::s_file = nullptr;

namespace {

// Logs name the account: the user's alone, whatever the umask.
bool openPrivate(QFile* file)
{
    if (!file->open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text))
        return false;
    // Set after every open, since a rotation creates a new file and an older one may carry wider
    // permissions.
    file->setPermissions(common::OwnerFiles::FileMode);
    return true;
}

} // namespace
QtMessageHandler OfflineLogger::s_previous = nullptr;
QtMessageHandler OfflineLogger::s_reportEntry = nullptr;

QString OfflineLogger::filePath(const QString& name)
{
    return joinPath(s_folder, name);
}

void OfflineLogger::init(const QString& folder, qint64 maxFileSize, int fileCount)
{
    if (s_initialized) {
        qWarning() << "the logger is already initialized";
        return;
    }
    if (!common::OwnerFiles::makeFolder(folder))
        qFatal("the log folder is not exists & can't create it: %s", folder.toUtf8().constData());

    QMutexLocker lock(&writerMutex);
    s_folder = folder;
    if (maxFileSize < 65536)
        qFatal("max file size property can not be less than 64KB");
    if (fileCount < 1)
        qFatal("the file count can't be less than 1");
    s_maxFileSize = maxFileSize;
    s_fileCount = fileCount;

    auto* file = new QFile(filePath(QStringLiteral("log.log")));
    if (!openPrivate(file))
        qFatal("can't create the log file");
    s_file = file;
    // The handler goes in after the file is open and the mutex free, so the first line that
    // arrives can be written straight away.
    lock.unlock();

    s_previous = qInstallMessageHandler(&OfflineLogger::write);
    s_initialized = true;
}

void OfflineLogger::close()
{
    QMutexLocker lock(&writerMutex);
    if (!s_file)
        return;
    s_file->flush();
    s_file->close();
    delete s_file;
    s_file = nullptr;
}

void OfflineLogger::setReportEntry(QtMessageHandler entry)
{
    s_reportEntry = entry;
}

QString OfflineLogger::archiveName(const QString& folder, const QString& timeText)
{
    const QString plain = QStringLiteral("log-%1.log").arg(timeText);
    if (!QFile::exists(joinPath(folder, plain)))
        return plain;
    // Rotations within one second: "_" sorts after ".", so the order by name stays the order in time.
    for (int n = 1; n < 1000; ++n) {
        // The number is padded to three digits so that sorting by name keeps counting order:
        // "_009" comes before "_010".
        const QString name = QStringLiteral("log-%1_%2.log").arg(timeText).arg(n, 3, 10, QLatin1Char('0'));
        if (!QFile::exists(joinPath(folder, name)))
            return name;
    }
    // With all 999 numbers taken, the plain name goes back although it exists; QFile::rename()
    // does not overwrite, so the rotation reports a problem and logging goes on in the old file.
    return plain;
}

bool OfflineLogger::rotateLocked(QStringList& problems)
{
    s_file->flush();
    s_file->close();

    const QString archive = archiveName(s_folder, QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd-hh-mm-ss")));
    // The static rename() leaves s_file's own name alone, so the reopening below creates a fresh
    // "log.log". If the renaming failed, it appends to the old one.
    if (!QFile::rename(s_file->fileName(), filePath(archive)))
        problems << QStringLiteral("c:can't archive the log file");

    const QStringList archives = QDir(s_folder).entryList({QStringLiteral("log-*.log")},
                                                          QDir::Files | QDir::NoSymLinks, QDir::Name);
    // "log.log" does not match the pattern and is not counted. With a limit of 5, the sixth
    // archive makes the first by name, the oldest, go; one rotation adds one archive and removes
    // at most one.
    if (archives.size() > s_fileCount && !QFile::remove(filePath(archives.first())))
        problems << QStringLiteral("w:can't remove old archive");

    if (!openPrivate(s_file)) {
        problems << QStringLiteral("c:can't create the log file");
        return false;
    }
    return true;
}

void OfflineLogger::write(QtMsgType type, const QMessageLogContext& context, const QString& msg)
{
    // Collected here and reported after the mutex is released: reporting leads back into write(),
    // and locking this non-recursive mutex twice on one thread would hang.
    QStringList problems;
    {
        QMutexLocker lock(&writerMutex);
        if (!s_file)
            return;
        // The size is checked before the line is written, so a file can exceed the limit by its
        // last line.
        if (!reportingRotation && s_file->size() >= s_maxFileSize)
            rotateLocked(problems);
        // A failed reopen leaves the file closed; try again with every line rather than go silent.
        if (!s_file->isOpen())
            openPrivate(s_file);
        if (s_file->isOpen()) {
            s_file->write(msg.toUtf8().append('\n'));
            s_file->flush();
        }
    }
    if (s_previous)
        s_previous(type, context, msg);

    if (problems.isEmpty())
        return;
    // Qt hands a message logged from inside a handler straight to stderr, so the chain is
    // entered directly here.
    const QtMessageHandler entry = s_reportEntry ? s_reportEntry : &OfflineLogger::write;
    const QMessageLogContext here(__FILE__, __LINE__, Q_FUNC_INFO, "default");
    reportingRotation = true;
    // The first letter gives the severity and mid(2) cuts the mark off: "c:can't archive the log
    // file" is logged as critical, without "c:".
    for (const QString& problem : qAsConst(problems))
        entry(problem.startsWith(QLatin1Char('c')) ? QtCriticalMsg : QtWarningMsg, here, problem.mid(2));
    reportingRotation = false;
}

} // namespace lumelo
