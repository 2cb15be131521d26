#include "TextIndex.h"

#include "Document.h"
#include "Page.h"
#include "PageViewBase.h"
#include "PageViewMapping.h"

#include <algorithm>

namespace folionqml {

TextIndex::TextIndex(Document* document)
    : QObject(document)
    , m_document(document)
{
}

bool TextIndex::parse(const QString& location, int* chapter, int* offset)
{
    const int colon = location.indexOf(QLatin1Char(':'));
    if (colon <= 0)
        return false;
    bool okChapter = false;
    bool okOffset = false;
    const int c = location.leftRef(colon).toInt(&okChapter);
    const int o = location.midRef(colon + 1).toInt(&okOffset);
    if (!okChapter || !okOffset || c < 0 || o < 0)
        return false;
    *chapter = c;
    *offset = o;
    return true;
}

QString TextIndex::format(int chapter, int offset)
{
    return QStringLiteral("%1:%2").arg(chapter).arg(offset);
}

int TextIndex::compare(const QString& a, const QString& b)
{
    int ca = -1, oa = -1, cb = -1, ob = -1;
    parse(a, &ca, &oa);
    parse(b, &cb, &ob);
    if (ca != cb)
        return ca < cb ? -1 : 1;
    return oa == ob ? 0 : (oa < ob ? -1 : 1);
}

void TextIndex::clear()
{
    ++m_serial;
    m_asked.clear();
    m_waiting.clear();
    // An ask of the layout before may never come back (a new open has a new worker); one that
    // does is dropped by its serial.
    m_counting = false;
    if (m_starts.isEmpty())
        return;
    m_starts.clear();
    ++m_revision;
    emit changed();
}

void TextIndex::take(int serial, int chapter, const QVector<int>& lengths)
{
    // Whatever layout it was for, the one ask on its way has come back.
    m_counting = false;
    askNext();
    if (serial != m_serial)
        return;
    m_asked.remove(chapter);
    // Not counted yet (bytes missing): asked again when next needed.
    if (lengths.isEmpty() || lengths.size() != m_document->chapterPageCount(chapter))
        return;
    QVector<int> starts(lengths.size() + 1, 0);
    for (int i = 0; i < lengths.size(); ++i)
        starts[i + 1] = starts[i] + lengths[i];
    m_starts.insert(chapter, starts);
    ++m_revision;
    emit changed();
}

const QVector<int>* TextIndex::starts(int chapter)
{
    const auto found = m_starts.constFind(chapter);
    if (found != m_starts.constEnd())
        return &found.value();
    if (chapter >= 0 && chapter < m_document->chapterPages().size() && !m_asked.contains(chapter)) {
        m_asked.insert(chapter);
        m_waiting.append(chapter);
        askNext();
    }
    return nullptr;
}

void TextIndex::askNext()
{
    if (m_counting || m_waiting.isEmpty())
        return;
    m_counting = true;
    m_document->countChapterText(m_serial, m_waiting.takeFirst());
}

int TextIndex::firstPage(int chapter) const
{
    return m_document->chapterTable().firstPage(chapter);
}

int TextIndex::chapterOf(int page) const
{
    return m_document->chapterTable().chapterOf(page);
}

int TextIndex::pageStart(int page)
{
    const int chapter = chapterOf(page);
    const QVector<int>* s = chapter >= 0 ? starts(chapter) : nullptr;
    return s ? s->at(page - firstPage(chapter)) : -1;
}

int TextIndex::pageLength(int page)
{
    const int chapter = chapterOf(page);
    const QVector<int>* s = chapter >= 0 ? starts(chapter) : nullptr;
    if (!s)
        return -1;
    const int i = page - firstPage(chapter);
    return s->at(i + 1) - s->at(i);
}

QString TextIndex::location(int page, int index)
{
    const int start = pageStart(page);
    return start < 0 || index < 0 ? QString() : format(chapterOf(page), start + index);
}

int TextIndex::pageOf(const QString& location)
{
    int chapter = 0, offset = 0;
    if (!parse(location, &chapter, &offset) || chapter >= m_document->chapterPages().size())
        return -1;
    const QVector<int>* s = starts(chapter);
    if (!s || offset > s->last())
        return -1;
    // The last page that starts at or before the offset; the end of a chapter belongs to its
    // last page.
    const int i = int(std::upper_bound(s->constBegin(), s->constEnd() - 1, offset) - s->constBegin()) - 1;
    return firstPage(chapter) + qMax(0, i);
}

bool TextIndex::isKnown(const QString& location)
{
    int chapter = 0, offset = 0;
    if (!parse(location, &chapter, &offset) || chapter >= m_document->chapterPages().size())
        return !m_document->chapterPages().isEmpty();
    return starts(chapter) != nullptr;
}

bool TextIndex::exists(const QString& location)
{
    int chapter = 0, offset = 0;
    if (!parse(location, &chapter, &offset) || chapter >= m_document->chapterPages().size())
        return false;
    const QVector<int>* s = starts(chapter);
    return s && offset <= s->last();
}

QVariantMap TextIndex::pageRange(int page, const QString& start, const QString& end)
{
    int sc = 0, so = 0, ec = 0, eo = 0;
    const int chapter = chapterOf(page);
    if (chapter < 0 || !parse(start, &sc, &so) || !parse(end, &ec, &eo))
        return QVariantMap();
    const int first = pageStart(page);
    const int length = pageLength(page);
    if (first < 0)
        return QVariantMap();
    // The range in this chapter's offsets, cut to the page.
    const int from = sc < chapter ? 0 : (sc > chapter ? INT_MAX : so);
    const int to = ec > chapter ? INT_MAX : (ec < chapter ? 0 : eo);
    const int pageFrom = qMax(from, first) - first;
    const int pageTo = qMin(to, first + length) - first;
    if (pageTo <= pageFrom)
        return QVariantMap();
    return QVariantMap{{QStringLiteral("from"), pageFrom}, {QStringLiteral("to"), pageTo}};
}

QVariantMap TextIndex::pointAt(PageViewBase* view, qreal x, qreal y)
{
    const PageViewMapping mapping(view);
    if (!mapping.isValid())
        return QVariantMap();
    Page* page = view->page();
    const int index = page->textIndexAt(mapping.toPage(QPointF(x, y)));
    const QString at = index >= 0 ? location(page->number(), index) : QString();
    if (at.isEmpty())
        return QVariantMap();
    return QVariantMap{{QStringLiteral("page"), page->number()},
                       {QStringLiteral("index"), index},
                       {QStringLiteral("location"), at}};
}

QVariantMap TextIndex::wordAt(PageViewBase* view, qreal x, qreal y)
{
    const PageViewMapping mapping(view);
    if (!mapping.isValid())
        return QVariantMap();
    Page* page = view->page();
    const QPair<int, int> word = page->wordAt(mapping.toPage(QPointF(x, y)));
    const int start = pageStart(page->number());
    if (word.second <= word.first || start < 0)
        return QVariantMap();
    const int chapter = chapterOf(page->number());
    return QVariantMap{{QStringLiteral("start"), format(chapter, start + word.first)},
                       {QStringLiteral("end"), format(chapter, start + word.second)}};
}

QString TextIndex::moved(const QString& location, int count)
{
    int chapter = 0, offset = 0;
    if (!parse(location, &chapter, &offset) || chapter >= m_document->chapterPages().size())
        return QString();
    const QVector<int>* s = starts(chapter);
    return s ? format(chapter, qBound(0, offset + count, s->last())) : QString();
}

QString TextIndex::text(const QString& start, const QString& end)
{
    const int first = pageOf(start);
    const int last = pageOf(end);
    if (first < 0 || last < 0)
        return QString();
    QStringList parts;
    for (int n = first; n <= last && n < m_document->pageCount(); ++n) {
        const QVariantMap range = pageRange(n, start, end);
        Page* page = m_document->getPage(n);
        if (range.isEmpty() || !page)
            continue;
        const QString part = page->rangeText(range.value(QStringLiteral("from")).toInt(),
                                             range.value(QStringLiteral("to")).toInt());
        if (!part.isEmpty())
            parts.append(part);
    }
    return parts.join(QLatin1Char(' '));
}

} // namespace folionqml
