#include "PageViewMapping.h"

#include "Page.h"
#include "PageViewBase.h"

#include <QImage>

namespace folionqml {

PageViewMapping::PageViewMapping(const PageViewBase* view)
{
    const folion::RenderResult* result = view && view->page() ? view->currentResult() : nullptr;
    if (!result || !result->image || result->image->isNull())
        return;
    const folion::Matrix m = result->transform ? *result->transform : folion::Matrix();
    const qreal ratio = result->devicePixelRatio > 0 ? qreal(result->devicePixelRatio) : 1.0;
    // Page units to the image's logical pixels (as the engine maps them for a render), then
    // onto the item as the view draws the image.
    m_toView = QTransform(m.a, m.b, m.c, m.d, m.e, m.f) * QTransform::fromScale(1 / ratio, 1 / ratio)
               * view->imageToItem();
    bool invertible = false;
    m_toPage = m_toView.inverted(&invertible);
    m_valid = invertible;
}

QPointF PageViewMapping::toView(const QPointF& pagePoint) const
{
    return m_toView.map(pagePoint);
}

QRectF PageViewMapping::toView(const QRectF& pageRect) const
{
    return QRectF(toView(pageRect.topLeft()), toView(pageRect.bottomRight())).normalized();
}

QPointF PageViewMapping::toPage(const QPointF& viewPoint) const
{
    return m_toPage.map(viewPoint);
}

} // namespace folionqml
