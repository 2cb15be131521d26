#include "RenderCache.h"

#include "Page.h"

#include <algorithm>

namespace folionqml {

RenderCache::RenderCache()
    : m_pages(MinCost)
    , m_thumbnails(ThumbnailCost)
{
}

QSharedPointer<folion::RenderResult> RenderCache::find(const RenderKey& key, Kind kind)
{
    auto& cache = kind == Thumbnails ? m_thumbnails : m_pages;
    QSharedPointer<folion::RenderResult>* hit = cache.object(key);
    return hit ? *hit : QSharedPointer<folion::RenderResult>();
}

bool RenderCache::insert(const RenderKey& key, const QSharedPointer<folion::RenderResult>& result, Kind kind)
{
    if (!result)
        return false;
    auto& cache = kind == Thumbnails ? m_thumbnails : m_pages;
    const qint64 cost = result->sizeInBytes();
    if (cost > cache.maxCost())
        return false;
    return cache.insert(key, new QSharedPointer<folion::RenderResult>(result), int(cost));
}

void RenderCache::clear()
{
    m_pages.clear();
    m_thumbnails.clear();
    // The views of the pages that went show them no longer; those of the new pages say so.
    m_shown.clear();
    m_shownBytes = 0;
    m_idle.clear();
    resize();
}

void RenderCache::idle(Page* page)
{
    m_idle.removeOne(page);
    m_idle.append(page);
    while (m_idle.size() > KeptPages)
        m_idle.takeFirst()->unloadContent();
}

void RenderCache::busy(Page* page)
{
    m_idle.removeOne(page);
}

void RenderCache::show(const void* view, qint64 bytes)
{
    if (bytes <= 0) {
        forget(view);
        return;
    }
    qint64& shown = m_shown[view];
    m_shownBytes += bytes - shown;
    shown = bytes;
    resize();
}

void RenderCache::forget(const void* view)
{
    const auto at = m_shown.find(view);
    if (at == m_shown.end())
        return;
    m_shownBytes -= at.value();
    m_shown.erase(at);
    resize();
}

void RenderCache::reserve(qint64 bytes)
{
    if (bytes == m_reserved)
        return;
    m_reserved = bytes;
    resize();
}

void RenderCache::resize()
{
    const qint64 ceiling = std::max<qint64>(MinCost, MaxCost - m_reserved);
    const qint64 wanted = std::clamp<qint64>(Screens * m_shownBytes, MinCost, ceiling);
    if (wanted != m_pages.maxCost())
        m_pages.setMaxCost(int(wanted)); // drops the oldest images beyond it
}

} // namespace folionqml
