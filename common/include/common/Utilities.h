#pragma once

#include <common/CommonExport.h>
#include <common/Error.h>
#include <common/SteadyRun.h>

#include <QDebug>

#include <functional>

namespace common {

class COMMON_EXPORT Utilities
{
public:
    // The bytes are not there yet: ask again later. Compare with ==.
    static const Error TryLaterError;

    // Builds a run; start it with exec(). The run is a child of context.
    static SteadyRun* steadyRun(QObject* context, int attempts, qint64 pauseMs, SteadyRun::Job job);
    // Builds and starts a run at once.
    static SteadyRun* steadyRun(QObject* context, int attempts, qint64 pauseMs, SteadyRun::Job job,
                                SteadyRun::Callback success, SteadyRun::Callback fail);

    // A debug stream prefixed with the object's class name (when given); quoted strings when asked.
    static QDebug debugPrint(QObject* who, bool quoted);
    // Runs fn only when enabled: diagnostics that cost memory or time stay off by default.
    static void runDebug(bool enabled, const std::function<void()>& fn);

    static int distance(const int& a, const int& b);
    // Rounds to that many decimals (half away from zero).
    static double round(double value, int decimals);
};

} // namespace common
