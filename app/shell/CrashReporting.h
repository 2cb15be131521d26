#pragma once

#include <QString>
#include <QtGlobal>

namespace lumelo {

// Puts crash reporting in front of the logging chain: native crashes are recorded by the
// crash-report SDK, and every message at or above a threshold becomes a message event.
class CrashReporting
{
public:
    // Main thread, once (called by Logger::init). dataPath holds the report queue.
    static void startCrashReporting(const QString& dataPath, QtMsgType threshold);
    // Main thread, at exit (called by Logger::close). Later messages are passed on unreported.
    static void stop();

    // QtDebugMsg 0 ... QtFatalMsg 4; other types 0.
    static int rank(QtMsgType type);
    // The SDK's level numbers: debug -1, info 0, warning 1, error 2, fatal 3.
    static int sentryLevel(QtMsgType type);

private:
    // Qt message handler; runs on whichever thread logs.
    static void forwarder(QtMsgType type, const QMessageLogContext& context, const QString& msg);

    static bool s_started;
    static QtMsgType s_threshold;
    static QtMessageHandler s_previous;
};

} // namespace lumelo
