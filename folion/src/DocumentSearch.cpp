/*
 * Searches a document page by page in the background, announcing the hits of each page and then
 * the total. pump() keeps a run supplied: with page workers it hands page numbers to the global
 * pool, otherwise it loads one page at a time here and searches it on m_thread. Both ways end in
 * pageDone(), reached through a queued call on this object's thread. Each answer carries the Run
 * it was made for, and one from a run that is no longer current leaves the counters alone.
 */
#include <folion/DocumentSearch.h>

#include <folion/Folion.h>
#include <folion/PageWorkers.h>

#include <QDebug>
#include <QMutex>
#include <QThreadPool>
#include <QWaitCondition>

namespace folion {

// Serves as the identity of a search as well as its cancel flag. Pending answers hold it by
// shared_ptr, so a new run can not get the same address and comparing pointers is enough.
struct DocumentSearch::Run
{
    QAtomicInt cancelled;
};

// Counts the tasks the destructor has to wait for. It is shared because a task still has to
// release the mutex after its last decrement has let the destructor go on.
struct DocumentSearch::Tasks
{
    QMutex mutex;
    QWaitCondition done;
    int running = 0; // guarded by mutex
};

DocumentSearch::DocumentSearch(Folion* document, QObject* parent)
    : QObject(parent)
    , m_document(document)
    , m_maxInFlight(qMax(2, 2 * QThreadPool::globalInstance()->maxThreadCount()))
    , m_tasks(std::make_shared<Tasks>())
{
    qRegisterMetaType<QVector<QVector<QRectF>>>();
    m_thread.setMaxThreadCount(1);
    if (document)
        connect(document, &Folion::stateChanged, this, &DocumentSearch::cancel);
}

DocumentSearch::~DocumentSearch()
{
    // Cancelling first lets tasks that have not begun skip their search. The wait is needed
    // because tasks use this object and, without workers, a raw page pointer.
    cancel();
    {
        QMutexLocker lock(&m_tasks->mutex);
        while (m_tasks->running > 0)
            m_tasks->done.wait(&m_tasks->mutex);
    }
    // Their answers were posted to this object and die with it.
    for (const QPointer<Page>& page : qAsConst(m_pages))
        delete page.data();
}

void DocumentSearch::start(const QString& text, Page::SearchMode mode)
{
    cancel();
    m_run = std::make_shared<Run>();
    m_text = text;
    m_mode = mode;
    m_next = 0;
    m_searched = 0;
    m_hits = 0;
    m_pageCount = m_document && !text.isEmpty() ? m_document->pageCount() : 0;
    m_workers = m_document ? m_document->workers() : nullptr;
    // Empty text or a document without pages still ends in finished(0), but from the event loop
    // and not inside start(). The comparison of runs drops it if the search was cancelled or
    // restarted meanwhile.
    if (m_pageCount <= 0) {
        m_pageCount = 0;
        const std::shared_ptr<Run> run = m_run;
        QMetaObject::invokeMethod(this, [this, run] {
            if (run != m_run)
                return;
            m_run.reset();
            emit finished(0);
        }, Qt::QueuedConnection);
        return;
    }
    pump();
}

// Ends the run without emitting finished(). A task already searching goes on to its end, and its
// late answer no longer matches m_run; that is why m_inFlight can return to 0 at once.
void DocumentSearch::cancel()
{
    if (!m_run)
        return;
    m_run->cancelled.storeRelease(1);
    m_run.reset();
    if (m_loading) {
        // Ends its load run; a page already on the pool goes when its answer comes back.
        m_pages.removeAll(m_loading);
        delete m_loading;
        m_loading = nullptr;
    }
    m_inFlight = 0;
}

bool DocumentSearch::isRunning() const
{
    return m_run != nullptr;
}

QString DocumentSearch::text() const
{
    return m_text;
}

int DocumentSearch::searchedPages() const
{
    return m_searched;
}

int DocumentSearch::hitCount() const
{
    return m_hits;
}

void DocumentSearch::setPagesInFlight(int pages)
{
    // Matters only without page workers, whose number is the limit otherwise. A limit of 0 would
    // keep pump() from ever loading a page.
    m_maxInFlight = qMax(1, pages);
}

void DocumentSearch::pump()
{
    if (m_workers) {
        // As many pages as workers: a render waits for one page's search at most.
        while (m_run && m_inFlight < m_workers->count() && m_next < m_pageCount)
            searchNext();
        return;
    }
    // Loaded pages that wait for the search thread count as in flight too, which bounds how many
    // pages are held when loading is faster than searching.
    while (m_run && !m_loading && m_inFlight < m_maxInFlight && m_next < m_pageCount)
        loadNext();
}

void DocumentSearch::searchNext()
{
    const int n = m_next++;
    ++m_inFlight;
    {
        QMutexLocker lock(&m_tasks->mutex);
        // Counted before the task is handed over, so the destructor can not see 0 while a task is
        // on its way.
        ++m_tasks->running;
    }
    const std::shared_ptr<Run> run = m_run;
    const std::shared_ptr<Tasks> tasks = m_tasks;
    const std::shared_ptr<PageWorkers> workers = m_workers;
    const QString text = m_text;
    const Page::SearchMode mode = m_mode;
    // Pool thread: the worker reads and searches the page on its own context.
    QThreadPool::globalInstance()->start([this, run, tasks, workers, n, text, mode] {
        QVector<QVector<QRectF>> hits;
        if (!run->cancelled.loadAcquire()) {
            bool ok = false;
            hits = workers->searchHits(n, text, mode, &ok);
            if (!ok)
                qCritical().noquote() << "search: page" << n << "could not be read (7638203)";
        }
        QMetaObject::invokeMethod(this, [this, run, n, hits] { pageDone(run, nullptr, n, hits); },
                                  Qt::QueuedConnection);
        QMutexLocker lock(&tasks->mutex);
        if (--tasks->running == 0)
            tasks->done.wakeAll();
    });
}

void DocumentSearch::loadNext()
{
    const int n = m_next++;
    ++m_inFlight;
    const std::shared_ptr<Run> run = m_run;
    common::Error error;
    Page* page = m_document ? m_document->createPage(error, n) : nullptr;
    if (!page) {
        qCritical().noquote() << "search: no page" << n << "(7638198)" << error.message();
        // A page that fails still gets an answer, with no hits, because finished() waits until
        // m_searched reaches m_pageCount. The call is queued so that pageDone() does not emit and
        // pump again from inside pump()'s loop.
        QMetaObject::invokeMethod(this, [this, run, n] { pageDone(run, nullptr, n, {}); }, Qt::QueuedConnection);
        return;
    }
    m_pages.append(page);
    m_loading = page;
    connect(page, &Page::pageLoaded, this, [this, page] {
        if (page == m_loading)
            pageLoaded(page);
    });
    connect(page, &Page::loadingPageFailed, this, [this, page, n, run](const common::Error& failure) {
        if (page != m_loading)
            return;
        qCritical().noquote() << "search: page" << n << "did not load (7638199)" << failure.message();
        m_loading = nullptr;
        // pageDone() deletes the page, which must not happen while that page is still emitting
        // this signal.
        QMetaObject::invokeMethod(this, [this, run, page, n] { pageDone(run, page, n, {}); }, Qt::QueuedConnection);
    });
    page->loadPage();
}

void DocumentSearch::pageLoaded(Page* page)
{
    m_loading = nullptr;
    {
        QMutexLocker lock(&m_tasks->mutex);
        ++m_tasks->running;
    }
    const std::shared_ptr<Run> run = m_run;
    const std::shared_ptr<Tasks> tasks = m_tasks;
    const QString text = m_text;
    const Page::SearchMode mode = m_mode;
    const int n = page->number();
    // Search thread: the page's text operations take its data lock and a context of the pool.
    m_thread.start([this, run, tasks, page, n, text, mode] {
        QVector<QVector<QRectF>> hits;
        if (!run->cancelled.loadAcquire())
            hits = page->searchHits(text, nullptr, mode);
        // Posted while the destructor still waits for this task, so this object is alive.
        QMetaObject::invokeMethod(this, [this, run, page, n, hits] { pageDone(run, page, n, hits); },
                                  Qt::QueuedConnection);
        QMutexLocker lock(&tasks->mutex);
        if (--tasks->running == 0)
            tasks->done.wakeAll();
    });
    // With m_loading free again, the next page can load while this one is searched.
    pump();
}

void DocumentSearch::pageDone(const std::shared_ptr<Run>& run, Page* page, int number,
                              const QVector<QVector<QRectF>>& hits)
{
    // Comes before the comparison of runs, so that a page left over from a cancelled run is
    // deleted as well.
    if (page) {
        m_pages.removeAll(page);
        delete page;
    }
    if (run != m_run)
        return;
    --m_inFlight;
    ++m_searched;
    // Counts the outer entries: a hit made of two rectangles adds 1.
    m_hits += hits.size();
    // A receiver may start again, cancel or delete this search.
    QPointer<DocumentSearch> self(this);
    emit pageSearched(number, hits);
    if (!self || run != m_run)
        return;
    if (m_searched == m_pageCount) {
        // Cleared before the signal, so a receiver finds isRunning() false and a search it starts
        // there is not wiped by a later reset.
        m_run.reset();
        emit finished(m_hits);
        return;
    }
    pump();
}

} // namespace folion
