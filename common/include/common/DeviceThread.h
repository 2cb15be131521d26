#pragma once

#include <common/CommonExport.h>

#include <QMetaObject>
#include <QObject>
#include <QThread>

#include <atomic>
#include <vector>

namespace common {

// The thread of one book's chain of devices and of their readers: the file or network file
// with its cache, a container's content device, the engine document. Everything on it is
// created there or moved there and used only there; others post jobs to it.
//
// Shared: each user holds it and lets go when done, and it ends once the last one has let
// go. Letting go never waits. Devices that others may still read are handed over when
// their owner lets go and deleted when the last holder has gone, in the order they came,
// after the readers, which free their own part when they let go; one the screens have
// wrapped goes back to the script engine's thread for that. The program's exit waits
// at most ExitWaitMs for threads still ending.
class COMMON_EXPORT DeviceThread : public QThread
{
    Q_OBJECT

public:
    static constexpr int ExitWaitMs = 3000;

    // Any thread: a running thread, held once for the caller.
    static DeviceThread* create(const QString& name);
    // The device thread `object` lives on, or null when it lives on another kind of thread.
    static DeviceThread* of(const QObject* object);
    // Any thread: how many device threads have not ended yet (tests wait for none between cases,
    // so that no book thread still logs while the next case starts).
    static int runningCount();

    // Any thread: one more hold; false when the thread has already been let go by all.
    bool hold();
    // Any thread: runs `job` on this thread after everything posted before.
    template<typename Job>
    void post(Job job)
    {
        QMetaObject::invokeMethod(m_anchor, std::move(job), Qt::QueuedConnection);
    }
    // Any thread, after the caller's last post: lets go of one hold. `kept` (an object on
    // this thread, may be null) is deleted once every holder has let go.
    void release(QObject* kept = nullptr);

protected:
    void run() override;

private:
    DeviceThread();
    void dropKept();
    static void dropTimers(QObject* object);
    // The thread of the script engine that wraps `object` or one of its children, if any.
    static QThread* scriptThread(QObject* object);

    QObject* m_anchor = nullptr; // lives on this thread, receives the posted jobs
    std::atomic<int> m_holds{1};
    std::vector<QObject*> m_kept; // this thread only
};

} // namespace common
