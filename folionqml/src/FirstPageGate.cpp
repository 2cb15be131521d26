/*
 * Decides which page views may load while a book's first page is on its way, and lets the others
 * go in order. A view refused by admits() is parked with hold(). shown() for the current page
 * opens the gate and releases them all, while setCurrentPage() on a closed gate releases just
 * those the new page admits. Both ways end in release(), which sorts the views and calls
 * gateOpened() on them.
 */
#include "FirstPageGate.h"

#include "PageViewBase.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace folionqml {

FirstPageGate::FirstPageGate(QObject* parent)
    : QObject(parent)
{
}

void FirstPageGate::close()
{
    m_open = false;
}

void FirstPageGate::setCurrentPage(int page)
{
    if (page == m_current)
        return;
    m_current = page;
    if (!m_open)
        releaseAdmitted();
}

// While closed with page 5 current, a reflowable book admits pages 4, 5 and 6, another book just
// 5.
bool FirstPageGate::admits(int page, bool thumbnail) const
{
    if (m_open)
        return true;
    if (thumbnail)
        return false;
    // A spread shows the current page beside the one before or after it.
    return m_reflowable ? std::abs(page - m_current) <= 1 : page == m_current;
}

void FirstPageGate::hold(PageViewBase* view)
{
    for (const QPointer<PageViewBase>& held : qAsConst(m_held)) {
        if (held == view)
            return;
    }
    m_held.append(view);
}

void FirstPageGate::shown(int page, bool thumbnail)
{
    if (!m_open && !thumbnail && page == m_current)
        open();
}

void FirstPageGate::open()
{
    m_open = true;
    emit opened();
    // The list is emptied before the views are told, so a view that calls hold() again does not
    // change the list being walked.
    release(std::exchange(m_held, {}));
}

void FirstPageGate::releaseAdmitted()
{
    QVector<QPointer<PageViewBase>> admitted;
    for (auto it = m_held.begin(); it != m_held.end();) {
        PageViewBase* view = *it;
        if (!view || !view->page()) {
            it = m_held.erase(it);
        } else if (admits(view->page()->number(), view->isThumbnailView())) {
            admitted.append(*it);
            it = m_held.erase(it);
        } else {
            ++it;
        }
    }
    release(admitted);
}

void FirstPageGate::release(QVector<QPointer<PageViewBase>> views)
{
    views.erase(std::remove_if(views.begin(), views.end(),
                               [](const QPointer<PageViewBase>& view) { return !view || !view->page(); }),
                views.end());
    // Loads run in the order they are asked for: the pages around the reader's place before
    // the thumbnail column.
    const auto rank = [this](const PageViewBase* view) {
        // Compared as pairs: with page 5 current, page 7 ranks (0, 2) and the thumbnail of page 5
        // ranks (1, 0), so page 7 goes first.
        return std::make_pair(view->isThumbnailView() ? 1 : 0, std::abs(view->page()->number() - m_current));
    };
    std::stable_sort(views.begin(), views.end(), [&](const QPointer<PageViewBase>& a, const QPointer<PageViewBase>& b) {
        return rank(a) < rank(b);
    });
    for (const QPointer<PageViewBase>& view : qAsConst(views)) {
        // Checked again, as an earlier gateOpened() may have led to this view's deletion.
        if (view)
            view->gateOpened();
    }
}

} // namespace folionqml
