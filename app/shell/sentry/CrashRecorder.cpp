/*
 * Writes a short text record from inside a fatal signal handler. install() copies the path and the
 * release line into static buffers, saves the old signal actions in previous and sets onSignal();
 * uninstall() puts the old actions back. The handler can interrupt the program anywhere, so it
 * works on these buffers and its own stack and allocates nothing. Outside Unix install() returns
 * false and nothing is recorded.
 */
#include "shell/sentry/CrashRecorder.h"

#include <QtGlobal>

#include <csignal>
#include <cstring>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <time.h>
#include <unistd.h>
#endif

namespace lumelo {

namespace {

#ifdef Q_OS_UNIX
const int signalsRecorded[] = {SIGSEGV, SIGABRT, SIGBUS, SIGFPE};
constexpr int signalCount = sizeof(signalsRecorded) / sizeof(signalsRecorded[0]);

// Filled by install() so that the handler only copies bytes.
char recordPath[4096];
char recordHead[512];
size_t recordHeadLength = 0;
struct sigaction previous[signalCount];
bool installed = false;
// Room to run the handler when the crash is a stack overflow.
alignas(16) char alternateStack[65536];

void writeAll(int fd, const char* data, size_t length)
{
    // write() may take fewer bytes than asked, so the rest is offered again; an error ends the
    // attempt.
    while (length > 0) {
        const ssize_t n = ::write(fd, data, length);
        if (n <= 0)
            return;
        data += n;
        length -= static_cast<size_t>(n);
    }
}

// Decimal digits of value into out (at least 21 bytes); returns the length.
size_t formatNumber(long long value, char* out)
{
    char digits[24];
    size_t count = 0;
    const bool negative = value < 0;
    // Negating in unsigned arithmetic also covers the smallest long long, whose positive value
    // does not fit the signed type.
    unsigned long long rest = negative ? 0ULL - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
    do {
        digits[count++] = static_cast<char>('0' + rest % 10);
        rest /= 10;
    } while (rest > 0);
    size_t length = 0;
    if (negative)
        out[length++] = '-';
    // The digits were produced last first: -42 is held as 2, 4 and comes out as -, 4, 2.
    while (count > 0)
        out[length++] = digits[--count];
    return length;
}
#endif

} // namespace

bool CrashRecorder::install(const QByteArray& path, const QByteArray& release)
{
#ifdef Q_OS_UNIX
    // A second install() must first restore the old actions, or previous would end up holding
    // onSignal() itself.
    if (installed)
        uninstall();
    if (path.size() >= static_cast<int>(sizeof(recordPath)))
        return false;
    // The + 1 copies the terminating zero that open() needs, hence the limit of 4095 bytes above.
    std::memcpy(recordPath, path.constData(), static_cast<size_t>(path.size()) + 1);
    // At most 8 + 400 + 1 = 409 bytes, which fits the 512 of recordHead.
    const QByteArray head = "release=" + release.left(400) + '\n';
    std::memcpy(recordHead, head.constData(), static_cast<size_t>(head.size()));
    recordHeadLength = static_cast<size_t>(head.size());

    stack_t current;
    // sigaltstack() applies to the calling thread; an alternate stack already set there stays in
    // use.
    if (sigaltstack(nullptr, &current) == 0 && (current.ss_flags & SS_DISABLE)) {
        stack_t ours{};
        ours.ss_sp = alternateStack;
        ours.ss_size = sizeof(alternateStack);
        sigaltstack(&ours, nullptr);
    }

    struct sigaction action{};
    action.sa_handler = &CrashRecorder::onSignal;
    sigemptyset(&action.sa_mask);
    // One record per process: the default action takes over after the first signal.
    action.sa_flags = SA_RESETHAND | SA_ONSTACK;
    for (int i = 0; i < signalCount; ++i)
        sigaction(signalsRecorded[i], &action, &previous[i]);
    installed = true;
    return true;
#else
    Q_UNUSED(path)
    Q_UNUSED(release)
    return false;
#endif
}

void CrashRecorder::uninstall()
{
#ifdef Q_OS_UNIX
    if (!installed)
        return;
    for (int i = 0; i < signalCount; ++i)
        sigaction(signalsRecorded[i], &previous[i], nullptr);
    installed = false;
#endif
}

void CrashRecorder::onSignal(int number)
{
#ifdef Q_OS_UNIX
    const int fd = ::open(recordPath, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd >= 0) {
        char number_text[32];
        // The prefixes and line breaks must match what ReportQueue::crashEvent() parses; signal 11
        // gives the line signal=11.
        writeAll(fd, "signal=", 7);
        writeAll(fd, number_text, formatNumber(number, number_text));
        writeAll(fd, "\ntime=", 6);
        struct timespec now{};
        clock_gettime(CLOCK_REALTIME, &now);
        writeAll(fd, number_text, formatNumber(static_cast<long long>(now.tv_sec), number_text));
        writeAll(fd, "\n", 1);
        writeAll(fd, recordHead, recordHeadLength);
        ::fsync(fd);
        ::close(fd);
    }
    // The handler is already reset to the default: the signal ends the process once we return.
    raise(number);
#else
    Q_UNUSED(number)
#endif
}

} // namespace lumelo
