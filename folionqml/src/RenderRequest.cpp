/*
 * Gives each request its key and a process-wide id, counted from 0.
 */
#include "RenderRequest.h"

#include <atomic>

namespace folionqml {

namespace {
std::atomic<int> nextId{0};
} // namespace

RenderRequest::RenderRequest(const RenderKey& key, QObject* parent)
    : QObject(parent)
    , m_key(key)
    , m_id(nextId++)
{
}

} // namespace folionqml
