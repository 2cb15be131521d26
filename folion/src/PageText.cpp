// Text search, selection and highlight of a loaded page.
#include <folion/Page.h>

#include "FoldedText.h"
#include "InternalFzData.h"
#include "PageSearch.h"
#include "PageWorker.h"
#include "SelectionText.h"

#include <QDebug>

#include <optional>
#include <vector>

namespace folion {

namespace {

const int MaxQuads = 10000;

struct Mapping
{
    fz_matrix matrix = fz_identity;
    float ratio = 1.0f;
};

Mapping mappingOf(const RenderResult* result)
{
    Mapping m;
    if (result) {
        if (result->transform) {
            const Matrix& t = *result->transform;
            m.matrix = fz_make_matrix(t.a, t.b, t.c, t.d, t.e, t.f);
        }
        if (result->devicePixelRatio > 0)
            m.ratio = result->devicePixelRatio;
    }
    return m;
}

fz_point toPage(const Mapping& m, QPointF p)
{
    const fz_point device = fz_make_point(float(p.x()) * m.ratio, float(p.y()) * m.ratio);
    return fz_transform_point(device, fz_invert_matrix(m.matrix));
}

void multiply(QRectF& rect, qreal f)
{
    rect.setTopLeft(rect.topLeft() * f);
    rect.setBottomRight(rect.bottomRight() * f);
}

// Upper-left corner, width from the upper edge, height from the left edge.
QRectF convertFzQuadToQtRectF(const fz_quad& q)
{
    return QRectF(q.ul.x, q.ul.y, q.ur.x - q.ul.x, q.ll.y - q.ul.y);
}

QRectF toRect(const Mapping& m, const fz_quad& quad)
{
    QRectF r = convertFzQuadToQtRectF(fz_transform_quad(quad, m.matrix));
    multiply(r, 1.0 / m.ratio);
    return r;
}

QList<QRectF*>* toRects(const Mapping& m, const fz_quad* quads, int count)
{
    auto* list = new QList<QRectF*>;
    for (int i = 0; i < count; ++i)
        list->append(new QRectF(toRect(m, quads[i])));
    return list;
}

int exactSearch(fz_context* ctx, fz_display_list* list, const char* needle, fz_quad* quads, int* marks,
                CaughtError* err)
{
    int count = 0;
    fz_var(count);
    fz_try(ctx)
        count = fz_search_display_list(ctx, list, needle, marks, quads, MaxQuads);
    fz_catch(ctx)
    {
        err->take(ctx);
        count = 0;
    }
    return count;
}

// The needle and the page text folded alike (FoldedText); the quads are those of the page's
// characters, as an exact search would give them.
int foldedSearch(fz_context* ctx, bool laidOut, fz_display_list* list, const std::u32string& needle,
                 fz_quad* quads, int* marks, CaughtError* err)
{
    fz_stext_page* page = nullptr;
    fz_var(page);
    fz_try(ctx)
        page = fz_new_stext_page_from_display_list(ctx, list, nullptr);
    fz_catch(ctx)
    {
        err->take(ctx);
        return 0;
    }
    // No engine call below: nothing can jump over the C++ objects.
    const ReadingOrder::Source source = laidOut ? ReadingOrder::Source::Layout : ReadingOrder::Source::Page;
    const int count = FoldedText(page, source).search(needle, quads, marks, MaxQuads);
    fz_drop_stext_page(ctx, page);
    return count;
}

// What a text operation reads: the page's display list on a context of the pool or, for a
// page that was only measured (its book has workers), one made on a worker for the call.
// The caller holds the page's data mutex; a render never waits for it holding a worker.
class TextSource
{
public:
    explicit TextSource(InternalFzData* d)
    {
        if (d->displayList) {
            m_lease.emplace(d->pool);
            ctx = m_lease->get();
            list = ctx ? d->displayList : nullptr;
            return;
        }
        m_workers = d->workers ? d->workers->get() : nullptr;
        m_worker = m_workers ? m_workers->take() : nullptr;
        if (!m_worker)
            return;
        CaughtError err;
        m_own = workerList(m_worker, d->number, &err);
        if (!m_own)
            qCritical().noquote() << "a page worker can not read page" << d->number << "(7638204):" << err.text();
        ctx = m_worker->ctx;
        list = m_own;
    }
    ~TextSource()
    {
        if (m_own)
            fz_drop_display_list(ctx, m_own);
        if (m_worker)
            m_workers->give(m_worker);
    }
    TextSource(const TextSource&) = delete;
    TextSource& operator=(const TextSource&) = delete;

    fz_context* ctx = nullptr;
    fz_display_list* list = nullptr; // null: no text to read

private:
    std::optional<ContextLease> m_lease;
    std::shared_ptr<PageWorkers> m_workers;
    PageWorkers::Worker* m_worker = nullptr;
    fz_display_list* m_own = nullptr;
};

struct Found
{
    std::vector<fz_quad> quads = std::vector<fz_quad>(MaxQuads);
    std::vector<int> marks = std::vector<int>(MaxQuads);
    int count = 0;
};

// An engine error is logged and finds nothing. laidOut: the page is of a reflowed book.
Found find(fz_context* ctx, fz_display_list* list, bool laidOut, const QString& text, Page::SearchMode mode)
{
    Found found;
    if (!list || text.isEmpty() || !ctx)
        return found;
    CaughtError err;
    if (mode == Page::Exact) {
        const QByteArray needle = text.toUtf8();
        found.count = exactSearch(ctx, list, needle.constData(), found.quads.data(), found.marks.data(), &err);
    } else {
        const std::u32string needle = FoldedText::foldQuery(text);
        if (!needle.empty())
            found.count = foldedSearch(ctx, laidOut, list, needle, found.quads.data(), found.marks.data(), &err);
    }
    if (err.code) {
        qCritical().noquote() << "search failed (7638194)" << err.text();
        found.count = 0;
    }
    return found;
}

// The caller holds the page's data mutex.
Found find(InternalFzData* d, const QString& text, Page::SearchMode mode)
{
    if (text.isEmpty())
        return Found();
    TextSource source(d);
    return find(source.ctx, source.list, d->laidOut, text, mode);
}

QVector<QVector<QRectF>> group(const Found& found, const Mapping& m)
{
    QVector<QVector<QRectF>> hits;
    for (int i = 0; i < found.count; ++i) {
        if (found.marks[size_t(i)] || hits.isEmpty())
            hits.append(QVector<QRectF>());
        hits.last().append(toRect(m, found.quads[size_t(i)]));
    }
    return hits;
}

// The selection from a to b in reading order (SelectionText); a and b become its ends.
SelectionText::Result selection(fz_context* ctx, fz_display_list* list, bool laidOut, fz_point* a, fz_point* b,
                                bool words, CaughtError* err)
{
    fz_stext_page* page = nullptr;
    fz_var(page);
    fz_try(ctx)
        page = fz_new_stext_page_from_display_list(ctx, list, nullptr);
    fz_catch(ctx)
    {
        err->take(ctx);
        return SelectionText::Result();
    }
    // No engine call below.
    const SelectionText::Result result =
        SelectionText(page, laidOut ? ReadingOrder::Source::Layout : ReadingOrder::Source::Page).select(*a, *b, words);
    fz_drop_stext_page(ctx, page);
    *a = result.start;
    *b = result.end;
    return result;
}

void printJson(fz_context* ctx, fz_display_list* list, fz_rect bounds, fz_cookie* cookie, CaughtError* err)
{
    fz_stext_page* page = nullptr;
    fz_device* dev = nullptr;
    fz_output* out = nullptr;
    fz_var(page);
    fz_var(dev);
    fz_var(out);
    fz_try(ctx)
    {
        page = fz_new_stext_page(ctx, bounds);
        dev = fz_new_stext_device(ctx, page, nullptr);
        fz_run_display_list(ctx, list, dev, fz_identity, bounds, cookie);
        fz_close_device(ctx, dev);
        out = fz_stdout(ctx);
        fz_print_stext_page_as_json(ctx, out, page, 1.0f);
        fz_close_output(ctx, out);
    }
    fz_always(ctx)
    {
        fz_drop_output(ctx, out);
        fz_drop_device(ctx, dev);
        fz_drop_stext_page(ctx, page);
    }
    fz_catch(ctx)
        err->take(ctx);
}

} // namespace

QList<QRectF*>* Page::searchText(const QString& text, RenderResult* result, SearchMode mode)
{
    QMutexLocker lock(&m_dataMutex);
    const Found found = find(m_data, text, mode);
    return toRects(mappingOf(result), found.quads.data(), found.count);
}

QVector<QVector<QRectF>> Page::searchHits(const QString& text, RenderResult* result, SearchMode mode)
{
    QMutexLocker lock(&m_dataMutex);
    const Found found = find(m_data, text, mode);
    lock.unlock();
    return group(found, mappingOf(result));
}

QVector<QVector<QRectF>> searchListHits(fz_context* ctx, fz_display_list* list, const QString& text,
                                        Page::SearchMode mode)
{
    // Workers read fixed-layout books only.
    return group(find(ctx, list, false, text, mode), Mapping());
}

QString Page::extractSelection(QPointF a, QPointF b, RenderResult* result, SelectMode mode)
{
    return select(a, b, result, mode).text;
}

QList<QRectF*>* Page::textHighlight(QPointF a, QPointF b, RenderResult* result, SelectMode mode)
{
    const Selection s = select(a, b, result, mode);
    auto* list = new QList<QRectF*>;
    for (const QRectF& r : s.rects)
        list->append(new QRectF(r));
    return list;
}

Page::Selection Page::select(QPointF a, QPointF b, RenderResult* result, SelectMode mode)
{
    Selection out;
    QMutexLocker lock(&m_dataMutex);
    const Mapping m = mappingOf(result);
    TextSource source(m_data);
    if (!source.list)
        return out;
    CaughtError err;
    fz_point pa = toPage(m, a);
    fz_point pb = toPage(m, b);
    const SelectionText::Result s = selection(source.ctx, source.list, m_data->laidOut, &pa, &pb, mode == SelectWords, &err);
    if (err.code) {
        qCritical().noquote() << "selection failed (7638195)" << err.text();
        return Selection();
    }
    out.text = s.text;
    for (const fz_rect& r : s.rects) {
        if (out.rects.size() >= MaxQuads)
            break;
        out.rects.append(toRect(m, fz_quad_from_rect(r)));
        out.pageRects.append(QRectF(r.x0, r.y0, r.x1 - r.x0, r.y1 - r.y0));
    }
    out.start = QPointF(pa.x, pa.y);
    out.end = QPointF(pb.x, pb.y);
    out.startIndex = s.first;
    out.endIndex = s.last;
    return out;
}

void Page::textExtraction(void* flag)
{
    if (!flag)
        return;
    QMutexLocker lock(&m_dataMutex);
    TextSource source(m_data);
    if (!source.list)
        return;
    CaughtError err;
    // No cookie: a render may be using the page's at the same time.
    printJson(source.ctx, source.list, m_data->bounds, nullptr, &err);
    if (err.code)
        qCritical().noquote() << "text extraction failed (7638197)" << err.text();
}

} // namespace folion
