#pragma once

#include "PageViewBase.h"

#include <folion/RenderResult.h>

#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QSizeF>
#include <QTransform>

namespace folionqml {

// Between page units and a page view's coordinates, for the image the view shows now: the
// engine's map of the render, then the image onto the view as it draws it
// (PageViewBase::imageToItem). Invalid while the view shows no image. GUI thread.
class PageViewMapping
{
public:
    explicit PageViewMapping(const PageViewBase* view);

    // Calls update on receiver whenever what the view shows moves: its page, its image (a new
    // scale or place) and its size.
    template<typename Receiver>
    static void follow(PageViewBase* view, Receiver* receiver, void (Receiver::*update)());
    // Makes view the one in followed, which receiver follows instead of the one before;
    // false when it already was.
    template<typename Receiver>
    static bool follow(QPointer<PageViewBase>& followed, PageViewBase* view, Receiver* receiver,
                       void (Receiver::*update)());

    bool isValid() const { return m_valid; }
    QPointF toView(const QPointF& pagePoint) const;
    QRectF toView(const QRectF& pageRect) const;
    QPointF toPage(const QPointF& viewPoint) const;

private:
    bool m_valid = false;
    QTransform m_toView;
    QTransform m_toPage;
};

template<typename Receiver>
void PageViewMapping::follow(PageViewBase* view, Receiver* receiver, void (Receiver::*update)())
{
    QObject::connect(view, &PageViewBase::pageChanged, receiver, update);
    QObject::connect(view, &PageViewBase::pageRendered, receiver, update);
    QObject::connect(view, &QQuickItem::widthChanged, receiver, update);
    QObject::connect(view, &QQuickItem::heightChanged, receiver, update);
}

template<typename Receiver>
bool PageViewMapping::follow(QPointer<PageViewBase>& followed, PageViewBase* view, Receiver* receiver,
                             void (Receiver::*update)())
{
    if (view == followed)
        return false;
    if (followed)
        QObject::disconnect(followed, nullptr, receiver, nullptr);
    followed = view;
    if (view)
        follow(view, receiver, update);
    return true;
}

} // namespace folionqml
