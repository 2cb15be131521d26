/*
 * Starts the Sentry SDK and puts a Qt message handler ahead of the one already installed. Each
 * message is first redacted, then captured as an event if it is severe enough, and then passed to
 * the earlier handler. The threshold and that handler are static, because Qt calls a plain
 * function from whichever thread logs.
 */
#include "shell/CrashReporting.h"

#include "BuildInfo.h"
#include "shell/ShellSettings.h"
#include "shell/UrlRedaction.h"
#include "shell/sentry/sentry.h"

#include <QCoreApplication>
#include <QDebug>

namespace lumelo {

namespace {

// A message logged while an event is being captured must not be captured again.
thread_local bool capturing = false;

const char* handlerExecutable()
{
#ifdef Q_OS_WIN
    return "crashpad_handler.exe";
#else
    return "crashpad_handler";
#endif
}

} // namespace

bool CrashReporting::s_started = false;
QtMsgType CrashReporting::s_threshold = QtWarningMsg;
QtMessageHandler CrashReporting::s_previous = nullptr;

// Needed because QtMsgType is not numbered by severity: QtInfoMsg is 4 and QtWarningMsg 1. With a
// warning threshold (rank 2), an info message ranks 1 and is not reported.
int CrashReporting::rank(QtMsgType type)
{
    switch (type) {
    case QtDebugMsg:
        return 0;
    case QtInfoMsg:
        return 1;
    case QtWarningMsg:
        return 2;
    case QtCriticalMsg:
        return 3;
    case QtFatalMsg:
        return 4;
    }
    return 0;
}

int CrashReporting::sentryLevel(QtMsgType type)
{
    switch (type) {
    case QtDebugMsg:
        return SENTRY_LEVEL_DEBUG;
    case QtInfoMsg:
        return SENTRY_LEVEL_INFO;
    case QtWarningMsg:
        return SENTRY_LEVEL_WARNING;
    case QtCriticalMsg:
        return SENTRY_LEVEL_ERROR;
    case QtFatalMsg:
        return SENTRY_LEVEL_FATAL;
    }
    return SENTRY_LEVEL_DEBUG;
}

void CrashReporting::startCrashReporting(const QString& dataPath, QtMsgType threshold)
{
    // A second installation would get forwarder() back as the previous handler, and it would then
    // call itself without end.
    if (s_started) {
        qWarning() << "the logger is already initialized";
        return;
    }
    // Set before the handler is installed, since other threads may log through it at once.
    s_threshold = threshold;

    sentry_options_t* options = sentry_options_new();
    sentry_options_set_dsn(options, LUMELO_SENTRY_DSN);
    sentry_options_set_handler_path(options, (QByteArray("./sentry/bin/") + handlerExecutable()).constData());
    sentry_options_set_database_path(options, dataPath.toUtf8().constData());
    sentry_options_set_release(options, QStringLiteral("%1@%2")
                                            .arg(QCoreApplication::applicationName(), buildVersion())
                                            .toUtf8()
                                            .constData());
    sentry_options_set_debug(options, 0);
    // sentry_init() takes ownership of the options, so they are not freed here.
    sentry_init(options);

    s_previous = qInstallMessageHandler(&CrashReporting::forwarder);
    s_started = true;
}

void CrashReporting::stop()
{
    sentry_close();
}

void CrashReporting::forwarder(QtMsgType type, const QMessageLogContext& context, const QString& raw)
{
    // The head of the chain: neither a report nor a log line keeps a ticket.
    const QString msg = UrlRedaction::redact(raw);
    // While this thread is capturing, its messages skip the report but still reach the earlier
    // handler.
    if (!capturing && rank(type) >= rank(s_threshold)) {
        capturing = true;
        const sentry_value_t event = sentry_value_new_message_event(
            static_cast<sentry_level_t>(sentryLevel(type)), context.category ? context.category : "default",
            msg.toUtf8().constData());
        // The SDK takes over the event, so it needs no release here.
        sentry_capture_event(event);
        capturing = false;
    }
    if (s_previous)
        s_previous(type, context, msg);
}

} // namespace lumelo
