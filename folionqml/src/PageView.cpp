/*
 * Adds search hits and a dragged text selection to a rendered page. Search text comes from the
 * page's document, the selection from press, move and release events; the page turns both into
 * rectangles measured against currentResult(). Since those rectangles belong to one render,
 * renderPage empties both sets and renderDone builds them again for the new image.
 */
#include "PageView.h"

#include "Document.h"
#include "HighlightGeometry.h"
#include "Page.h"

#include <QMouseEvent>

namespace folionqml {

PageView::PageView(QQuickItem* parent)
    : PageViewBase(parent)
    , m_searchGeometry(new HighlightGeometry(this))
    , m_selectionGeometry(new HighlightGeometry(this))
{
    connect(this, &QQuickItem::focusChanged, this, &PageView::onFocusChanged);
}

PageView::~PageView() = default;

void PageView::setInteractive(bool interactive)
{
    if (interactive == m_interactive)
        return;
    m_interactive = interactive;
    setAcceptedMouseButtons(interactive ? Qt::AllButtons : Qt::NoButton);
    setAcceptTouchEvents(interactive);
    setAcceptHoverEvents(interactive);
    emit interactiveChanged();
}

void PageView::setPage(Page* page)
{
    if (page == this->page())
        return;
    if (m_document)
        disconnect(m_document, &Document::searchTextChanged, this, &PageView::setSearchText);
    // The base call may render at once and, on a cached image, reach renderDone with the old
    // search text; setSearchText below then searches again only if the new document's text
    // differs.
    PageViewBase::setPage(page);
    m_document = page ? qobject_cast<Document*>(page->parent()) : nullptr;
    if (m_document) {
        connect(m_document, &Document::searchTextChanged, this, &PageView::setSearchText);
        setSearchText(m_document->searchText());
    }
}

void PageView::setRenderScale(double scale)
{
    PageViewBase::setRenderScale(scale);
    // Reached even when the base call ignores the scale, so any call ends a drag and drops the
    // selection.
    m_selecting = false;
    clearSelection();
}

void PageView::setSearchText(const QString& text)
{
    if (text == m_searchText)
        return;
    m_searchText = text;
    search();
}

void PageView::onFocusChanged(bool focus)
{
    if (focus)
        return;
    m_selecting = false;
    clearSelection();
}

void PageView::renderPage(double devicePixelRatio)
{
    if (!page())
        return;
    // Cleared first: a cached image comes back inside the base call and searches again.
    m_selectionLine = QLineF();
    m_selectionGeometry->clear();
    emit selectionGeometryChanged();
    m_searchGeometry->clear();
    emit searchGeometryChanged();
    PageViewBase::renderPage(devicePixelRatio);
}

void PageView::renderDone(const folion::RenderResult& result)
{
    PageViewBase::renderDone(result);
    search();
    // renderPage zeroed the line, so a length here means the user dragged while the render was
    // pending; those rectangles were measured against the previous result.
    if (m_selectionLine.length() > 0)
        select();
}

void PageView::mousePressEvent(QMouseEvent* event)
{
    m_selecting = false;
    clearSelection();
    m_pressPoint = event->localPos();
    m_selecting = true;
    grabMouse();
    // Keeps a parent such as a Flickable from taking over the drag.
    setKeepMouseGrab(true);
    forceActiveFocus(Qt::MouseFocusReason);
    event->accept();
}

void PageView::mouseMoveEvent(QMouseEvent* event)
{
    // Also false in mid-drag, once focus is lost or the scale is set.
    if (!m_selecting) {
        event->ignore();
        return;
    }
    m_selectionLine = QLineF(m_pressPoint, event->localPos());
    select();
    event->accept();
}

void PageView::mouseReleaseEvent(QMouseEvent* event)
{
    m_selecting = false;
    ungrabMouse();
    ungrabTouchPoints();
    setKeepMouseGrab(false);
    event->accept();
}

void PageView::search()
{
    if (!page() || m_searchText.isEmpty()) {
        m_searchGeometry->clear();
    } else {
        m_searchGeometry->take(page()->searchText(m_searchText, currentResult()));
    }
    emit searchGeometryChanged();
}

void PageView::select()
{
    if (!page())
        return;
    m_selectionGeometry->take(page()->select(m_selectionLine.p1(), m_selectionLine.p2(), currentResult()));
    emit selectionGeometryChanged();
}

void PageView::clearSelection()
{
    // Reset before the early return, or renderDone could select again from a line whose rectangles
    // are already gone.
    m_selectionLine = QLineF();
    if (m_selectionGeometry->isEmpty())
        return;
    m_selectionGeometry->clear();
    emit selectionGeometryChanged();
}

} // namespace folionqml
