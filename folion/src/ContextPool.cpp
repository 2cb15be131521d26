/*
 * Lends engine contexts, cloning a new one only when the free list is empty. Contexts come back
 * through give() and are kept for reuse until the destructor, which drops the free ones, so every
 * loan must have ended by then.
 */
#include "ContextPool.h"

#include "EngineMessages.h"

namespace folion {

ContextPool::ContextPool(fz_context* base)
    : m_template(fz_clone_context(base))
{
    if (m_template)
        routeEngineMessages(m_template);
}

ContextPool::~ContextPool()
{
    for (fz_context* ctx : m_free)
        fz_drop_context(ctx);
    m_free.clear();
    fz_drop_context(m_template);
}

fz_context* ContextPool::take()
{
    QMutexLocker lock(&m_mutex);
    if (!m_free.empty()) {
        fz_context* ctx = m_free.back();
        m_free.pop_back();
        return ctx;
    }
    if (!m_template)
        return nullptr;
    // Under the mutex: the template is copied, and no other thread may touch it meanwhile.
    fz_context* ctx = fz_clone_context(m_template);
    if (ctx) {
        routeEngineMessages(ctx);
        // Counts successful clones only and never falls, since returned contexts stay in the pool.
        ++m_made;
    }
    return ctx;
}

void ContextPool::give(fz_context* ctx)
{
    if (!ctx)
        return;
    QMutexLocker lock(&m_mutex);
    m_free.push_back(ctx);
}

int ContextPool::made() const
{
    QMutexLocker lock(&m_mutex);
    return m_made;
}

} // namespace folion
