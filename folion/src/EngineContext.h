#pragma once

// Engine-side pieces shared by the sources of this library; never installed.
#include <mupdf/fitz.h>

#include <QMutex>
#include <QString>

namespace folion {

// Same layout as fz_locks_context; user points at an array of FZ_LOCK_MAX mutexes.
struct my_locks_context
{
    void* user;
    void (*lock)(void* user, int lock);
    void (*unlock)(void* user, int lock);
};

// Same layout as fz_cookie.
struct my_cookie
{
    int abort;
    int progress;
    size_t progress_max;
    int errors;
    int incomplete;
};

static_assert(sizeof(my_locks_context) == sizeof(fz_locks_context), "lock record layout");
static_assert(sizeof(my_cookie) == sizeof(fz_cookie), "cookie layout");

const int LockCount = FZ_LOCK_MAX;

void defineLockSet(my_locks_context*& locks, QMutex*& mutexes);
void deleteLockSet(my_locks_context*& locks, QMutex*& mutexes);

// An engine error taken out of an fz_catch, to be turned into a common::Error after the
// error scope has closed (C++ objects must not live across the engine's longjmp).
struct CaughtError
{
    int code = 0;
    char message[256] = {0};

    void take(fz_context* ctx);
    QString text() const { return QString::fromUtf8(message); }
};

// The value of call(), made under the engine's error scope; failed, with the error kept in
// err, when the engine throws. call and T must hold nothing that needs a destructor.
template<typename T, typename Call>
T caught(fz_context* ctx, CaughtError* err, T failed, Call call)
{
    T result = failed;
    fz_var(result);
    fz_try(ctx)
        result = call();
    fz_catch(ctx)
    {
        err->take(ctx);
        result = failed;
    }
    return result;
}

// fz_is_document_reflowable that reports an engine error as false.
bool isReflowable(fz_context* ctx, fz_document* doc);

inline fz_cookie* asFz(my_cookie* cookie) { return reinterpret_cast<fz_cookie*>(cookie); }

} // namespace folion
