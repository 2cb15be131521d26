#pragma once

#include <QByteArray>

namespace lumelo {

// Leaves a small record file when the process dies of SIGSEGV, SIGABRT, SIGBUS or SIGFPE,
// then lets the signal take its default course. The handler uses only async-signal-safe calls;
// everything it writes is prepared by install().
class CrashRecorder
{
public:
    // Main thread. recordPath is the file to create at a crash; release goes into it.
    static bool install(const QByteArray& recordPath, const QByteArray& release);
    // Main thread. Restores the handlers that were there before install().
    static void uninstall();

private:
    static void onSignal(int number);
};

} // namespace lumelo
