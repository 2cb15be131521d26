/*
 * Runs a job repeatedly until it succeeds, fails for good or stops making progress. Control rests
 * on two single-shot timers: m_timer leads to attempt(), and m_checkTimer spaces out check(),
 * which can only bring the next attempt forward. Device signals enter through onData(), and
 * finish() ends the run by clearing m_job, which turns the other steps into no-ops. m_running
 * guards against re-entry on the same thread, not against other threads.
 */
#include "DataRetry.h"

#include <folion/Folion.h>
#include <folion/Stream.h>

#include <limits>

namespace folion {

namespace {
// Between two looks at the missing byte (each may copy a block of the device).
constexpr int CheckSpacingMs = 5;
} // namespace

DataRetry::Watch DataRetry::watch(Folion* doc)
{
    QPointer<Folion> owner(doc);
    Watch w;
    w.stream = doc->streamObject();
    // Once the document is gone the offset is unknown (-1) and arrived answers true, so check()
    // does not hold back the next attempt.
    w.missing = [owner]() -> qint64 { return owner ? owner->missingOffset() : -1; };
    w.arrived = [owner](qint64 offset) { return !owner || owner->byteArrived(offset); };
    return w;
}

DataRetry* DataRetry::start(QObject* context, Watch watch, int attempts, qint64 pauseMs, Job job,
                            Callback success, Callback fail)
{
    auto* run = new DataRetry(context, std::move(watch), attempts, pauseMs, std::move(job), std::move(success),
                              std::move(fail));
    run->m_timer.start(0);
    return run;
}

DataRetry::DataRetry(QObject* context, Watch watch, int attempts, qint64 pauseMs, Job job, Callback success,
                     Callback fail)
    : QObject(context)
    , m_watch(std::move(watch))
    , m_attempts(qMax(1, attempts))
    , m_pauseMs(qBound<qint64>(0, pauseMs, std::numeric_limits<int>::max()))
    , m_job(std::move(job))
    , m_success(std::move(success))
    , m_fail(std::move(fail))
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &DataRetry::attempt);
    m_checkTimer.setSingleShot(true);
    connect(&m_checkTimer, &QTimer::timeout, this, &DataRetry::check);
    if (m_watch.stream)
        connect(m_watch.stream.data(), &Stream::dataIsAvailable, this, &DataRetry::onData);
}

void DataRetry::attempt()
{
    if (!m_job)
        return;
    QPointer<DataRetry> self(this);
    const qint64 missedBefore = m_missingAt;
    const bool newBytes = m_newBytes;
    m_newBytes = false;
    m_running = true;
    QElapsedTimer cost;
    cost.start();
    const Data data = m_job();
    if (!self)
        return; // the job deleted the context, and with it this run
    m_running = false;
    m_lastCostMs = cost.elapsed();
    m_sinceAttempt.start();
    if (data.status == common::SteadyRun::Succeeded) {
        finish(data, true);
        return;
    }
    if (data.status != common::SteadyRun::Again) {
        Data failed = data;
        failed.limitReached = false;
        finish(failed, false);
        return;
    }
    m_missingAt = m_watch.missing ? m_watch.missing() : -1;
    // With m_attempts 3, a first miss at byte 5000 beats the initial -1 and leaves m_idle at 0;
    // three more misses there without new bytes make it 1, 2, 3, and the fourth attempt ends the
    // run.
    const bool progress = newBytes || m_newBytes || (m_missingAt >= 0 && m_missingAt > missedBefore);
    m_idle = progress ? 0 : m_idle + 1;
    if (m_idle >= m_attempts) {
        Data last = data;
        last.limitReached = true;
        finish(last, false);
        return;
    }
    m_timer.start(int(m_pauseMs));
    if (m_newBytes)
        onData(); // bytes came during the attempt itself
}

void DataRetry::onData()
{
    // Set before the guards, so that bytes announced while the job runs still count as progress;
    // attempt() acts on them afterwards.
    m_newBytes = true;
    if (m_running || !m_job || m_checkTimer.isActive())
        return;
    if (m_sinceCheck.isValid() && m_sinceCheck.elapsed() < CheckSpacingMs) {
        m_checkTimer.start(int(CheckSpacingMs - m_sinceCheck.elapsed()));
        return;
    }
    check();
}

void DataRetry::check()
{
    if (m_running || !m_job)
        return;
    m_sinceCheck.start();
    if (m_missingAt >= 0 && m_watch.arrived && !m_watch.arrived(m_missingAt))
        return;
    // If the last attempt took 300 ms and ended 100 ms ago, wait is 200: a timer due in 150 ms
    // stays, one due in 250 ms is restarted with 200.
    const qint64 wait = m_sinceAttempt.isValid() ? qMax<qint64>(0, m_lastCostMs - m_sinceAttempt.elapsed()) : 0;
    if (m_timer.isActive() && m_timer.remainingTime() <= wait)
        return;
    m_timer.start(int(wait));
}

void DataRetry::finish(const Data& data, bool success)
{
    // Taken out first: the callback may delete the context and with it this object.
    Callback fn = std::move(success ? m_success : m_fail);
    m_success = nullptr;
    m_fail = nullptr;
    m_job = nullptr;
    m_timer.stop();
    m_checkTimer.stop();
    if (m_watch.stream)
        disconnect(m_watch.stream.data(), nullptr, this, nullptr);
    // Deferred, since attempt() is still on the stack; after fn no member may be touched.
    deleteLater();
    if (fn)
        fn(data);
}

} // namespace folion
