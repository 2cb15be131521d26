#pragma once

#include "Page.h"

#include <folion/RenderResult.h>

#include <QColor>
#include <QPointer>
#include <QQuickItem>
#include <QSharedPointer>
#include <QSize>
#include <QTransform>
#include <QVariantMap>

namespace folionqml {

class RenderWatcher;

// Shows one page: asks the page object for an image of its size, keeps the last one and
// hands it to the scene graph. Rendering happens on the thread pool; this item only
// requests, receives (queued) and swaps textures.
// GUI thread, except updatePaintNode (scene-graph thread, GUI thread blocked).
class PageViewBase : public QQuickItem
{
    Q_OBJECT
    Q_PROPERTY(folionqml::Page* page READ page WRITE setPage NOTIFY pageChanged)
    Q_PROPERTY(double renderScale READ renderScale WRITE setRenderScale NOTIFY renderScaleChanged)
    Q_PROPERTY(LoadState loadState READ loadState NOTIFY loadStateChanged)
    Q_PROPERTY(QColor emptyColor READ emptyColor WRITE setEmptyColor NOTIFY emptyColorChanged)
    Q_PROPERTY(bool reflowable READ reflowable WRITE setReflowable NOTIFY reflowableChanged)

public:
    enum LoadState { NotLoaded = 1, Loading = 2, Loaded = 3 };
    Q_ENUM(LoadState)

    explicit PageViewBase(QQuickItem* parent = nullptr);
    ~PageViewBase() override;

    Page* page() const { return m_page; }
    virtual void setPage(Page* page);
    double renderScale() const { return m_renderScale; }
    virtual void setRenderScale(double scale);
    LoadState loadState() const { return m_loadState; }
    QColor emptyColor() const { return m_emptyColor; }
    void setEmptyColor(const QColor& color);
    bool reflowable() const { return m_reflowable; }
    void setReflowable(bool reflowable);

    // The link under a point of this item: { uri, external }, or an empty map.
    Q_INVOKABLE QVariantMap linkAt(qreal x, qreal y) const;
    // The text from (ax, ay) to (bx, by) of this item, snapped to characters (or to the
    // words there): { text (as a person reads it), rects (this item's coordinates),
    // pageRects (page units), start, end (snapped, page units: {x, y, index}, index the
    // character's place in the page's reading order) }; text "" when the
    // points cover no text (an image, a page without text, a page not loaded yet).
    Q_INVOKABLE QVariantMap selectText(qreal ax, qreal ay, qreal bx, qreal by, bool words = false) const;
    // The same for the characters first to last of the page's reading order (the indices
    // selectText gives).
    Q_INVOKABLE QVariantMap selectRange(int first, int last) const;
    // Page units to this item's coordinates (of its last image; before one, by its width).
    Q_INVOKABLE QRectF fromPage(qreal x, qreal y, qreal w, qreal h) const;

    // A selection as selectText and selectRange give it.
    QVariantMap selectionMap(const folion::Page::Selection& s) const;
    bool isThumbnailView() const { return isThumbnail(); }
    // The book's first page is on screen: a view that waited for it loads and renders now.
    void gateOpened();

    // The last finished render, or null.
    folion::RenderResult* currentResult() const { return m_result.data(); }
    // From the logical pixels of the last image to this item, as it draws the image: the page
    // fitted and centred, the image stretched over it (a render at a new size may be on its
    // way). Identity without an image.
    QTransform imageToItem() const;

public slots:
    virtual void renderDone(const folion::RenderResult& result);
    virtual void renderPage(double devicePixelRatio);
    void loadingContentSucceed();
    void loadingContentFailed();

private slots:
    // The current request ended without an image.
    void renderFailed();

signals:
    void pageChanged();
    void renderScaleChanged();
    void loadStateChanged();
    void emptyColorChanged();
    void reflowableChanged();
    void pageLoaded();
    void pageLoadingFailed();
    void pageRendered();

protected:
    // Thumbnails keep their images apart from the pages' and count for no screen.
    virtual bool isThumbnail() const { return false; }
    // The page's default size when valid, else 400 × 500.
    QSize pageSize() const;
    void setLoadState(LoadState state);
    QSGNode* updatePaintNode(QSGNode* oldNode, UpdatePaintNodeData* data) override;
    void geometryChanged(const QRectF& newGeometry, const QRectF& oldGeometry) override;
    void itemChange(ItemChange change, const ItemChangeData& value) override;

private:
    void applyImplicitSize();
    // Renders now when it can, else from the next frame.
    void renderSoon();
    // Loads the page content, counting this view among its viewers.
    void loadContent();
    // True when the book's first page is not on screen yet and this view is not one of it:
    // it then waits at the gate, which calls gateOpened().
    bool waitsAtGate();
    // Tells the gate that this view showed its image (or could not).
    void reportToGate();
    // The frame that carries this view's image while the gate waits for it was swapped.
    void imageSwapped();
    void stopViewing();
    void onPageDestroyed();
    // Tells the page what of its image this view shows in its window (bytes, 0: none).
    void reportShown(qint64 bytes);

    QPointer<Page> m_page;
    bool m_viewing = false; // counted among the page's viewers
    double m_renderScale = 1.0;
    LoadState m_loadState = NotLoaded; // written on the GUI thread and, blocked, from updatePaintNode
    QColor m_emptyColor{QStringLiteral("#fff")};
    bool m_reflowable = false;
    QSharedPointer<folion::RenderResult> m_result;
    RenderWatcher* m_watcher = nullptr; // owned
    QMetaObject::Connection m_pageDestroyed;
    // To the window's next swap, made in updatePaintNode while the gate waits for this image.
    QMetaObject::Connection m_swapWatch;
    const QSize m_fallbackSize{400, 500};
    static constexpr double MinRenderScale = 0.01;
    bool m_geometryDirty = true;
    bool m_imageDirty = true;
    bool m_renderNeeded = false;
    qint64 m_shownBytes = 0; // last told to the page
};

} // namespace folionqml
