#pragma once

#include <common/CommonExport.h>

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>

namespace common {

// Calls a job until it reports success or failure, or until it has asked for another
// attempt `attempts` times, pausing `pauseMs` between calls.
// Lives on the context's thread as the context's child: every call of the job and the
// callbacks happens there, and deleting the context ends the run with no callback.
// The object deletes itself when the run ends.
class COMMON_EXPORT SteadyRun : public QObject
{
    Q_OBJECT

public:
    struct Data
    {
        int status = 0; // 0: call again after the pause, 1: failed, 2: succeeded
        int code = 0;
        bool limitReached = false;
    };
    enum Status { Again = 0, Failed = 1, Succeeded = 2 };

    using Job = std::function<Data()>;
    using Callback = std::function<void(const Data&)>;

    SteadyRun(QObject* context, int attempts, qint64 pauseMs, Job job);

    SteadyRun* onSuccess(Callback fn);
    SteadyRun* onFail(Callback fn);
    // Starts the run; the first call of the job comes from the context's event loop.
    SteadyRun* exec();

    int attemptsMade() const { return m_made; }

private:
    void attempt();
    void finish(const Data& data, bool success);

    int m_attempts;
    int m_made = 0;
    Job m_job;
    Callback m_success;
    Callback m_fail;
    QTimer m_timer;
    bool m_started = false;
};

} // namespace common
