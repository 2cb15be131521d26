#pragma once

#include "ContextPool.h"
#include "EngineContext.h"
#include "PageGlyphs.h"
#include "PageWorker.h"

#include <folion/PageLink.h>

#include <QColor>
#include <QVector>
#include <QPointer>

#include <memory>

namespace folion {

class Folion;

// Engine data of one page; every access under the page's data mutex.
struct InternalFzData
{
    ContextPool* pool = nullptr;          // the document's; lends a context per call
    my_cookie* cookie = nullptr;          // owned; the renders'
    my_cookie* loadCookie = nullptr;      // owned; the page loads', aborted by cancelLoad
    QColor* background = nullptr;         // copy of the page's colour; owned
    bool alpha = true;
    fz_rect bounds = {0, 0, 0, 0};
    fz_display_list* displayList = nullptr; // owned; null until loaded
    QVector<PageLink> links;              // read with the display list
    PageGlyphs glyphs;                    // the list's text once read; cleared with every change of the list
    fz_matrix transform = {1, 0, 0, 1, 0, 0};
    float devicePixelRatio = 1.0f;
    int number = 0;
    // Kept (fz_keep_document) until the page has loaded, so that a reload of the book
    // cannot leave the page pointing at a freed document.
    fz_document* document = nullptr;
    // The document object and the open the page was made for: a page of that open may
    // move to the same book opened again (after a stylesheet change or a device failure).
    QPointer<Folion> owner;
    // The engine laid the page out itself (a reflowable book): its text order is the book's.
    bool laidOut = false;
    quint64 openGeneration = 0;
    // The workers of the open the page was made for (none: renders on the pool's contexts).
    std::shared_ptr<WorkersSlot> workers;
};

} // namespace folion
