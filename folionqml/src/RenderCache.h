#pragma once

#include "RenderKey.h"

#include <folion/RenderResult.h>

#include <QCache>
#include <QHash>
#include <QSharedPointer>

namespace folionqml {

class Page;

// The rendered images of one document, shared by all its page views, least recently used
// out first, counted in RenderResult::sizeInBytes(). Page images are kept for what the views
// show now plus a screen ahead and a screen behind at the scale they show it, at most MaxCost;
// a smaller window or zoom shrinks the budget and the oldest images go at once. Thumbnails
// have a store of their own, so that a column of small images never pushes out a page.
// GUI thread (the document item's).
class RenderCache
{
public:
    enum Kind { Pages, Thumbnails };

    // Ceiling of the page images (the largest image a view asks for fits it).
    static constexpr int MaxCost = 128 * 1024 * 1024;
    // What the page images may hold while nothing is shown (the first screen of a book).
    static constexpr int MinCost = 16 * 1024 * 1024;
    static constexpr int ThumbnailCost = 16 * 1024 * 1024;
    // The screen shown, one ahead and one behind.
    static constexpr int Screens = 3;

    RenderCache();

    // The cached image for the key (and it becomes the most recent one), or null.
    QSharedPointer<folion::RenderResult> find(const RenderKey& key, Kind kind = Pages);
    // Stores a copy of the pointer; false when the result is empty or larger than the budget.
    bool insert(const RenderKey& key, const QSharedPointer<folion::RenderResult>& result, Kind kind = Pages);
    void clear();

    // What the engine's workers of the book hold: the page images get that much less.
    void reserve(qint64 bytes);
    // A view shows an image of `bytes` in its window now (0 or forget: it shows none).
    void show(const void* view, qint64 bytes);
    void forget(const void* view);
    // Pages that no view shows: the oldest beyond KeptPages let go of their content, so that
    // paging through a book leaves behind no more than these and the images above.
    static constexpr int KeptPages = 24;
    void idle(Page* page);
    void busy(Page* page);

    // Bytes the page images may hold now.
    int budget() const { return int(m_pages.maxCost()); }
    qint64 shownBytes() const { return m_shownBytes; }

    int count() const { return m_pages.count(); }
    int totalCost() const { return m_pages.totalCost(); }
    int thumbnailCount() const { return m_thumbnails.count(); }
    int thumbnailCost() const { return m_thumbnails.totalCost(); }

private:
    void resize();

    QCache<RenderKey, QSharedPointer<folion::RenderResult>> m_pages;
    QCache<RenderKey, QSharedPointer<folion::RenderResult>> m_thumbnails;
    QHash<const void*, qint64> m_shown; // view -> bytes it shows
    QList<Page*> m_idle;                // oldest first; not owned
    qint64 m_shownBytes = 0;
    qint64 m_reserved = 0;
};

} // namespace folionqml
