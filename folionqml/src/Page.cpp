/*
 * Connects a page shown in QML with an engine page that lives on another thread. A render request
 * is answered from the cache or joins a queue, whose first entry runs on the thread pool;
 * renderFinished() stores the image, reports to the request and starts the next one. Loading and
 * unloading are posted to the engine page's thread with a shared flag that can still call them
 * off, and the count of viewers decides when that happens. At the end of its life the page gives
 * the engine page away together with the render that may still use it, so the GUI thread does not
 * wait.
 */
#include "Page.h"

#include "PaperTone.h"
#include "RenderCache.h"
#include "RenderRequest.h"
#include "RenderWatcher.h"

#include <common/Error.h>
#include <folion/Page.h>

#include <QDebug>
#include <QMutexLocker>
#include <QThreadPool>
#include <QtConcurrent>

namespace folionqml {

namespace {
using Result = QSharedPointer<folion::RenderResult>;

// Runs on a pool thread. A failed render is an empty result: it never reaches the cache.
Result renderOnPool(folion::Page* page, QSize size, float scale, float devicePixelRatio, int paper)
{
    common::Error error;
    Result result = page->render(size, scale, devicePixelRatio, folion::Page::Raster, &error);
    if (error.isError()) {
        qCritical().noquote() << QStringLiteral("can not render page (7719310): %1").arg(error.message());
        return Result();
    }
    // Toned here, before the result is shared with the cache or a view. The paper is part of the
    // render key, so images for different papers are kept apart.
    if (result && paper != PaperTone::Normal)
        PaperTone::apply(result->image, paper);
    return result;
}

bool hasImage(const Result& result)
{
    return result && result->image && !result->image->isNull();
}
} // namespace

Page::Page(folion::Page* enginePage, RenderCache* cache, QObject* parent)
    : QObject(parent)
    , m_enginePage(enginePage)
    , m_cache(cache)
{
    // Without an engine page the number stays -1 and the default size 400 × 500; the other methods
    // then do nothing or return empty values.
    if (m_enginePage) {
        m_number = m_enginePage->number();
        takeDefaultSize();
    }
    emit numberChanged();
}

Page::~Page()
{
    if (m_cache)
        m_cache->busy(this);
    // After deleteAll() the engine page is already gone from here, so the list stays empty and
    // release() returns at once.
    QVector<Retired> retired;
    retire(retired);
    release(retired);
}

void Page::deleteAll(const QVector<Page*>& pages, const QVector<folion::Page*>& bare)
{
    // One call to the document thread for all of them: a new layout replaces every page of
    // the book at once.
    QVector<Retired> retired;
    retired.reserve(pages.size() + bare.size());
    for (Page* page : pages) {
        // Retiring first takes the engine page out, so the destructor that follows has nothing to
        // hand over and posts no call of its own.
        page->retire(retired);
        delete page;
    }
    for (folion::Page* enginePage : bare)
        retired.append(Retired{enginePage, QFuture<QSharedPointer<folion::RenderResult>>()});
    release(retired);
}

void Page::retire(QVector<Retired>& retired)
{
    QFuture<Result> future;
    if (m_watcher) {
        // A task still waiting in the pool will not run.
        future = m_watcher->future();
        // Disconnected before the cancel, so that renderFinished() is not called on a page being
        // torn down.
        m_watcher->disconnect(this);
        delete m_watcher;
        m_watcher = nullptr;
        future.cancel();
    }
    QMutexLocker lock(&m_mutex);
    if (!m_enginePage)
        return;
    // The abort ends a running render or load at the engine's next check.
    m_enginePage->abortWork();
    // The future goes along because the pool task holds a bare pointer to the engine page, and
    // cancelling does not end a task that already runs.
    retired.append({m_enginePage, future});
    m_enginePage = nullptr;
}

void Page::release(const QVector<Retired>& retired)
{
    // The engine pages live on the document thread and go there, once a render that runs
    // has stopped: nothing here waits for the engine.
    if (retired.isEmpty())
        return;
    // The first engine page stands for the thread they share, so a list must not mix pages of
    // different threads. It is still alive when the call arrives, as its own deletion is requested
    // inside. The wait blocks that thread, not the GUI, and must come before deleteLater().
    QMetaObject::invokeMethod(retired.first().enginePage, [retired = retired]() mutable {
        for (Retired& page : retired) {
            page.render.waitForFinished();
            page.enginePage->deleteLater();
        }
    }, Qt::QueuedConnection);
}

bool Page::isContentLoaded() const
{
    return m_enginePage && m_enginePage->isLoaded();
}

QVector<folion::PageLink> Page::links() const
{
    return m_enginePage ? m_enginePage->links() : QVector<folion::PageLink>();
}

void Page::loadContent()
{
    if (!m_enginePage)
        return;
    // Connected before the load is posted, or its answer could be missed.
    followEnginePage();
    // On the document thread; the result comes back through the engine page's signals.
    m_loadWanted->store(true);
    // The lambda holds its own reference to the flag and does not touch this object, which may be
    // deleted before it runs.
    QMetaObject::invokeMethod(m_enginePage, [page = m_enginePage, wanted = m_loadWanted] {
        if (wanted->load())
            page->loadPage();
    }, Qt::QueuedConnection);
}

void Page::addViewer()
{
    ++m_viewers;
    // Calls off an unload that is posted but has not run. Counting a viewer loads nothing; that
    // takes loadContent().
    m_unloadWanted->store(false);
    if (m_cache)
        m_cache->busy(this);
}

void Page::removeViewer()
{
    // Only the step from 1 to 0 acts, and a surplus call cannot take the count below 0.
    if (m_viewers > 0 && --m_viewers == 0 && m_enginePage) {
        if (!isContentLoaded()) {
            // Nobody waits for it any more: a queued load is dropped, a running one stopped.
            m_loadWanted->store(false);
            m_enginePage->cancelLoad();
        } else if (m_cache) {
            m_cache->idle(this);
        }
    }
}

void Page::unloadContent()
{
    if (!m_enginePage || m_viewers > 0)
        return;
    // Views may come back before the posted call runs, so the flag is read again there;
    // addViewer() clears it.
    m_unloadWanted->store(true);
    QMetaObject::invokeMethod(m_enginePage, [page = m_enginePage, wanted = m_unloadWanted] {
        if (wanted->load())
            page->unloadPage();
    }, Qt::QueuedConnection);
}

void Page::followEnginePage()
{
    // Only pages that are used pay for the connections: a book has thousands that never are.
    if (m_following)
        return;
    m_following = true;
    connect(m_enginePage, &folion::Page::pageLoaded, this, [this] {
        // The size is taken over first, so that handlers of the success signal already see the
        // real one.
        takeDefaultSize();
        emit loadingContentSucceed();
    });
    connect(m_enginePage, &folion::Page::loadingPageFailed, this, [this](const common::Error& error) {
        if (error.code() == folion::Page::LoadCancelled) {
            // Stopped when its last viewer went; one that came since asks again.
            if (m_viewers > 0)
                loadContent();
            return;
        }
        qCritical().noquote() << QStringLiteral("can not load page %1 (7719300): %2").arg(m_number).arg(error.message());
        emit loadingContentFailed();
    });
}

void Page::takeDefaultSize()
{
    // Needs the engine page. That holds for the queued pageLoaded too, since retire() clears the
    // pointer only just before this object is deleted. An empty size is ignored and the previous
    // one kept.
    const QSize size = m_enginePage->defaultSize();
    if (size.isValid() && !size.isEmpty() && size != m_defaultSize) {
        m_defaultSize = size;
        emit defaultSizeChanged();
    }
}

void Page::setPaper(int paper)
{
    if (paper == m_paper)
        return;
    // Requests already queued keep the paper in their key; only later ones use the new value.
    m_paper = paper;
    emit paperChanged();
}

RenderWatcher* Page::requestRender(const QSize& size, float scale, float devicePixelRatio, bool thumbnail)
{
    if (!m_enginePage || !m_cache)
        return nullptr;
    RenderKey key;
    key.devicePixelRatio = devicePixelRatio;
    key.scale = scale;
    key.size = size;
    key.pageNumber = m_number;
    key.paper = m_paper;
    key.thumbnail = thumbnail;
    m_cache->reserve(m_enginePage->workerBytes());
    auto* request = new RenderRequest(key, this);
    const Result cached = m_cache->find(key, thumbnail ? RenderCache::Thumbnails : RenderCache::Pages);
    auto* watcher = new RenderWatcher(request, cached);
    // On a hit nothing is queued: the request goes and the watcher answers from the cached result.
    if (cached) {
        delete request;
        return watcher;
    }
    // Queued, because cancel() may delete the request and should not do so while the watcher is
    // still emitting. It passes an id, which simply matches nothing if the request has ended by
    // then.
    connect(watcher, &RenderWatcher::tryToCancel, this, &Page::cancel, Qt::QueuedConnection);
    m_queue.append(request);
    // With more than one entry a render is running or renderFinished() is about to start the next,
    // so only a lone request is started here.
    if (m_queue.size() == 1)
        startFirst();
    return watcher;
}

void Page::showing(const void* view, qint64 bytes)
{
    if (m_cache)
        m_cache->show(view, bytes);
}

void Page::startFirst()
{
    if (m_queue.isEmpty() || !m_idle || !m_enginePage)
        return;
    RenderRequest* request = m_queue.first();
    const RenderKey key = request->key();
    m_idle = false;
    ++m_tasksStarted;
    m_watcher = new QFutureWatcher<Result>(this);
    // Connected before setFuture(), so that a task that ends quickly is not missed.
    connect(m_watcher, &QFutureWatcher<Result>::finished, this, &Page::renderFinished);
    m_watcher->setFuture(QtConcurrent::run(QThreadPool::globalInstance(), renderOnPool, m_enginePage, key.size,
                                           key.scale, key.devicePixelRatio, key.paper));
    emit request->started();
}

void Page::renderFinished()
{
    m_idle = true;
    auto* watcher = m_watcher;
    m_watcher = nullptr;
    const QFuture<Result> future = watcher ? watcher->future() : QFuture<Result>();
    // This slot runs from the watcher's own signal, so it must not be deleted directly. The copied
    // future keeps the result available.
    if (watcher)
        watcher->deleteLater();
    if (m_queue.isEmpty())
        return;
    // Off the queue before the signals, so a handler that calls cancel() with this id finds
    // nothing and the request lives until the delete below.
    RenderRequest* request = m_queue.takeFirst();
    // A cancelled task has no result; an empty or failed one ends as cancelled too.
    const Result result = !watcher || future.isCanceled() ? Result() : future.result();
    if (hasImage(result)) {
        // Stored before finished() is emitted, so a handler that asks for the same key finds it.
        // The cache is not null here, as requestRender() queues nothing without one.
        m_cache->insert(request->key(), result, request->key().thumbnail ? RenderCache::Thumbnails : RenderCache::Pages);
        emit request->finished(*result);
    } else {
        emit request->cancelled();
    }
    delete request;
    // A handler may have started a new render already; m_idle is false then and this call does
    // nothing.
    startFirst();
}

void Page::cancel(int id)
{
    for (int i = 0; i < m_queue.size(); ++i) {
        RenderRequest* request = m_queue.at(i);
        if (request->id() != id)
            continue;
        // A waiting request can go at once. The running one keeps its place at the front:
        // cancelling does not stop the engine, but renderFinished() then drops the image and
        // reports the request as cancelled.
        if (i > 0 || m_idle) {
            m_queue.removeAt(i);
            emit request->cancelled();
            delete request;
        } else if (m_watcher) {
            m_watcher->future().cancel();
        }
        return;
    }
}

QList<QRectF*>* Page::searchText(const QString& text, folion::RenderResult* result)
{
    if (!m_enginePage || text.isEmpty() || !m_enginePage->isLoaded())
        return new QList<QRectF*>;
    try {
        QList<QRectF*>* rects = m_enginePage->searchText(text, result);
        // The caller gets a list to delete in each case, also for a null from the engine or a
        // caught error.
        return rects ? rects : new QList<QRectF*>;
    } catch (const common::Error& error) {
        qCritical().noquote() << QStringLiteral("can not search page (7719320): %1").arg(error.message());
    }
    return new QList<QRectF*>;
}

int Page::textIndexAt(const QPointF& pagePoint)
{
    if (!m_enginePage || !m_enginePage->isLoaded())
        return -1;
    return m_enginePage->textIndexAt(pagePoint, nullptr);
}

QPair<int, int> Page::wordAt(const QPointF& pagePoint)
{
    if (!m_enginePage || !m_enginePage->isLoaded())
        return {0, 0};
    // The same point as both ends, snapped to words, gives the word around it. The null result
    // means page units instead of an image's pixels.
    const folion::Page::TextRange word =
        m_enginePage->textRange(pagePoint, pagePoint, nullptr, folion::Page::Words);
    return {word.from, word.to};
}

QVector<QRectF> Page::rangeRects(int from, int to)
{
    if (!m_enginePage || !m_enginePage->isLoaded())
        return QVector<QRectF>();
    return m_enginePage->rangeRects(from, to, nullptr);
}

QString Page::rangeText(int from, int to)
{
    if (!m_enginePage || !m_enginePage->isLoaded())
        return QString();
    return m_enginePage->rangeText(from, to);
}

QList<QRectF*>* Page::select(const QPointF& a, const QPointF& b, folion::RenderResult* result)
{
    // A page that is not loaded gives an empty selection, which also clears the selected text.
    const folion::Page::Selection s = selection(a, b, result, false);
    if (s.text != m_selectedText) {
        m_selectedText = s.text;
        emit selectedTextChanged();
    }
    auto* rects = new QList<QRectF*>;
    for (const QRectF& r : s.rects)
        rects->append(new QRectF(r));
    return rects;
}

folion::Page::Selection Page::selection(const QPointF& a, const QPointF& b, folion::RenderResult* result, bool words)
{
    if (!m_enginePage || !m_enginePage->isLoaded())
        return folion::Page::Selection();
    return m_enginePage->select(a, b, result, words ? folion::Page::SelectWords : folion::Page::SelectChars);
}

folion::Page::Selection Page::selectionRange(int first, int last, folion::RenderResult* result)
{
    if (!m_enginePage || !m_enginePage->isLoaded())
        return folion::Page::Selection();
    return m_enginePage->selectRange(first, last, result);
}

} // namespace folionqml
