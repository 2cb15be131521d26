#pragma once

#include <folion/PageWorkers.h>

#include "EngineContext.h"

#include <mupdf/fitz.h>

#include <QMutex>

#include <memory>

namespace folion {

// One worker: its own context and the book opened on it. Used by one thread at a time.
struct PageWorkers::Worker
{
    fz_context* ctx = nullptr;  // owned; no lock set: never used by two threads at once
    fz_document* doc = nullptr; // owned
    bool tried = false;         // the open was attempted (it is not tried again)
};

// The display list of page n made on the worker (its context's); null with err filled.
fz_display_list* workerList(PageWorkers::Worker* worker, int n, CaughtError* err);

// Where the pages of one open find their workers: they may come after the pages (once the
// last bytes of the book have arrived). Any thread, under mutex.
struct WorkersSlot
{
    std::shared_ptr<PageWorkers> get()
    {
        QMutexLocker lock(&mutex);
        return workers;
    }
    void set(std::shared_ptr<PageWorkers> value)
    {
        QMutexLocker lock(&mutex);
        workers = std::move(value);
    }

private:
    QMutex mutex;
    std::shared_ptr<PageWorkers> workers;
};

} // namespace folion
