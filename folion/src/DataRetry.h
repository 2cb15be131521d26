#pragma once

#include <folion/Stream.h>

#include <common/SteadyRun.h>

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>

namespace folion {

class Folion;


// Repeats an engine attempt that needs bytes still downloading. The next attempt starts
// as soon as the stream's device has the byte the last one missed, with the pause as a
// fallback for devices that do not announce new bytes. The budget counts only attempts
// without progress (no new bytes announced and no further in the file than the one
// before), so a slow but moving download never runs out of it. An attempt never follows
// the previous one sooner than that one took, which keeps costly re-parses of a large
// file from filling the thread while its bytes trickle in; and the missing byte is looked
// at no more than every few milliseconds, however often the device announces bytes.
// Lives on the context's thread as its child; deleting the context ends the run with no
// callback. Deletes itself when the run ends.
class DataRetry : public QObject
{
    Q_OBJECT

public:
    using Data = common::SteadyRun::Data;
    using Job = std::function<Data()>;
    using Callback = std::function<void(const Data&)>;

    struct Watch
    {
        QPointer<Stream> stream;                  // announces new bytes; may be null
        std::function<qint64()> missing;          // offset the last attempt missed, -1 unknown
        std::function<bool(qint64)> arrived;      // that byte can be read now
    };

    // Watches the document's current stream (the one of its last loadDoc).
    static Watch watch(Folion* doc);

    // Starts at once; the first attempt comes from the event loop.
    static DataRetry* start(QObject* context, Watch watch, int attempts, qint64 pauseMs, Job job,
                            Callback success, Callback fail);

private:
    DataRetry(QObject* context, Watch watch, int attempts, qint64 pauseMs, Job job, Callback success,
              Callback fail);
    void attempt();
    void onData();
    void check();
    void finish(const Data& data, bool success);

    Watch m_watch;
    int m_attempts;
    qint64 m_pauseMs;
    Job m_job;
    Callback m_success;
    Callback m_fail;
    QTimer m_timer; // the next attempt: fallback pause, or the rest of the spacing
    QTimer m_checkTimer; // the next look at the missing byte
    QElapsedTimer m_sinceAttempt;
    QElapsedTimer m_sinceCheck;
    qint64 m_lastCostMs = 0;
    qint64 m_missingAt = -1;
    int m_idle = 0;          // attempts in a row without progress
    bool m_newBytes = false; // announced since the last attempt
    bool m_running = false;
};

} // namespace folion
