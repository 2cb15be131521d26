#pragma once

#include <QColor>
#include <QPointer>
#include <QQuickItem>
#include <QRectF>
#include <QVariantList>
#include <QVector>

namespace folionqml {

class HighlightGeometry;

// Paints the bands of a search or selection beneath the page image (z -1), so the colour
// shows through the transparent page around the glyphs, or over an opaque page with a blend
// that keeps its text legible (blend). horizontalProgress sweeps it along.
// GUI thread, except updatePaintNode (scene-graph thread, GUI thread blocked).
class HighlightViewer : public QQuickItem
{
    Q_OBJECT
    Q_PROPERTY(folionqml::HighlightGeometry* highlightGeometry READ highlightGeometry WRITE setHighlightGeometry NOTIFY highlightGeometryChanged)
    Q_PROPERTY(double horizontalProgress READ horizontalProgress WRITE setHorizontalProgress NOTIFY horizontalProgressChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
    // Rectangles given from QML (a kept highlight) instead of a geometry: a list of rects or
    // of maps with x, y, w (or width) and h (or height), in the item's coordinates.
    Q_PROPERTY(QVariantList rects READ rects WRITE setRects NOTIFY rectsChanged)
    // How the colour meets what is drawn under it (Multiply, Screen: on the OpenGL scene
    // graph; elsewhere Normal).
    Q_PROPERTY(Blend blend READ blend WRITE setBlend NOTIFY blendChanged)

public:
    enum Blend { Normal = 0, Multiply = 1, Screen = 2 };
    Q_ENUM(Blend)

    explicit HighlightViewer(QQuickItem* parent = nullptr);

    HighlightGeometry* highlightGeometry() const { return m_geometry; }
    // Always emits and rebuilds: a page view announces new rectangles in the same object.
    void setHighlightGeometry(HighlightGeometry* geometry);
    double horizontalProgress() const { return m_horizontalProgress; }
    void setHorizontalProgress(double progress);
    QColor color() const { return m_color; }
    void setColor(const QColor& color);
    QVariantList rects() const { return m_rectList; }
    void setRects(const QVariantList& rects);
    Blend blend() const { return m_blend; }
    void setBlend(Blend blend);

    const QVector<QRectF>& bands() const { return m_bands; }
    qreal totalWidth() const { return m_totalWidth; }

    // The bands as painted when `progress` of their total width is visible: the budget
    // fills the bands in order, the one where it runs out is cut, the rest get width 0.
    static QVector<QRectF> visibleBands(const QVector<QRectF>& bands, qreal totalWidth, qreal progress);

signals:
    void highlightGeometryChanged();
    void horizontalProgressChanged();
    void colorChanged();
    void rectsChanged();
    void blendChanged();
    void pageViewChanged();

protected:
    QSGNode* updatePaintNode(QSGNode* oldNode, UpdatePaintNodeData* data) override;
    void geometryChanged(const QRectF& newGeometry, const QRectF& oldGeometry) override;

private:
    QPointer<HighlightGeometry> m_geometry;
    double m_horizontalProgress = 1.0;
    QColor m_color{QStringLiteral("#5555ff00")};
    QVariantList m_rectList;
    QVector<QRectF> m_bands;
    Blend m_blend = Normal;
    // What the node's children are now (scene-graph side): rectangle nodes or one blended node.
    bool m_blendedNode = false;
    qreal m_totalWidth = 0;
};

} // namespace folionqml
