#include "SearchHits.h"

#include "HighlightGeometry.h"
#include "Page.h"
#include "PageViewBase.h"
#include "PageViewMapping.h"
#include "SearchModel.h"


namespace folionqml {

SearchHits::SearchHits(QObject* parent)
    : QObject(parent)
    , m_geometry(new HighlightGeometry(this))
{
}

void SearchHits::setSearch(SearchModel* search)
{
    if (search == m_search)
        return;
    // The old model's connections go first, or its later hits would still trigger updates here.
    if (m_search)
        disconnect(m_search, nullptr, this, nullptr);
    m_search = search;
    if (m_search) {
        connect(m_search, &SearchModel::pageHitsChanged, this, &SearchHits::pageChanged);
        // Queued, so update() runs from the event loop once the model is gone, when m_search reads
        // null and the hits are emptied.
        connect(m_search, &SearchModel::destroyed, this, &SearchHits::update, Qt::QueuedConnection);
    }
    emit searchChanged();
    update();
}

void SearchHits::setView(PageViewBase* view)
{
    if (!PageViewMapping::follow(m_view, view, this, &SearchHits::update))
        return;
    emit viewChanged();
    update();
}

void SearchHits::setCurrentOnly(bool currentOnly)
{
    if (currentOnly == m_currentOnly)
        return;
    m_currentOnly = currentOnly;
    emit currentOnlyChanged();
    update();
}

void SearchHits::pageChanged(int page)
{
    // A move of the current hit arrives here too: SearchModel emits pageHitsChanged for the page
    // it leaves and the page it enters.
    if (m_view && m_view->page() && m_view->page()->number() == page)
        update();
}

void SearchHits::update()
{
    QVector<QRectF> rects;
    Page* page = m_view ? m_view->page() : nullptr;
    int count = 0;
    const PageViewMapping mapping(m_view);
    if (m_search && page && mapping.isValid()) {
        QVector<QVector<QRectF>> hits = m_search->hitsOn(page->number());
        if (m_currentOnly) {
            const int current = m_search->currentOnPage(page->number());
            hits = current >= 0 && current < hits.size() ? QVector<QVector<QRectF>>{hits.at(current)} : QVector<QVector<QRectF>>();
        }
        count = hits.size();
        for (const QVector<QRectF>& hit : qAsConst(hits)) {
            for (const QRectF& r : hit)
                rects.append(mapping.toView(r));
        }
    }
    QRectF bounds;
    for (const QRectF& r : qAsConst(rects))
        bounds = bounds.united(r);
    if (rects.isEmpty() && m_geometry->isEmpty() && m_count == 0)
        return;
    m_geometry->setRects(rects);
    m_bounds = bounds;
    m_count = count;
    emit geometryChanged();
}

} // namespace folionqml
