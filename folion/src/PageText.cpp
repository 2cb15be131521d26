// Text search, selection and highlight of a loaded page.
#include <folion/Page.h>

#include "CountedText.h"
#include "FoldedText.h"
#include "InternalFzData.h"
#include "PageGlyphs.h"
#include "PageSearch.h"
#include "PageWorker.h"
#include "SelectionText.h"

#include <QDebug>

#include <algorithm>
#include <optional>
#include <vector>

namespace folion {

namespace {

// Every quad buffer is allocated with this many entries and the same number is passed to the
// engine as the limit, so the two must stay equal. Matches past it are dropped without notice.
const int MaxQuads = 10000;

// The values needed to go between widget coordinates and page space, copied out of a RenderResult.
// The defaults map a point to itself.
struct Mapping
{
    fz_matrix matrix = fz_identity;
    float ratio = 1.0f;
};

// A null result or transform leaves the identity matrix, and a ratio of zero or less leaves 1, so
// toRect can divide by the ratio without a check.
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

// Undoes a render: logical pixels become device pixels, then the inverse matrix leads back to the
// page. With ratio 2 and a matrix that scales by 4, (100, 60) becomes device (200, 120) and page
// (50, 30).
fz_point toPage(const Mapping& m, QPointF p)
{
    const fz_point device = fz_make_point(float(p.x()) * m.ratio, float(p.y()) * m.ratio);
    return fz_transform_point(device, fz_invert_matrix(m.matrix));
}

void multiply(QRectF& rect, qreal f)
{
    // Each setter moves one corner and leaves the other where it is, so position and size both
    // scale. A 30 x 40 rectangle at (10, 20) times 0.5 ends as 15 x 20 at (5, 10).
    rect.setTopLeft(rect.topLeft() * f);
    rect.setBottomRight(rect.bottomRight() * f);
}

// Upper-left corner, width from the upper edge, height from the left edge.
QRectF convertFzQuadToQtRectF(const fz_quad& q)
{
    return QRectF(q.ul.x, q.ul.y, q.ur.x - q.ul.x, q.ll.y - q.ul.y);
}

// The opposite way to toPage: the matrix gives device pixels, and dividing by the ratio gives
// logical ones.
QRectF toRect(const Mapping& m, const fz_quad& quad)
{
    QRectF r = convertFzQuadToQtRectF(fz_transform_quad(quad, m.matrix));
    multiply(r, 1.0 / m.ratio);
    return r;
}

// The caller owns both the list and each rectangle in it. A count of zero gives an empty list, not
// null.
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
        // Whatever was found before the error is discarded, because the count goes back to zero.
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

// The arrays are allocated at full size up front, and only the first count entries of each mean
// anything. They live on the heap, as 10000 quads of 32 bytes take about 320 KB.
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
// Between the characters nearest to a and b, or the characters first to last of the reading
// order when first is 0 or more.
SelectionText::Result selection(fz_context* ctx, fz_display_list* list, bool laidOut, fz_point* a, fz_point* b,
                                bool words, int first, int last, CaughtError* err)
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
    const SelectionText text(page, laidOut ? ReadingOrder::Source::Layout : ReadingOrder::Source::Page);
    const SelectionText::Result result = first >= 0 ? text.range(first, last) : text.select(*a, *b, words);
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
        // Closing flushes the text the device still holds, so it has to come before the page is
        // printed.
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

using Glyph = PageGlyphs::Glyph;

// The page's characters, read once for each display list. The caller holds the page's data mutex.
const PageGlyphs::Text& textOf(InternalFzData* d, bool withImages)
{
    if (const PageGlyphs::Text* kept = d->glyphs.kept(withImages))
        return *kept;
    TextSource source(d);
    return d->glyphs.read(source.ctx, source.list, withImages);
}

// Distance from p to the quad's bounding box (0 inside).
float distanceTo(const fz_quad& q, fz_point p)
{
    const fz_rect r = fz_rect_from_quad(q);
    const float dx = p.x < r.x0 ? r.x0 - p.x : (p.x > r.x1 ? p.x - r.x1 : 0.0f);
    const float dy = p.y < r.y0 ? r.y0 - p.y : (p.y > r.y1 ? p.y - r.y1 : 0.0f);
    // A point beside a line belongs to that line before any other.
    return dy * 4 + dx;
}

// Position in glyphs of the counted character nearest p, or -1 (also when p is on a picture).
int nearest(const std::vector<Glyph>& glyphs, fz_point p, const std::vector<fz_rect>& images = {})
{
    for (const fz_rect& r : images) {
        if (fz_is_point_inside_rect(p, r))
            return -1;
    }
    int best = -1;
    float bestDistance = 0;
    for (size_t i = 0; i < glyphs.size(); ++i) {
        if (!glyphs[i].counted)
            continue;
        const float d = distanceTo(glyphs[i].quad, p);
        if (best < 0 || d < bestDistance) {
            best = int(i);
            bestDistance = d;
        }
    }
    return best;
}

// The counted characters of the word around glyphs[at]: neighbours on its line with nothing
// uncounted between them.
Page::TextRange wordAround(const std::vector<Glyph>& glyphs, int at)
{
    size_t first = size_t(at);
    size_t last = size_t(at);
    while (first > 0 && glyphs[first - 1].counted && glyphs[first - 1].line == glyphs[at].line)
        --first;
    while (last + 1 < glyphs.size() && glyphs[last + 1].counted && glyphs[last + 1].line == glyphs[at].line)
        ++last;
    return Page::TextRange{glyphs[first].index, glyphs[last].index + 1};
}

// The character is part of [from, to): a counted one inside it, or a space between two.
bool inRange(const Glyph& g, int from, int to)
{
    return g.counted ? g.index >= from && g.index < to : g.index > from && g.index < to;
}

} // namespace

QList<QRectF*>* Page::searchText(const QString& text, RenderResult* result, SearchMode mode)
{
    // Held until the rectangles are built. The marks are ignored here, so a hit that spans several
    // quads gives several separate entries.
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
    return selectBetween(a, b, -1, -1, result, mode);
}

Page::Selection Page::selectRange(int first, int last, RenderResult* result)
{
    if (first < 0 || last < first)
        return Selection();
    return selectBetween(QPointF(), QPointF(), first, last, result, SelectChars);
}

Page::Selection Page::selectBetween(QPointF a, QPointF b, int first, int last, RenderResult* result, SelectMode mode)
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
    const SelectionText::Result s = selection(source.ctx, source.list, m_data->laidOut, &pa, &pb, mode == SelectWords, first, last, &err);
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

Page::TextRange Page::textRange(QPointF a, QPointF b, RenderResult* result, SelectUnit unit)
{
    QMutexLocker lock(&m_dataMutex);
    const Mapping m = mappingOf(result);
    const PageGlyphs::Text& text = textOf(m_data, true);
    const std::vector<Glyph>& glyphs = text.glyphs;
    const int at = nearest(glyphs, toPage(m, a), text.images);
    const int to = nearest(glyphs, toPage(m, b), text.images);
    if (at < 0 || to < 0)
        return TextRange();
    const int first = std::min(at, to);
    const int last = std::max(at, to);
    if (unit == Words)
        return TextRange{wordAround(glyphs, first).from, wordAround(glyphs, last).to};
    return TextRange{glyphs[size_t(first)].index, glyphs[size_t(last)].index + 1};
}

int Page::textIndexAt(QPointF p, RenderResult* result)
{
    const TextRange at = textRange(p, p, result, Characters);
    return at.isEmpty() ? -1 : at.from;
}

QVector<QRectF> Page::rangeRects(int from, int to, RenderResult* result)
{
    QVector<QRectF> rects;
    if (to <= from)
        return rects;
    QMutexLocker lock(&m_dataMutex);
    const Mapping m = mappingOf(result);
    for (const Glyph& g : textOf(m_data, false).glyphs) {
        if (inRange(g, from, to) && rects.size() < MaxQuads)
            rects.append(toRect(m, g.quad));
    }
    return rects;
}

QString Page::rangeText(int from, int to)
{
    if (to <= from)
        return QString();
    QMutexLocker lock(&m_dataMutex);
    TextSource source(m_data);
    fz_context* ctx = source.ctx;
    if (!ctx || !source.list)
        return QString();
    fz_stext_page* page = nullptr;
    fz_var(page);
    fz_try(ctx)
        page = fz_new_stext_page_from_display_list(ctx, source.list, nullptr);
    fz_catch(ctx)
    {
        CaughtError err;
        err.take(ctx);
        qCritical().noquote() << "the text of a page can not be read (7638199)" << err.text();
        return QString();
    }
    // No engine call below. Each line is copied as a selection from its first character of
    // the range to its last; the lines of one paragraph meet with a space, since where they
    // break is the layout's, not the text's.
    const SelectionText reader(page, m_data->laidOut ? ReadingOrder::Source::Layout : ReadingOrder::Source::Page);
    const auto middle = [](const fz_quad& q) {
        return fz_make_point((q.ul.x + q.ur.x + q.ll.x + q.lr.x) / 4, (q.ul.y + q.ur.y + q.ll.y + q.lr.y) / 4);
    };
    QString text;
    const fz_stext_block* lastBlock = nullptr;
    int index = 0;
    for (const fz_stext_block* block = page->first_block; block; block = block->next) {
        if (block->type != FZ_STEXT_BLOCK_TEXT)
            continue;
        for (const fz_stext_line* line = block->u.t.first_line; line; line = line->next) {
            const fz_stext_char* first = nullptr;
            const fz_stext_char* last = nullptr;
            for (const fz_stext_char* ch = line->first_char; ch; ch = ch->next) {
                if (!CountedText::isCounted(ch->c))
                    continue;
                if (index >= from && index < to) {
                    first = first ? first : ch;
                    last = ch;
                }
                ++index;
            }
            if (!first)
                continue;
            const QString part = reader.select(middle(first->quad), middle(last->quad), false).text.trimmed();
            if (part.isEmpty())
                continue;
            if (!text.isEmpty())
                text += block == lastBlock ? QLatin1Char(' ') : QLatin1Char('\n');
            text += part;
            lastBlock = block;
        }
    }
    fz_drop_stext_page(ctx, page);
    return text;
}

int Page::textReadings()
{
    return PageGlyphs::reads();
}

int Page::textLength()
{
    QMutexLocker lock(&m_dataMutex);
    int n = 0;
    for (const Glyph& g : textOf(m_data, false).glyphs)
        n += g.counted ? 1 : 0;
    return n;
}

} // namespace folion
