#include "HighlightGeometry.h"

#include <common/Utilities.h>

#include <QRect>

namespace folionqml {

namespace {
bool adjacent(const QRect& current, const QRect& next)
{
    using common::Utilities;
    const int currentRight = current.x() + current.width();
    const int nextRight = next.x() + next.width();
    const bool touching = Utilities::distance(currentRight, next.x()) <= 2
        || Utilities::distance(current.x(), nextRight) <= 2;
    // Edges that touch across lines (the end of one line above the start of the next) do
    // not make one band. Glyph boxes of neighbouring lines may overlap, so one line means
    // middles less than half a box apart.
    const int middles = Utilities::distance(current.top() + current.bottom(), next.top() + next.bottom());
    const bool sameLine = middles < qMin(current.height(), next.height());
    return touching && sameLine && Utilities::distance(current.height(), next.height()) <= 6;
}
} // namespace

HighlightGeometry::HighlightGeometry(QObject* parent)
    : QObject(parent)
{
}

HighlightGeometry::~HighlightGeometry() = default;

void HighlightGeometry::take(QList<QRectF*>* rects)
{
    m_rects.clear();
    if (rects) {
        m_rects.reserve(rects->size());
        for (QRectF* rect : qAsConst(*rects)) {
            if (rect)
                m_rects.append(*rect);
            delete rect;
        }
        delete rects;
    }
    emit changed();
}

void HighlightGeometry::setRects(const QVector<QRectF>& rects)
{
    m_rects = rects;
    emit changed();
}

void HighlightGeometry::clear()
{
    if (m_rects.isEmpty())
        return;
    m_rects.clear();
    emit changed();
}

QVector<QRectF> HighlightGeometry::merge(const QVector<QRectF>& rects, qreal* totalWidth)
{
    QVector<QRectF> bands;
    for (int i = 0; i < rects.size(); ++i) {
        QRect current = rects.at(i).toRect();
        QRectF band(current);
        while (i + 1 < rects.size()) {
            const QRect next = rects.at(i + 1).toRect();
            if (!adjacent(current, next))
                break;
            band.moveLeft(qMin(band.left(), qreal(next.left())));
            band.setWidth(band.width() + next.width());
            current = next;
            ++i;
        }
        bands.append(band);
        if (totalWidth)
            *totalWidth += band.width();
    }
    return bands;
}

} // namespace folionqml
