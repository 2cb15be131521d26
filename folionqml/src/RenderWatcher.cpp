/*
 * Relays a request's signals and, on destruction, asks for that request to be cancelled.
 */
#include "RenderWatcher.h"

#include "RenderRequest.h"

namespace folionqml {

RenderWatcher::RenderWatcher(RenderRequest* request, QSharedPointer<folion::RenderResult> cached, QObject* parent)
    : QObject(parent)
    , m_id(request->id())
    , m_cached(std::move(cached))
{
    connect(request, &RenderRequest::finished, this, &RenderWatcher::finished);
    connect(request, &RenderRequest::started, this, &RenderWatcher::started);
    connect(request, &RenderRequest::cancelled, this, &RenderWatcher::cancelled);
}

RenderWatcher::~RenderWatcher()
{
    // Emitted even after the request has finished, so the id may no longer be queued.
    emit tryToCancel(m_id);
}

} // namespace folionqml
