#pragma once

#include "RenderKey.h"

#include <folion/Page.h>
#include <folion/PageLink.h>
#include <folion/RenderResult.h>

#include <QFuture>
#include <QFutureWatcher>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QPair>
#include <QPointF>
#include <QRectF>
#include <QSharedPointer>
#include <QSize>
#include <QString>
#include <QVector>

#include <atomic>
#include <memory>

namespace folion {
class Page;
}

namespace folionqml {

class FirstPageGate;
class RenderCache;
class RenderRequest;
class RenderWatcher;

// One page of a Document for QML. Runs its render requests one at a time on the global
// thread pool, answers repeated requests from the document's render cache, and forwards
// text search and selection to the engine page.
// GUI thread (the document item's). The engine page lives on the document thread: loads
// are posted there and answer through its signals; the engine render runs on a pool
// thread; search and selection use the engine page from here, which never waits for a
// render.
class Page : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QSize defaultSize READ defaultSize NOTIFY defaultSizeChanged)
    Q_PROPERTY(int number READ number NOTIFY numberChanged)
    Q_PROPERTY(QString selectedText READ selectedText NOTIFY selectedTextChanged)
    Q_PROPERTY(bool isContentLoaded READ isContentLoaded NOTIFY loadingContentSucceed)

public:
    // Takes ownership of the engine page; the cache belongs to the document and outlives the page.
    Page(folion::Page* enginePage, RenderCache* cache, QObject* parent);
    // Returns at once: the engine page is aborted and deleted on the document thread once
    // no task uses it.
    ~Page() override;
    // Deletes the pages (all of one document), handing their engine pages over at once.
    // Also the engine pages that never had a Page (`bare`), which nothing else holds.
    static void deleteAll(const QVector<Page*>& pages, const QVector<folion::Page*>& bare = {});

    QSize defaultSize() const { return m_defaultSize; }
    int number() const { return m_number; }
    // What keeps the book's first page alone on the road (the document's; null: nothing).
    FirstPageGate* gate() const { return m_gate; }
    void setGate(FirstPageGate* gate) { m_gate = gate; }
    // The paper its images are toned for (PaperTone::Paper); set by the document.
    int paper() const { return m_paper; }
    void setPaper(int paper);
    QString selectedText() const { return m_selectedText; }
    bool isContentLoaded() const;
    // The page's links once its content is loaded (page units from its top left corner).
    QVector<folion::PageLink> links() const;

    Q_INVOKABLE void loadContent();
    // Lets the loaded content go on the document thread, unless a view wants it meanwhile.
    void unloadContent();
    // Views that want the content. When the last of them goes before the page loaded, a
    // load still waiting for the document thread is dropped and a running one stopped.
    void addViewer();
    void removeViewer();

    // A watcher for the render of this page at size × scale × ratio; it carries the cached
    // image when there is one, else the request is queued. The caller owns the watcher.
    // A thumbnail's image is kept with the thumbnails.
    RenderWatcher* requestRender(const QSize& size, float scale, float devicePixelRatio, bool thumbnail = false);
    // A view shows `bytes` of this page's image in its window now (0: none); the document's
    // render budget follows what its views show.
    void showing(const void* view, qint64 bytes);

    // Rectangles of every occurrence in `result`'s logical pixels; the caller owns the list
    // and its rectangles. An engine failure gives an empty list.
    QList<QRectF*>* searchText(const QString& text, folion::RenderResult* result);
    // The text between two points goes to selectedText; returns its rectangles as above.
    QList<QRectF*>* select(const QPointF& a, const QPointF& b, folion::RenderResult* result);
    // The engine's selection from a to b (snapped to words when words), in reading order.
    folion::Page::Selection selection(const QPointF& a, const QPointF& b, folion::RenderResult* result, bool words);
    // The characters first to last of the page's reading order.
    folion::Page::Selection selectionRange(int first, int last, folion::RenderResult* result);

    // The text of a reflowable page by counted characters (folion::Page::textRange), points
    // and rectangles in page units; nothing before the content is loaded.
    // The character nearest the point, -1 for none (no text, or the point is over a picture).
    int textIndexAt(const QPointF& pagePoint);
    // The word at the point: [first, second), empty for none.
    QPair<int, int> wordAt(const QPointF& pagePoint);
    QVector<QRectF> rangeRects(int from, int to);
    QString rangeText(int from, int to);

    // Requests queued or running (the first one runs).
    int pendingRequests() const { return m_queue.size(); }
    bool isIdle() const { return m_idle; }
    // Renders started on the pool since construction.
    int tasksStarted() const { return m_tasksStarted; }

public slots:
    void cancel(int id);

signals:
    void defaultSizeChanged();
    void paperChanged();
    void numberChanged();
    void selectedTextChanged();
    void loadingContentSucceed();
    void loadingContentFailed();
    void searchTextChanged(const QString& text);

private slots:
    void startFirst();
    void renderFinished();

private:
    struct Retired
    {
        folion::Page* enginePage;
        QFuture<QSharedPointer<folion::RenderResult>> render; // the one that may still run
    };
    // Lets go of the engine page (into retired) and of the render waiting for it.
    void retire(QVector<Retired>& retired);
    static void release(const QVector<Retired>& retired);
    void takeDefaultSize();
    void followEnginePage();

    folion::Page* m_enginePage; // owned; guarded by m_mutex while being deleted
    QMutex m_mutex;
    RenderCache* m_cache;
    FirstPageGate* m_gate = nullptr; // the document's, outlives the page
    bool m_idle = true;
    bool m_following = false; // connected to the engine page's signals
    // The running render and its future; none between renders, so an idle page costs little.
    QFutureWatcher<QSharedPointer<folion::RenderResult>>* m_watcher = nullptr;
    QList<RenderRequest*> m_queue; // owned (children); the first one is running when !m_idle
    int m_number = -1;
    int m_paper = 0;
    QSize m_defaultSize{400, 500};
    QString m_selectedText;
    int m_tasksStarted = 0;
    int m_viewers = 0;
    // Read on the document thread by the load this page posted.
    std::shared_ptr<std::atomic<bool>> m_loadWanted = std::make_shared<std::atomic<bool>>(false);
    std::shared_ptr<std::atomic<bool>> m_unloadWanted = std::make_shared<std::atomic<bool>>(false);
};

} // namespace folionqml
