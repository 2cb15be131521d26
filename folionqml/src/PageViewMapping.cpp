#include "PageViewMapping.h"

#include "Page.h"
#include "PageViewBase.h"

#include <QImage>
#include <QTransform>

namespace folionqml {

PageViewMapping::PageViewMapping(const PageViewBase* view)
{
    Page* page = view ? view->page() : nullptr;
    const folion::RenderResult* result = view ? view->currentResult() : nullptr;
    const QImage* image = result ? result->image : nullptr;
    if (!page || !image || image->isNull())
        return;
    m_ratio = result->devicePixelRatio > 0 ? qreal(result->devicePixelRatio) : 1.0;
    m_matrix = result->transform ? *result->transform : folion::Matrix();
    const QSizeF imageSize = QSizeF(image->size()) / m_ratio;
    const QSizeF viewSize(view->width(), view->height());
    // As PageViewBase sizes it.
    const QSize defaultSize = page->defaultSize();
    const QSize pageSize = defaultSize.isValid() && !defaultSize.isEmpty() ? defaultSize : QSize(400, 500);
    m_drawn = QRectF(QPointF(), QSizeF(pageSize).scaled(viewSize, Qt::KeepAspectRatio));
    m_drawn.moveCenter(QRectF(QPointF(), viewSize).center());
    m_sx = imageSize.width() > 0 ? m_drawn.width() / imageSize.width() : 1;
    m_sy = imageSize.height() > 0 ? m_drawn.height() / imageSize.height() : 1;
    m_valid = true;
}

QPointF PageViewMapping::toView(const QPointF& pagePoint) const
{
    const QPointF q = m_matrix.map(pagePoint) / m_ratio;
    return QPointF(m_drawn.left() + q.x() * m_sx, m_drawn.top() + q.y() * m_sy);
}

QRectF PageViewMapping::toView(const QRectF& pageRect) const
{
    return QRectF(toView(pageRect.topLeft()), toView(pageRect.bottomRight())).normalized();
}

QPointF PageViewMapping::toPage(const QPointF& viewPoint) const
{
    const QPointF image((viewPoint.x() - m_drawn.left()) / m_sx * m_ratio,
                        (viewPoint.y() - m_drawn.top()) / m_sy * m_ratio);
    const QTransform forward(m_matrix.a, m_matrix.b, m_matrix.c, m_matrix.d, m_matrix.e, m_matrix.f);
    bool invertible = false;
    const QTransform inverse = forward.inverted(&invertible);
    return invertible ? inverse.map(image) : image;
}

} // namespace folionqml
