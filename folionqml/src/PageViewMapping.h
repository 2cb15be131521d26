#pragma once

#include <folion/RenderResult.h>

#include <QPointF>
#include <QRectF>
#include <QSizeF>

namespace folionqml {

class PageViewBase;

// Between page units and a page view's coordinates, for the image the view shows now: the
// engine's map of the render, then the page fitted and centred in the view as PageViewBase
// draws it. Invalid while the view shows no image. GUI thread.
class PageViewMapping
{
public:
    explicit PageViewMapping(const PageViewBase* view);

    bool isValid() const { return m_valid; }
    QPointF toView(const QPointF& pagePoint) const;
    QRectF toView(const QRectF& pageRect) const;
    QPointF toPage(const QPointF& viewPoint) const;

private:
    bool m_valid = false;
    folion::Matrix m_matrix;
    qreal m_ratio = 1;
    QRectF m_drawn;
    qreal m_sx = 1;
    qreal m_sy = 1;
};

} // namespace folionqml
