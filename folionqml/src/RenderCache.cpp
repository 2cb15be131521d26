/*
 * Keeps finished renders by key in a QCache that weighs them by their bytes.
 */
#include "RenderCache.h"

namespace folionqml {

RenderCache::RenderCache()
    : m_cache(MaxCost)
{
}

QSharedPointer<folion::RenderResult> RenderCache::find(const RenderKey& key)
{
    QSharedPointer<folion::RenderResult>* hit = m_cache.object(key);
    return hit ? *hit : QSharedPointer<folion::RenderResult>();
}

bool RenderCache::insert(const RenderKey& key, const QSharedPointer<folion::RenderResult>& result)
{
    if (!result)
        return false;
    const qint64 cost = result->sizeInBytes();
    if (cost > MaxCost)
        return false;
    // The cache owns this heap copy of the pointer; evicting it drops one reference, so a result
    // held elsewhere lives on.
    return m_cache.insert(key, new QSharedPointer<folion::RenderResult>(result), int(cost));
}

void RenderCache::clear()
{
    m_cache.clear();
}

} // namespace folionqml
