/*
 * Turns rectangles into merged bands and paints as much of them as the progress allows. Either
 * setter, for a geometry object or for a QML list, replaces the same bands and total width, so the
 * last call wins. The property setters only store, emit and call update(); updatePaintNode() later
 * cuts the bands with visibleBands() and brings the scene graph in line. There it keeps either one
 * rectangle node per band or a single triangle node with a blending material, never both kinds at
 * once.
 */
#include "HighlightViewer.h"

#include <QVariantMap>

#include "FuzzyCompare.h"
#include "HighlightGeometry.h"
#include "HighlightMaterial.h"

#include <QQuickWindow>
#include <QSGGeometryNode>
#include <QSGRectangleNode>
#include <QSGRendererInterface>

namespace folionqml {

HighlightViewer::HighlightViewer(QQuickItem* parent)
    : QQuickItem(parent)
{
    // Without this flag the scene graph would not call updatePaintNode().
    setFlag(ItemHasContents, true);
    setZ(-1);
}

void HighlightViewer::setHighlightGeometry(HighlightGeometry* geometry)
{
    m_geometry = geometry;
    emit highlightGeometryChanged();
    // merge() adds to the total, so it has to start at 0. The bands are a snapshot: the viewer
    // does not listen to the geometry's changed(), and new rectangles show only when this setter
    // is called again.
    m_totalWidth = 0;
    m_bands = HighlightGeometry::merge(geometry ? geometry->rects() : QVector<QRectF>(), &m_totalWidth);
    update();
}

void HighlightViewer::setRects(const QVariantList& rects)
{
    m_rectList = rects;
    emit rectsChanged();
    QVector<QRectF> list;
    for (const QVariant& v : rects) {
        if (v.canConvert<QRectF>() && v.type() != QVariant::Map) {
            list.append(v.toRectF());
            continue;
        }
        // The short keys win over the long ones, and a missing number reads as 0. An entry that is
        // neither a rectangle nor a map thus becomes an empty rectangle at the origin.
        const QVariantMap m = v.toMap();
        list.append(QRectF(m.value(QStringLiteral("x")).toDouble(), m.value(QStringLiteral("y")).toDouble(),
                           m.value(QStringLiteral("w"), m.value(QStringLiteral("width"))).toDouble(),
                           m.value(QStringLiteral("h"), m.value(QStringLiteral("height"))).toDouble()));
    }
    m_totalWidth = 0;
    m_bands = HighlightGeometry::merge(list, &m_totalWidth);
    update();
}

void HighlightViewer::setHorizontalProgress(double progress)
{
    if (fuzzyEqual(progress, m_horizontalProgress))
        return;
    m_horizontalProgress = progress;
    emit horizontalProgressChanged();
    update();
}

void HighlightViewer::setColor(const QColor& color)
{
    if (color == m_color)
        return;
    m_color = color;
    emit colorChanged();
    update();
}

void HighlightViewer::setBlend(Blend blend)
{
    if (blend == m_blend)
        return;
    m_blend = blend;
    emit blendChanged();
    update();
}

QVector<QRectF> HighlightViewer::visibleBands(const QVector<QRectF>& bands, qreal totalWidth, qreal progress)
{
    QVector<QRectF> visible;
    visible.reserve(bands.size());
    // With widths 100 and 50 and progress 0.8 the budget is 120: the first band stays whole and
    // leaves 20, the second is cut to 20. A progress of 0 or less gives width 0 throughout, one
    // above 1 leaves the bands whole. The count stays that of the input, so a sweep does not add
    // or remove nodes.
    qreal budget = totalWidth * progress;
    for (QRectF band : bands) {
        if (budget > 0 && budget < band.width()) {
            band.setWidth(budget);
            budget = 0;
        } else if (budget > 0) {
            budget -= band.width();
        } else {
            band.setWidth(0);
        }
        visible.append(band);
    }
    return visible;
}

QSGNode* HighlightViewer::updatePaintNode(QSGNode* oldNode, UpdatePaintNodeData*)
{
    QSGNode* root = oldNode ? oldNode : new QSGNode;
    const QVector<QRectF> visible = visibleBands(m_bands, m_totalWidth, m_horizontalProgress);
    const bool blended = m_blend != Normal && window()->rendererInterface()->graphicsApi() == QSGRendererInterface::OpenGL;
    if (blended != m_blendedNode) {
        // The other kind's nodes go for good: merely unlinked they would be lost.
        while (QSGNode* child = root->firstChild()) {
            root->removeChildNode(child);
            delete child;
        }
        m_blendedNode = blended;
    }
    if (blended) {
        auto* node = static_cast<QSGGeometryNode*>(root->firstChild());
        if (!node) {
            node = new QSGGeometryNode;
            node->setFlags(QSGNode::OwnedByParent | QSGNode::OwnsGeometry | QSGNode::OwnsMaterial);
            auto* geometry = new QSGGeometry(QSGGeometry::defaultAttributes_Point2D(), 0);
            geometry->setDrawingMode(QSGGeometry::DrawTriangles);
            node->setGeometry(geometry);
            // The renderer takes a node in as it is added: it must have its material by then.
            node->setMaterial(new HighlightMaterial(HighlightMaterial::Blend(m_blend)));
            root->appendChildNode(node);
        }
        auto* material = static_cast<HighlightMaterial*>(node->material());
        if (material->blend() != HighlightMaterial::Blend(m_blend)) {
            // A material cannot change its mode, which also decides its type and shader, so a new
            // one is set. The node has OwnsMaterial and deletes the old one in setMaterial().
            material = new HighlightMaterial(HighlightMaterial::Blend(m_blend));
            node->setMaterial(material);
        }
        material->setColor(m_color);
        QSGGeometry* geometry = node->geometry();
        // Two triangles of three vertices per band, sharing the diagonal from top right to bottom
        // left. The vertex pointer must be fetched after allocate(), which may replace the buffer.
        geometry->allocate(6 * visible.size());
        QSGGeometry::Point2D* v = geometry->vertexDataAsPoint2D();
        for (const QRectF& band : visible) {
            const float l = float(band.left()), t = float(band.top()), r = float(band.right()), b = float(band.bottom());
            (v++)->set(l, t);
            (v++)->set(r, t);
            (v++)->set(l, b);
            (v++)->set(r, t);
            (v++)->set(r, b);
            (v++)->set(l, b);
        }
        // Vertices and colour were changed in place, which the renderer does not notice by itself.
        node->markDirty(QSGNode::DirtyGeometry | QSGNode::DirtyMaterial);
        return root;
    }

    // child is the next node to reuse. Once it is null, new nodes are appended and it stays null;
    // if the bands run out first, it points at the first surplus node.
    QSGNode* child = root->firstChild();
    for (const QRectF& band : visible) {
        auto* node = static_cast<QSGRectangleNode*>(child);
        if (!node) {
            node = window()->createRectangleNode();
            node->setFlag(QSGNode::OwnedByParent, true);
            root->appendChildNode(node);
        } else {
            child = child->nextSibling();
        }
        node->setRect(band);
        node->setColor(m_color);
    }
    while (child) {
        QSGNode* surplus = child;
        // Step on before unlinking, since removal clears the node's sibling link.
        child = child->nextSibling();
        root->removeChildNode(surplus);
        delete surplus;
    }
    return root;
}

void HighlightViewer::geometryChanged(const QRectF& newGeometry, const QRectF& oldGeometry)
{
    QQuickItem::geometryChanged(newGeometry, oldGeometry);
    update();
}

} // namespace folionqml
