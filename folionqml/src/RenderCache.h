#pragma once

#include "RenderKey.h"

#include <folion/RenderResult.h>

#include <QCache>
#include <QSharedPointer>

namespace folionqml {

// The rendered images of one document, shared by all its page views, least recently used
// out first, at most MaxCost bytes (RenderResult::sizeInBytes()).
// GUI thread (the document item's).
class RenderCache
{
public:
    static constexpr int MaxCost = 209715200;

    RenderCache();

    // The cached image for the key (and it becomes the most recent one), or null.
    QSharedPointer<folion::RenderResult> find(const RenderKey& key);
    // Stores a copy of the pointer; false when the result is empty or larger than the cache.
    bool insert(const RenderKey& key, const QSharedPointer<folion::RenderResult>& result);
    void clear();

    int count() const { return m_cache.count(); }
    int totalCost() const { return m_cache.totalCost(); }

private:
    QCache<RenderKey, QSharedPointer<folion::RenderResult>> m_cache;
};

} // namespace folionqml
