/*
 * Turns each Qt message into one line of text and builds the chain of handlers that carries it.
 * init() installs the file writer first, then the formatter over it, and starts crash reporting
 * after both; a message travels the other way, so formatter() passes its line to the handler that
 * was in place before it. close() takes the chain's ends down at exit.
 */
#include "shell/Logger.h"

#include "shell/CrashReporting.h"
#include "shell/OfflineLogger.h"
#include "shell/UrlRedaction.h"

#include <QDateTime>
#include <QMutex>
#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>

namespace lumelo {

bool Logger::s_initialized = false;
QtMessageHandler Logger::s_previous = nullptr;

QString Logger::levelName(QtMsgType type)
{
    switch (type) {
    case QtDebugMsg:
        return QStringLiteral("Debug   ");
    case QtInfoMsg:
        return QStringLiteral("Info    ");
    case QtWarningMsg:
        return QStringLiteral("Warning ");
    case QtCriticalMsg:
        return QStringLiteral("Critical");
    case QtFatalMsg:
        return QStringLiteral("Fatal   ");
    }
    return QString();
}

QString Logger::filterRules(int level)
{
    // The numbers are no scale of strictness: 4 is the mildest filter and drops debug alone, while
    // 3 drops everything up to critical. Other values, such as 0, give an empty text, and init()
    // then leaves Qt's filters as they are.
    switch (level) {
    case 1:
        return QStringLiteral("*.debug=false\n*.info=false");
    case 2:
        return QStringLiteral("*.debug=false\n*.info=false\n*.warning=false");
    case 3:
        return QStringLiteral("*.debug=false\n*.info=false\n*.warning=false\n*.critical=false");
    case 4:
        return QStringLiteral("*.debug=false");
    default:
        return QString();
    }
}

QString Logger::formatLine(QtMsgType type, const QMessageLogContext& context, const QString& msg)
{
    const QString file = context.file ? QFileInfo(QString::fromUtf8(context.file)).completeBaseName() : QString();
    QString stamp;
    {
        // Qt 5's local-time conversion is not safe to start on several threads at once: a
        // thread's first line came out now and then without its time.
        static QMutex timeMutex;
        QMutexLocker lock(&timeMutex);
        stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz"));
    }
    // The texts go in through a single arg() call, so a "%1" inside the message itself is not
    // taken for a placeholder.
    return QStringLiteral("%1 | %2 | %3 | %4 | %5")
        .arg(stamp, levelName(type), QString::number(context.line), file, UrlRedaction::redact(msg));
}

void Logger::formatter(QtMsgType type, const QMessageLogContext& context, const QString& msg)
{
    if (s_previous)
        s_previous(type, context, formatLine(type, context, msg));
}

void Logger::init(const QString& dataPath, int level)
{
    if (s_initialized) {
        qWarning() << "the logger is already initialized";
        return;
    }
    // cleanPath() folds the doubled separators and drops the last one: "/data" becomes
    // "/data/log".
    OfflineLogger::init(QDir::cleanPath(dataPath + QDir::separator() + QStringLiteral("/log/")), 1048576, 5);
    s_previous = qInstallMessageHandler(&Logger::formatter);
    CrashReporting::startCrashReporting(dataPath, QtWarningMsg);

    // Threads do not exist yet, so reading the head of the chain this way is safe.
    const QtMessageHandler head = qInstallMessageHandler(nullptr);
    // Installing nullptr above returned the current handler but put Qt's default in its place, so
    // the head must go back at once.
    qInstallMessageHandler(head);
    OfflineLogger::setReportEntry(head);

    const QString rules = filterRules(level);
    if (!rules.isEmpty())
        QLoggingCategory::setFilterRules(rules);
    s_initialized = true;
}

void Logger::close()
{
    CrashReporting::stop();
    OfflineLogger::close();
}

} // namespace lumelo
