#pragma once

#include <folion/FolionExport.h>

#include <QImage>
#include <QMetaType>
#include <QPointF>
#include <QRectF>

namespace folion {

// Page-to-image matrix (x' = a*x + c*y + e, y' = b*x + d*y + f).
struct FOLION_EXPORT Matrix
{
    float a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;

    QPointF map(const QPointF& p) const { return QPointF(a * p.x() + c * p.y() + e, b * p.x() + d * p.y() + f); }
};

// A rendered page: the image with the matrix and device-pixel ratio it was made with.
// Passed around in a QSharedPointer; copies are deep. Made on the render's pool thread,
// then read on the GUI and scene-graph threads; never changed after it is made.
class FOLION_EXPORT RenderResult
{
public:
    RenderResult() = default;
    // Takes ownership of image; copies transform when given.
    RenderResult(QImage* image, const Matrix* transform, float devicePixelRatio, float scale);
    RenderResult(const RenderResult& other);
    RenderResult& operator=(const RenderResult& other);
    ~RenderResult();

    // Image bytes, plus 28 when a matrix is held, plus 4 otherwise (the render cache's cost).
    int sizeInBytes() const;

    QImage* image = nullptr;     // owned, may be null
    Matrix* transform = nullptr; // owned, may be null
    float devicePixelRatio = 1.0f;
    float scale = 1.0f;
};

} // namespace folion

Q_DECLARE_METATYPE(folion::RenderResult)
