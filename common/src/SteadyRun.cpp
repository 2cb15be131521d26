#include <common/SteadyRun.h>

#include <limits>

namespace common {

SteadyRun::SteadyRun(QObject* context, int attempts, qint64 pauseMs, Job job)
    : QObject(context)
    , m_attempts(attempts)
    , m_job(std::move(job))
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(int(qBound<qint64>(0, pauseMs, std::numeric_limits<int>::max())));
    connect(&m_timer, &QTimer::timeout, this, &SteadyRun::attempt);
}

SteadyRun* SteadyRun::onSuccess(Callback fn)
{
    m_success = std::move(fn);
    return this;
}

SteadyRun* SteadyRun::onFail(Callback fn)
{
    m_fail = std::move(fn);
    return this;
}

SteadyRun* SteadyRun::exec()
{
    if (m_started)
        return this;
    m_started = true;
    // Queued on the context's thread, so that the caller finishes its own step first.
    QMetaObject::invokeMethod(this, &SteadyRun::attempt, Qt::QueuedConnection);
    return this;
}

void SteadyRun::attempt()
{
    if (!parent()) {
        // Context gone (or never given): nobody to report to.
        deleteLater();
        return;
    }
    QPointer<SteadyRun> self(this);
    ++m_made;
    const Data data = m_job ? m_job() : Data{Failed, 0, false};
    if (!self)
        return; // the job deleted the context, and with it this run

    switch (data.status) {
    case Succeeded:
        finish(data, true);
        return;
    case Again:
        if (m_made >= m_attempts) {
            Data last = data;
            last.limitReached = true;
            finish(last, false);
        } else {
            m_timer.start();
        }
        return;
    default: {
        Data failed = data;
        failed.limitReached = false;
        finish(failed, false);
        return;
    }
    }
}

void SteadyRun::finish(const Data& data, bool success)
{
    // Taken out first: the callback may delete the context and with it this object.
    Callback fn = std::move(success ? m_success : m_fail);
    m_success = nullptr;
    m_fail = nullptr;
    m_job = nullptr;
    deleteLater();
    if (fn)
        fn(data);
}

} // namespace common
