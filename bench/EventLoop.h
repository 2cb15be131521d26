#pragma once

// The benchmarks' wait on the event loop.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <functional>

namespace bench {

// Turns the event loop until done() holds; false after giveUpMs. It sleeps between events
// (a tick wakes it to look at done()): a loop that spins takes a core from the threads
// being measured.
inline bool waitFor(const std::function<bool()>& done, int giveUpMs = 120000)
{
    QElapsedTimer clock;
    clock.start();
    QTimer tick;
    tick.start(5);
    while (!done()) {
        if (clock.elapsed() > giveUpMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

} // namespace bench
