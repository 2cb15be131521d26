#include "PageViewBase.h"

#include "FirstPageGate.h"
#include "FuzzyCompare.h"
#include "Page.h"
#include "RenderCache.h"
#include "RenderWatcher.h"

#include <common/Utilities.h>

#include <QCoreApplication>
#include <QDebug>
#include <QQuickTextureFactory>
#include <QQuickWindow>
#include <QSGImageNode>
#include <QtMath>

#include <cmath>

namespace folionqml {

namespace {
bool fuzzyEqualRects(const QRectF& a, const QRectF& b)
{
    return fuzzyEqual(a.x(), b.x()) && fuzzyEqual(a.y(), b.y()) && fuzzyEqual(a.width(), b.width())
        && fuzzyEqual(a.height(), b.height());
}

// The largest scale at which a page of `points` at `ratio` still fits the render cache:
// a larger image could never be kept, so every view of it would render again and again.
// The engine rounds the image outwards, hence the pixel of margin on each side.
double largestScale(const QSizeF& points, double ratio)
{
    if (points.isEmpty() || ratio <= 0)
        return 0;
    const double pixels = double(RenderCache::MaxCost) / 4.0;
    const double side = std::sqrt(pixels / (points.width() * points.height())) / ratio;
    const double margin = 2.0 / ratio / qMin(points.width(), points.height());
    return qMax(0.0, side - margin);
}
} // namespace

PageViewBase::PageViewBase(QQuickItem* parent)
    : QQuickItem(parent)
{
    static const int resultType = qRegisterMetaType<folion::RenderResult>("folion::RenderResult");
    Q_UNUSED(resultType)
    setFlag(ItemHasContents, true);
    setImplicitSize(m_fallbackSize.width(), m_fallbackSize.height());
}

PageViewBase::~PageViewBase()
{
    // The watcher withdraws a request that has not been answered.
    delete m_watcher;
    stopViewing();
}

bool PageViewBase::waitsAtGate()
{
    FirstPageGate* gate = m_page ? m_page->gate() : nullptr;
    if (!gate || gate->admits(m_page->number(), isThumbnail()))
        return false;
    gate->hold(this);
    return true;
}

void PageViewBase::reportToGate()
{
    if (m_swapWatch) {
        disconnect(m_swapWatch);
        m_swapWatch = {};
    }
    if (FirstPageGate* gate = m_page ? m_page->gate() : nullptr)
        gate->shown(m_page->number(), isThumbnail());
}

void PageViewBase::imageSwapped()
{
    reportToGate();
}

void PageViewBase::gateOpened()
{
    if (!m_page)
        return;
    if (m_page->isContentLoaded()) {
        renderSoon();
        return;
    }
    connect(m_page, &Page::loadingContentFailed, this, &PageViewBase::loadingContentFailed, Qt::UniqueConnection);
    connect(m_page, &Page::loadingContentSucceed, this, &PageViewBase::loadingContentSucceed, Qt::UniqueConnection);
    loadContent();
}

void PageViewBase::loadContent()
{
    if (waitsAtGate())
        return;
    if (!m_viewing) {
        m_page->addViewer();
        m_viewing = true;
    }
    m_page->loadContent();
}

void PageViewBase::reportShown(qint64 bytes)
{
    if (bytes == m_shownBytes)
        return;
    if (m_page)
        m_page->showing(this, bytes);
    m_shownBytes = bytes;
}

void PageViewBase::stopViewing()
{
    reportShown(0);
    // A load this view asked for and that has not started is dropped with it.
    if (m_viewing && m_page)
        m_page->removeViewer();
    m_viewing = false;
}

QSize PageViewBase::pageSize() const
{
    if (m_page) {
        const QSize size = m_page->defaultSize();
        if (size.isValid() && !size.isEmpty())
            return size;
    }
    return m_fallbackSize;
}

void PageViewBase::applyImplicitSize()
{
    const QSize size = pageSize();
    setImplicitSize(size.width() * m_renderScale, size.height() * m_renderScale);
}

void PageViewBase::setLoadState(LoadState state)
{
    if (state == m_loadState)
        return;
    m_loadState = state;
    emit loadStateChanged();
}

void PageViewBase::setPage(Page* page)
{
    if (page == m_page)
        return;
    stopViewing();
    if (m_page)
        disconnect(m_page, nullptr, this, nullptr);
    QObject::disconnect(m_pageDestroyed);
    // The old page's image no longer counts for the gate.
    disconnect(m_swapWatch);
    m_swapWatch = {};
    // An answer still on its way belongs to the old page.
    delete m_watcher;
    m_watcher = nullptr;
    setLoadState(NotLoaded);
    m_page = page;
    emit pageChanged();

    if (page) {
        m_pageDestroyed = connect(page, &QObject::destroyed, this, &PageViewBase::onPageDestroyed);
        // The old image stays until the one on the new paper comes.
        connect(page, &Page::paperChanged, this, [this] { renderSoon(); });
        applyImplicitSize();
        if (page->isContentLoaded()) {
            emit pageLoaded();
        } else {
            connect(page, &Page::loadingContentFailed, this, &PageViewBase::loadingContentFailed, Qt::UniqueConnection);
            connect(page, &Page::loadingContentSucceed, this, &PageViewBase::loadingContentSucceed, Qt::UniqueConnection);
            loadContent();
        }
    }
    if (m_result) {
        m_result.reset();
        m_imageDirty = true;
    }
    renderSoon();
}

void PageViewBase::renderSoon()
{
    // At once for a loaded page on screen at its size: asked from the next frame, the
    // image would come a frame later.
    if (m_page && m_page->isContentLoaded() && window() && isVisible() && width() > 0 && height() > 0) {
        renderPage(window()->effectiveDevicePixelRatio());
        update();
        return;
    }
    m_renderNeeded = true;
    update();
}

void PageViewBase::onPageDestroyed()
{
    // The pointer is already null here: reset by hand rather than through setPage. The
    // document forgets what the views of its old pages showed when it drops them.
    m_viewing = false;
    m_shownBytes = 0;
    delete m_watcher;
    m_watcher = nullptr;
    setLoadState(NotLoaded);
    emit pageChanged();
    if (m_result) {
        m_result.reset();
        m_imageDirty = true;
    }
    update();
}

void PageViewBase::setRenderScale(double scale)
{
    if (scale < MinRenderScale || fuzzyEqual(scale, m_renderScale))
        return;
    double rounded = common::Utilities::round(scale, 1);
    const double ratio = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    const double largest = std::floor(largestScale(pageSize(), ratio) * 10.0) / 10.0;
    if (largest >= MinRenderScale && rounded > largest) {
        qWarning().noquote() << QStringLiteral("render scale %1 clamped to %2: a page image may take at most %3 bytes (867135)")
                                    .arg(rounded).arg(largest).arg(RenderCache::MaxCost);
        rounded = largest;
    }
    if (fuzzyEqual(rounded, m_renderScale))
        return;
    m_renderScale = rounded;
    emit renderScaleChanged();
    applyImplicitSize();
    m_geometryDirty = true;
    m_renderNeeded = true;
    update();
}

void PageViewBase::setEmptyColor(const QColor& color)
{
    if (color == m_emptyColor)
        return;
    m_emptyColor = color;
    emit emptyColorChanged();
    if (!m_result)
        m_imageDirty = true;
    update();
}

void PageViewBase::setReflowable(bool reflowable)
{
    if (reflowable == m_reflowable)
        return;
    m_reflowable = reflowable;
    emit reflowableChanged();
    m_renderNeeded = true;
    update();
}

void PageViewBase::loadingContentSucceed()
{
    applyImplicitSize();
    m_geometryDirty = true;
    emit pageLoaded();
    renderSoon();
}

void PageViewBase::loadingContentFailed()
{
    reportToGate();
    setLoadState(NotLoaded);
    emit pageLoadingFailed();
}

void PageViewBase::renderFailed()
{
    if (!m_watcher || sender() != m_watcher)
        return;
    // Delivered queued, so the watcher is not emitting now; a late answer reaches nobody.
    delete m_watcher;
    m_watcher = nullptr;
    if (m_page && !m_page->isContentLoaded()) {
        // The page let its content go just before the render (no view wanted it then).
        renderPage(window() ? window()->effectiveDevicePixelRatio() : 1.0);
        return;
    }
    qCritical() << "can not render page" << (m_page ? m_page->number() : -1) << "(867137)";
    reportToGate();
    // Failed like a page whose content did not load: the reader offers to try again.
    setLoadState(NotLoaded);
    emit pageLoadingFailed();
}

void PageViewBase::renderPage(double devicePixelRatio)
{
    if (!m_page || waitsAtGate())
        return;
    // This render is at the size the item has now: one asked for before it is not needed.
    m_renderNeeded = false;
    setLoadState(Loading);
    if (!m_page->isContentLoaded()) {
        connect(m_page, &Page::loadingContentFailed, this, &PageViewBase::loadingContentFailed, Qt::UniqueConnection);
        connect(m_page, &Page::loadingContentSucceed, this, &PageViewBase::loadingContentSucceed, Qt::UniqueConnection);
        loadContent();
        return;
    }
    delete m_watcher;
    m_watcher = nullptr;

    QSize size;
    float scale = 1.0f;
    if (m_reflowable) {
        size = QSize(qRound(width()), qRound(height()));
    } else {
        size = pageSize();
        scale = float(m_renderScale);
    }
    // The page may have loaded larger than it was when renderScale was bounded.
    const QSize fitted = size.isValid() && !size.isEmpty() ? pageSize().scaled(size, Qt::KeepAspectRatio) : pageSize();
    const double largest = largestScale(fitted, devicePixelRatio);
    if (largest > 0 && scale > largest) {
        qWarning().noquote() << QStringLiteral("render scale %1 clamped to %2 for page %3: a page image may take at most %4 bytes (867136)")
                                    .arg(scale).arg(largest).arg(m_page->number()).arg(RenderCache::MaxCost);
        scale = float(largest);
    }
    if (!isThumbnail()) {
        // An image for the window this view is in counts for the screen the budget keeps.
        const QSizeF pixels = QSizeF(fitted) * double(scale) * devicePixelRatio;
        const QRectF onScreen = mapRectToScene(boundingRect());
        const bool shown = window() && isVisible() && onScreen.intersects(QRectF(0, 0, window()->width(), window()->height()));
        reportShown(shown ? qint64(pixels.width() + 2) * qint64(pixels.height() + 2) * 4 : 0);
    }
    m_watcher = m_page->requestRender(size, scale, float(devicePixelRatio), isThumbnail());
    if (!m_watcher) {
        qCritical() << "can not request render (867134)";
        setLoadState(NotLoaded);
        return;
    }
    if (const QSharedPointer<folion::RenderResult> cached = m_watcher->cachedResult()) {
        renderDone(*cached);
        return;
    }
    connect(m_watcher, &RenderWatcher::finished, this, &PageViewBase::renderDone, Qt::QueuedConnection);
    // Only a render that failed (empty, thrown) reaches a watcher that is still held.
    connect(m_watcher, &RenderWatcher::cancelled, this, &PageViewBase::renderFailed, Qt::QueuedConnection);
}

void PageViewBase::renderDone(const folion::RenderResult& result)
{
    m_result = QSharedPointer<folion::RenderResult>::create(result);
    const QSize size = pageSize();
    const int newWidth = qRound(size.width() * m_renderScale);
    const int newHeight = qRound(size.height() * m_renderScale);
    if (qAbs(newWidth - implicitWidth()) + qAbs(newHeight - implicitHeight()) > 2) {
        setImplicitSize(newWidth, newHeight);
        m_geometryDirty = true;
    }
    m_imageDirty = true;
    emit pageRendered();
    update();
    // The book's first image asks for its frame at once: a window's update request otherwise
    // waits for the platform's idle timer, and nothing else is on screen to wait for.
    FirstPageGate* gate = m_page ? m_page->gate() : nullptr;
    if (gate && !gate->isOpen() && window())
        QCoreApplication::postEvent(window(), new QEvent(QEvent::UpdateRequest));
}

void PageViewBase::geometryChanged(const QRectF& newGeometry, const QRectF& oldGeometry)
{
    QQuickItem::geometryChanged(newGeometry, oldGeometry);
    if (fuzzyEqualRects(newGeometry, oldGeometry))
        return;
    m_geometryDirty = true;
    if (!fuzzyEqual(newGeometry.width(), oldGeometry.width()) || !fuzzyEqual(newGeometry.height(), oldGeometry.height()))
        m_renderNeeded = true;
    update();
}

void PageViewBase::itemChange(ItemChange change, const ItemChangeData& value)
{
    QQuickItem::itemChange(change, value);
    // A hidden view, or one that left its window, shows nothing.
    if ((change == ItemVisibleHasChanged && !value.boolValue) || (change == ItemSceneChange && !value.window))
        reportShown(0);
    // Another window (or none) swaps no frame with the image: the gate does not wait for it.
    if (change == ItemSceneChange && m_swapWatch)
        reportToGate();
}

QSGNode* PageViewBase::updatePaintNode(QSGNode* oldNode, UpdatePaintNodeData*)
{
    auto* node = static_cast<QSGImageNode*>(oldNode);
    if (!node) {
        node = window()->createImageNode();
        node->setOwnsTexture(true);
        node->setFiltering(QSGTexture::Linear);
        m_geometryDirty = true;
        m_imageDirty = true;
    }

    if (m_imageDirty || !node->texture()) {
        m_imageDirty = false;
        const QImage* image = m_page && m_result ? m_result->image : nullptr;
        if (image && !image->isNull()) {
            QQuickTextureFactory* factory = QQuickTextureFactory::textureFactoryForImage(*image);
            node->setTexture(factory->createTexture(window()));
            delete factory;
            // Signals go out on the item's thread, never from the scene graph's.
            QMetaObject::invokeMethod(this, [this] { setLoadState(Loaded); }, Qt::QueuedConnection);
            // The gate opens once this frame is on screen, not while it is still drawn: what
            // it lets go (other pages, the reader's controls) comes after the image.
            FirstPageGate* gate = m_page->gate();
            if (gate && !gate->isOpen() && !m_swapWatch)
                m_swapWatch = connect(window(), &QQuickWindow::frameSwapped, this, &PageViewBase::imageSwapped, Qt::QueuedConnection);
        } else {
            // A solid colour needs no more than a few texels, whatever the page size.
            QImage empty(4, 4, QImage::Format_RGBA8888);
            empty.fill(m_emptyColor);
            node->setTexture(window()->createTextureFromImage(empty));
        }
        m_geometryDirty = true;
    }

    if (m_geometryDirty) {
        m_geometryDirty = false;
        const QRectF bounds = boundingRect();
        QSizeF fitted = QSizeF(pageSize()).scaled(bounds.size(), Qt::KeepAspectRatio);
        QRectF rect(QPointF(), fitted);
        rect.moveCenter(bounds.center());
        node->setRect(rect);
    }

    if (m_renderNeeded && m_page && m_page->isContentLoaded()) {
        m_renderNeeded = false;
        QMetaObject::invokeMethod(this, "renderPage", Qt::QueuedConnection,
                                  Q_ARG(double, window()->effectiveDevicePixelRatio()));
    }
    return node;
}

} // namespace folionqml

namespace folionqml {

QVariantMap PageViewBase::linkAt(qreal x, qreal y) const
{
    if (!m_page)
        return {};
    const QVector<folion::PageLink> links = m_page->links();
    const QSize size = pageSize();
    if (links.isEmpty() || size.isEmpty())
        return {};
    // The image is fitted into the item and centred, as updatePaintNode draws it.
    const qreal scale = qMin(width() / size.width(), height() / size.height());
    if (scale <= 0)
        return {};
    const QPointF point((x - (width() - size.width() * scale) / 2) / scale,
                        (y - (height() - size.height() * scale) / 2) / scale);
    for (const folion::PageLink& link : links) {
        if (link.rect.contains(point))
            return {{QStringLiteral("uri"), link.uri}, {QStringLiteral("external"), link.external}};
    }
    return {};
}

} // namespace folionqml

namespace folionqml {

QVariantMap PageViewBase::selectText(qreal ax, qreal ay, qreal bx, qreal by, bool words) const
{
    QVariantMap out{{QStringLiteral("text"), QString()}};
    if (!m_page || !m_result)
        return out;
    // Points and rectangles go through the image's logical pixels, as the view draws it.
    const QTransform toItem = imageToItem();
    const QTransform fromItem = toItem.inverted();
    return selectionMap(m_page->selection(fromItem.map(QPointF(ax, ay)), fromItem.map(QPointF(bx, by)), m_result.data(), words));
}

QVariantMap PageViewBase::selectRange(int first, int last) const
{
    if (!m_page || !m_result)
        return QVariantMap{{QStringLiteral("text"), QString()}};
    return selectionMap(m_page->selectionRange(first, last, m_result.data()));
}

QVariantMap PageViewBase::selectionMap(const folion::Page::Selection& s) const
{
    QVariantMap out;
    const QTransform toItem = imageToItem();
    QVariantList rects;
    QVariantList pageRects;
    for (const QRectF& r : s.rects)
        rects.append(toItem.mapRect(r));
    for (const QRectF& r : s.pageRects)
        pageRects.append(QVariantMap{{QStringLiteral("x"), r.x()}, {QStringLiteral("y"), r.y()},
                                     {QStringLiteral("w"), r.width()}, {QStringLiteral("h"), r.height()}});
    out.insert(QStringLiteral("text"), s.text);
    out.insert(QStringLiteral("rects"), rects);
    out.insert(QStringLiteral("pageRects"), pageRects);
    out.insert(QStringLiteral("start"), QVariantMap{{QStringLiteral("x"), s.start.x()}, {QStringLiteral("y"), s.start.y()},
                                                    {QStringLiteral("index"), s.startIndex}});
    out.insert(QStringLiteral("end"), QVariantMap{{QStringLiteral("x"), s.end.x()}, {QStringLiteral("y"), s.end.y()},
                                                  {QStringLiteral("index"), s.endIndex}});
    return out;
}

QRectF PageViewBase::fromPage(qreal x, qreal y, qreal w, qreal h) const
{
    if (m_result && m_result->transform && m_result->image && !m_result->image->isNull()) {
        const folion::RenderResult& r = *m_result;
        const qreal ratio = r.devicePixelRatio > 0 ? r.devicePixelRatio : 1.0;
        const QRectF image = QRectF(r.transform->map(QPointF(x, y)) / ratio, r.transform->map(QPointF(x + w, y + h)) / ratio);
        return imageToItem().mapRect(image.normalized());
    }
    const QSize size = pageSize();
    const qreal f = size.width() > 0 ? width() / size.width() : 1.0;
    return QRectF(x * f, y * f, w * f, h * f);
}

QTransform PageViewBase::imageToItem() const
{
    const QImage* image = m_result ? m_result->image : nullptr;
    if (!image || image->isNull())
        return QTransform();
    const qreal ratio = m_result->devicePixelRatio > 0 ? m_result->devicePixelRatio : 1.0;
    const QSizeF imageSize = QSizeF(image->size()) / ratio;
    const QSizeF viewSize(width(), height());
    QRectF drawn(QPointF(), QSizeF(pageSize()).scaled(viewSize, Qt::KeepAspectRatio));
    drawn.moveCenter(QRectF(QPointF(), viewSize).center());
    const qreal sx = imageSize.width() > 0 ? drawn.width() / imageSize.width() : 1;
    const qreal sy = imageSize.height() > 0 ? drawn.height() / imageSize.height() : 1;
    return QTransform(sx, 0, 0, sy, drawn.left(), drawn.top());
}

} // namespace folionqml
