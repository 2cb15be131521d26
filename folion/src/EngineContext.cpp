#include "EngineContext.h"

#include <QDebug>

#include <cstring>

namespace folion {

namespace {

// Engine threads call these with the lock set's user pointer.
void lockCallback(void* user, int lock)
{
    if (!user) {
        qCritical() << "the mutex list is null";
        return;
    }
    // MuPDF takes these locks for a few hundred instructions at a time (reference counts,
    // glyph cache), thousands of times per page: spinning briefly before sleeping keeps
    // parallel renders from queueing in the kernel.
    QMutex& mutex = static_cast<QMutex*>(user)[lock];
    for (int spin = 0; spin < 64; ++spin) {
        if (mutex.tryLock())
            return;
        for (int pause = 0; pause < 8; ++pause) {
#if defined(__x86_64__) || defined(__i386__)
            __builtin_ia32_pause();
#endif
        }
    }
    mutex.lock();
}

void unlockCallback(void* user, int lock)
{
    if (!user) {
        qCritical() << "the mutex list is null";
        return;
    }
    static_cast<QMutex*>(user)[lock].unlock();
}

} // namespace

void defineLockSet(my_locks_context*& locks, QMutex*& mutexes)
{
    deleteLockSet(locks, mutexes);
    mutexes = new QMutex[LockCount];
    locks = new my_locks_context;
    locks->user = mutexes;
    locks->lock = lockCallback;
    locks->unlock = unlockCallback;
}

void deleteLockSet(my_locks_context*& locks, QMutex*& mutexes)
{
    if (mutexes) {
        delete[] mutexes;
        mutexes = nullptr;
    }
    if (locks) {
        locks->user = nullptr;
        delete locks;
        locks = nullptr;
    }
}

void CaughtError::take(fz_context* ctx)
{
    code = fz_caught(ctx);
    const char* text = fz_caught_message(ctx);
    std::strncpy(message, text ? text : "", sizeof(message) - 1);
    message[sizeof(message) - 1] = 0;
}

} // namespace folion

#include "EngineMessages.h"

namespace folion {

namespace {

void engineError(void*, const char* message)
{
    qDebug().noquote() << "[mupdf] error:" << message;
}

void engineWarning(void*, const char* message)
{
    qDebug().noquote() << "[mupdf] warning:" << message;
}

} // namespace

void routeEngineMessages(fz_context* ctx)
{
    fz_set_error_callback(ctx, engineError, nullptr);
    fz_set_warning_callback(ctx, engineWarning, nullptr);
}

bool isReflowable(fz_context* ctx, fz_document* doc)
{
    int result = 0;
    fz_var(result);
    fz_try(ctx)
        result = fz_is_document_reflowable(ctx, doc);
    fz_catch(ctx)
        result = 0;
    return result != 0;
}

} // namespace folion
