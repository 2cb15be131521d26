#pragma once

// Our own small crash-report client with the calling convention of the crash-report SDK:
// options, init/close, message events and capture. Reports are queued as files under the
// database path ("reports/"); with a DSN they are sent to the server in the background and
// removed once accepted, without one nothing leaves the machine. A fatal signal (SIGSEGV,
// SIGABRT, SIGBUS, SIGFPE) leaves a crash record there that the next start turns into a
// fatal event.
//
// Thread: sentry_init and sentry_close run on the main thread; the value and capture calls
// may run on any thread.

#include <cstdint>

typedef struct sentry_options_s sentry_options_t;

typedef enum sentry_level_e {
    SENTRY_LEVEL_DEBUG = -1,
    SENTRY_LEVEL_INFO = 0,
    SENTRY_LEVEL_WARNING = 1,
    SENTRY_LEVEL_ERROR = 2,
    SENTRY_LEVEL_FATAL = 3,
} sentry_level_t;

// An event under construction; owned by the caller until captured or released.
typedef struct sentry_value_s
{
    void* _ptr;
} sentry_value_t;

typedef struct sentry_uuid_s
{
    char bytes[16];
} sentry_uuid_t;

// Returns new options the caller owns until handed to sentry_init.
sentry_options_t* sentry_options_new(void);
void sentry_options_free(sentry_options_t* options);
// Strings are UTF-8 and copied.
void sentry_options_set_dsn(sentry_options_t* options, const char* dsn);
void sentry_options_set_handler_path(sentry_options_t* options, const char* path);
void sentry_options_set_database_path(sentry_options_t* options, const char* path);
void sentry_options_set_release(sentry_options_t* options, const char* release);
void sentry_options_set_debug(sentry_options_t* options, int debug);

// Takes ownership of options. Returns 0 on success. A running client is closed first.
int sentry_init(sentry_options_t* options);
// Stops sending, removes the crash handlers. Returns 0. Harmless when not running.
int sentry_close(void);

// A message event; level, logger name and text (UTF-8). The null value when out of memory.
sentry_value_t sentry_value_new_message_event(sentry_level_t level, const char* logger, const char* text);
int sentry_value_is_null(sentry_value_t value);
void sentry_value_decref(sentry_value_t value);
// Takes ownership of event and queues it; returns its id (all zero when nothing was queued).
sentry_uuid_t sentry_capture_event(sentry_value_t event);
