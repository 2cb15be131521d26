#pragma once

#include "EngineContext.h"

#include <QMutex>

#include <vector>

namespace folion {

// Engine contexts for the pages of one document, lent to one thread at a time. A page
// holds none of its own: a book of 20,000 pages costs as many contexts as threads work
// on it at once. Clones are made from a template context that nothing else uses, so a
// worker can make one while the document thread is inside an engine call.
// Any thread; m_mutex guards the free list. Dropped by the document before its lock set.
class ContextPool
{
public:
    // base: the document context; the pool keeps a template cloned from it.
    explicit ContextPool(fz_context* base);
    ~ContextPool();
    ContextPool(const ContextPool&) = delete;
    ContextPool& operator=(const ContextPool&) = delete;

    // A context for the calling thread alone until give(); null when cloning failed.
    fz_context* take();
    void give(fz_context* ctx);

    // Contexts made so far (lent or free).
    int made() const;

private:
    fz_context* m_template = nullptr; // owned; never used for work
    mutable QMutex m_mutex;
    std::vector<fz_context*> m_free; // owned
    int m_made = 0;
};

// A context taken from the pool for the current scope.
class ContextLease
{
public:
    explicit ContextLease(ContextPool* pool)
        : m_pool(pool)
        , m_ctx(pool ? pool->take() : nullptr)
    {
    }
    ~ContextLease()
    {
        if (m_pool && m_ctx)
            m_pool->give(m_ctx);
    }
    ContextLease(const ContextLease&) = delete;
    ContextLease& operator=(const ContextLease&) = delete;

    fz_context* get() const { return m_ctx; }

private:
    ContextPool* m_pool;
    fz_context* m_ctx;
};

} // namespace folion
