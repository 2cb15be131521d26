#include <folion/PageWorkers.h>

#include "EngineContext.h"
#include "EngineMessages.h"
#include "PageSearch.h"
#include "PageWorker.h"

#include <QDebug>

#include <algorithm>

namespace folion {

namespace {

// Nothing with a destructor lives across the engine calls below: errors unwind with longjmp.
fz_document* openOn(fz_context* ctx, const PageWorkers::Source* source, CaughtError* err)
{
    fz_stream* stm = nullptr;
    fz_document* doc = nullptr;
    fz_var(stm);
    fz_var(doc);
    fz_try(ctx)
    {
        fz_register_document_handlers(ctx);
        if (!source->path.isEmpty()) {
            const QByteArray path = source->path.toUtf8();
            stm = fz_open_file(ctx, path.constData());
        } else {
            stm = fz_open_memory(ctx, reinterpret_cast<const unsigned char*>(source->bytes.constData()),
                                 size_t(source->bytes.size()));
        }
        doc = fz_open_document_with_stream(ctx, source->magic.constData(), stm);
        if (fz_needs_password(ctx, doc) && !fz_authenticate_password(ctx, doc, source->password.constData()))
            fz_throw(ctx, FZ_ERROR_GENERIC, "the password does not open the document");
    }
    fz_always(ctx)
        fz_drop_stream(ctx, stm);
    fz_catch(ctx)
    {
        err->take(ctx);
        fz_drop_document(ctx, doc);
        doc = nullptr;
    }
    return doc;
}

} // namespace

fz_display_list* workerList(PageWorkers::Worker* worker, int n, CaughtError* err)
{
    fz_context* ctx = worker->ctx;
    fz_display_list* list = nullptr;
    fz_var(list);
    fz_try(ctx)
        list = fz_new_display_list_from_page_number(ctx, worker->doc, n);
    fz_catch(ctx)
    {
        err->take(ctx);
        list = nullptr;
    }
    return list;
}

PageWorkers::PageWorkers(Source source, int count)
    : m_source(std::move(source))
    , m_count(std::max(1, count))
{
    // The path of the open for a local file; the bytes otherwise (QByteArray::data() on a
    // shared array would copy it: only constData() is used from here on).
    for (int i = 0; i < m_count; ++i) {
        m_all.push_back(std::make_unique<Worker>());
        m_free.push_back(m_all.back().get());
    }
}

PageWorkers::~PageWorkers()
{
    for (const std::unique_ptr<Worker>& worker : m_all) {
        if (worker->ctx) {
            fz_drop_document(worker->ctx, worker->doc);
            fz_drop_context(worker->ctx);
        }
    }
}

int PageWorkers::countFor(int cores)
{
    // One worker reads and draws (or searches) a page alone, where the document's road splits
    // the work between its thread and the pool's: two workers only break even.
    if (cores < 4)
        return 0;
    return std::min(4, cores - 1);
}

PageWorkers::Worker* PageWorkers::take()
{
    Worker* worker = nullptr;
    {
        QMutexLocker lock(&m_mutex);
        while (m_free.empty())
            m_returned.wait(&m_mutex);
        worker = m_free.back();
        m_free.pop_back();
    }
    if (!worker->tried) {
        // Opened on the first thread that needs it, so the document's thread never waits for it.
        worker->tried = true;
        worker->ctx = fz_new_context(nullptr, nullptr, StoreBytes);
        if (worker->ctx) {
            routeEngineMessages(worker->ctx);
            CaughtError err;
            worker->doc = openOn(worker->ctx, &m_source, &err);
            if (!worker->doc)
                qCritical().noquote() << "a page worker can not open the book (7638201):" << err.text();
        } else {
            qCritical() << "a page worker has no engine context (7638200)";
        }
    }
    if (!worker->doc) {
        give(worker);
        return nullptr;
    }
    return worker;
}

void PageWorkers::give(Worker* worker)
{
    if (!worker)
        return;
    QMutexLocker lock(&m_mutex);
    m_free.push_back(worker);
    m_returned.wakeOne();
}

QVector<QVector<QRectF>> PageWorkers::searchHits(int n, const QString& text, Page::SearchMode mode, bool* ok)
{
    *ok = false;
    Worker* worker = take();
    if (!worker)
        return {};
    CaughtError err;
    fz_display_list* list = workerList(worker, n, &err);
    QVector<QVector<QRectF>> hits;
    if (list) {
        hits = searchListHits(worker->ctx, list, text, mode);
        fz_drop_display_list(worker->ctx, list);
        *ok = true;
    } else {
        qCritical().noquote() << "a page worker can not read page" << n << "(7638202):" << err.text();
    }
    give(worker);
    return hits;
}

} // namespace folion
