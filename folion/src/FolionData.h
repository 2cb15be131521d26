#pragma once

#include "ContextPool.h"
#include "EngineContext.h"
#include "StreamState.h"

#include "PageWorker.h"

#include <QPointer>

#include <memory>
#include <vector>

namespace folion {

class Page;

// Engine handles of a Folion; shared with its pages' loads (same thread as the document).
struct FolionData
{
    fz_context* context = nullptr;
    fz_stream* stream = nullptr;          // owned
    StreamState* streamState = nullptr;   // owned by stream; detached on unload
    fz_document* document = nullptr;      // owned
    fz_font* font = nullptr;              // owned
    my_locks_context* locks = nullptr;    // owned; outlives every context
    QMutex* mutexes = nullptr;            // owned
    ContextPool* pool = nullptr;          // owned; lends contexts to the pages
    std::vector<QPointer<Page>> pages;    // every page made, whatever its parent is now
    size_t pagesAfterPurge = 0;           // size of pages when the deleted ones were last dropped
    quint64 generation = 0;               // grows with every load and unload
    // The device failed while the engine read the book: what it parsed may come from a
    // cut-off view (a repaired cross-reference table, say) and is dropped on the next use.
    bool spoiled = false;
    QByteArray password;                  // of the current open
    // Fixed-layout books: workers with contexts of their own for the renders and searches;
    // shared with the pages of this open and with jobs that still run.
    std::shared_ptr<WorkersSlot> workers; // one per open
    bool workersTried = false;            // for the current open
    int workerCount = -1;                 // -1: from the cores
};

} // namespace folion
