/*
 * Turns a range of text locations into highlight rectangles on the page a view shows. The setters
 * ignore an unchanged value; otherwise they emit their own signal and call update(), which also
 * runs when the index's counts change. update() works out the rectangles, bounds and startsHere
 * afresh from the current state, so the order in which the properties are set doesn't matter.
 */
#include "TextMark.h"

#include "HighlightGeometry.h"
#include "Page.h"
#include "PageViewBase.h"
#include "PageViewMapping.h"
#include "TextIndex.h"

namespace folionqml {

TextMark::TextMark(QObject* parent)
    : QObject(parent)
    , m_geometry(new HighlightGeometry(this))
{
}

void TextMark::setIndex(TextIndex* index)
{
    if (index == m_index)
        return;
    // Without this, the old index's counts would go on triggering updates here.
    if (m_index)
        disconnect(m_index, nullptr, this, nullptr);
    m_index = index;
    if (m_index)
        connect(m_index, &TextIndex::changed, this, &TextMark::update);
    emit indexChanged();
    update();
}

void TextMark::setView(PageViewBase* view)
{
    if (!PageViewMapping::follow(m_view, view, this, &TextMark::update))
        return;
    emit viewChanged();
    update();
}

void TextMark::setStart(const QString& start)
{
    if (start == m_start)
        return;
    m_start = start;
    emit rangeChanged();
    update();
}

void TextMark::setEnd(const QString& end)
{
    if (end == m_end)
        return;
    m_end = end;
    emit rangeChanged();
    update();
}

void TextMark::update()
{
    QVector<QRectF> rects;
    bool startsHere = false;
    Page* page = m_view ? m_view->page() : nullptr;
    const PageViewMapping mapping(m_view);
    if (m_index && page && mapping.isValid() && !m_start.isEmpty() && !m_end.isEmpty()) {
        // Empty also while the counts are still being asked for; the index's changed signal then
        // brings update() back.
        const QVariantMap range = m_index->pageRange(page->number(), m_start, m_end);
        if (!range.isEmpty()) {
            const int from = range.value(QStringLiteral("from")).toInt();
            for (const QRectF& r : page->rangeRects(from, range.value(QStringLiteral("to")).toInt()))
                rects.append(mapping.toView(r));
            // A range that began on an earlier page gives this page's first location here, not
            // m_start.
            startsHere = m_index->location(page->number(), from) == m_start;
        }
    }
    QRectF bounds;
    for (const QRectF& r : qAsConst(rects))
        bounds = bounds.united(r);
    // Skips the signal only when nothing was shown before either; going from some rectangles to
    // none must still clear them.
    if (rects.isEmpty() && m_geometry->isEmpty() && !m_startsHere)
        return;
    m_geometry->setRects(rects);
    m_bounds = bounds;
    m_startsHere = startsHere && !rects.isEmpty();
    emit geometryChanged();
}

} // namespace folionqml
