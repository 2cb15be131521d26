/*
 * Shared helpers that set up retried jobs through SteadyRun, print debug output tagged with an
 * object, and do capped or rounded arithmetic.
 */
#include <common/Utilities.h>

#include <QtMath>

#include <cmath>
#include <cstdlib>

namespace common {

const Error Utilities::TryLaterError(1000, QStringLiteral("try later: the bytes are not there yet"));

// The run stays idle until exec() is called on it.
SteadyRun* Utilities::steadyRun(QObject* context, int attempts, qint64 pauseMs, SteadyRun::Job job)
{
    return new SteadyRun(context, attempts, pauseMs, std::move(job));
}

SteadyRun* Utilities::steadyRun(QObject* context, int attempts, qint64 pauseMs, SteadyRun::Job job,
                                SteadyRun::Callback success, SteadyRun::Callback fail)
{
    // Callbacks are set before exec() queues the first attempt, so the job never runs inside this
    // call.
    return steadyRun(context, attempts, pauseMs, std::move(job))
        ->onSuccess(std::move(success))
        ->onFail(std::move(fail))
        ->exec();
}

QDebug Utilities::debugPrint(QObject* who, bool quoted)
{
    QDebug stream = qDebug();
    if (!quoted)
        stream = stream.noquote();
    if (who)
        stream << who->metaObject()->className() << who->objectName();
    // The line is output when the last copy is destroyed, so callers can append.
    return stream;
}

void Utilities::runDebug(bool enabled, const std::function<void()>& fn)
{
    if (enabled && fn)
        fn();
}

int Utilities::distance(const int& a, const int& b)
{
    // Widened to avoid int overflow: -2000000000 and 2000000000 give 2147483647.
    return std::abs(qint64(a) - qint64(b)) > std::numeric_limits<int>::max()
        ? std::numeric_limits<int>::max()
        : int(std::abs(qint64(a) - qint64(b)));
}

double Utilities::round(double value, int decimals)
{
    // Negative decimals work too: 1234 with -2 gives 1200.
    const double factor = std::pow(10.0, decimals);
    return std::round(value * factor) / factor;
}

} // namespace common
