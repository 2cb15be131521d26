#pragma once

#include <QObject>
#include <QString>
#include <QtGlobal>

class QFile;

namespace lumelo {

// The file writer at the end of the logging chain: appends each formatted line to "log.log" in
// its folder, rotates the file by size into "log-<time>.log" archives and passes the line on to
// the handler installed before it (the console). Static state only; never instantiated.
//
// Thread: init() and close() run on the main thread; write() runs on whichever thread logs.
// Every field below except the handler pointers, which are set once by init(), is guarded by
// the writer's one mutex (OfflineLogger.cpp).
class OfflineLogger : public QObject
{
    Q_OBJECT

public:
    // Ends the process with a fatal message when the folder cannot be made, maxFileSize is
    // below 64 KiB, fileCount below 1 or the file cannot be opened. A second call only warns.
    static void init(const QString& folder, qint64 maxFileSize, int fileCount);
    // Flushes, closes and drops the file; later lines are dropped (not even passed on).
    static void close();

    // Qt message handler: msg is the finished line.
    static void write(QtMsgType type, const QMessageLogContext& context, const QString& msg);

    // Rotation problems are reported through entry, the head of the whole chain, so that they
    // are formatted and reported like any other message. Set once at start, before threads exist.
    static void setReportEntry(QtMessageHandler entry);

    // "log-<time>.log", or "log-<time>_NNN.log" when that name is taken; later names sort later.
    static QString archiveName(const QString& folder, const QString& timeText);

private:
    OfflineLogger() = default;

    static bool rotateLocked(QStringList& problems);
    static QString filePath(const QString& name);

    static bool s_initialized;
    static QString s_folder;
    static qint64 s_maxFileSize;
    static int s_fileCount;
    static QFile* s_file;
    static QtMessageHandler s_previous;
    static QtMessageHandler s_reportEntry;
};

} // namespace lumelo
