#pragma once

#include <folion/FolionExport.h>
#include <folion/Page.h>

#include <QObject>
#include <QPointer>
#include <QThreadPool>
#include <QRectF>
#include <QString>
#include <QVector>

#include <memory>

namespace folion {

class Folion;
class PageWorkers;

// Searches every page of a document without holding up its thread. A book with workers
// (PageWorkers) is searched on them, page after page on Qt's global thread pool, each
// worker reading the page itself. Otherwise pages are interpreted one per event-loop turn
// on the document's thread (as page loads always are) and searched on one thread of the
// search's own: threads on one engine context family only slow each other down.
// Results come per page as they are ready, not in page order.
// Every function and signal runs on the document's thread. Delete the search before the
// document it searches; a change of the document's state ends a search without signals.
class FOLION_EXPORT DocumentSearch : public QObject
{
    Q_OBJECT

public:
    explicit DocumentSearch(Folion* document, QObject* parent = nullptr);
    // Waits for the page searches already running on the pool (one page each at most).
    ~DocumentSearch() override;

    // Starts over with text: a running search ends without further signals. finished
    // comes from the event loop, also for an empty text or a document without pages.
    void start(const QString& text, Page::SearchMode mode = Page::Folded);
    void cancel();

    bool isRunning() const;
    QString text() const;
    int searchedPages() const;
    int hitCount() const;
    // At most this many pages are interpreted and waiting for, or in, a search.
    void setPagesInFlight(int pages);

signals:
    // Once per page, hits in page units and in the order of Page::searchHits; a page that
    // cannot be loaded counts as searched, without hits.
    void pageSearched(int page, const QVector<QVector<QRectF>>& hits);
    void finished(int hitCount);

private:
    struct Run;
    struct Tasks;

    void pump();
    void searchNext();
    void loadNext();
    void pageLoaded(Page* page);
    void pageDone(const std::shared_ptr<Run>& run, Page* page, int number, const QVector<QVector<QRectF>>& hits);

    QPointer<Folion> m_document;
    std::shared_ptr<Run> m_run;      // the search under way; null when idle
    QVector<QPointer<Page>> m_pages; // pages made here and not yet deleted
    Page* m_loading = nullptr;       // the one page being interpreted
    QString m_text;
    Page::SearchMode m_mode = Page::Folded;
    int m_next = 0;                  // next page number to load
    int m_pageCount = 0;
    int m_inFlight = 0;              // loading, waiting for or in a pool task
    int m_maxInFlight;
    int m_searched = 0;
    int m_hits = 0;
    std::shared_ptr<Tasks> m_tasks;  // count of pool tasks, shared with them
    std::shared_ptr<PageWorkers> m_workers; // of the running search; null: pages interpreted here
    QThreadPool m_thread;            // one thread, for pages interpreted here
};

} // namespace folion

Q_DECLARE_METATYPE(QVector<QVector<QRectF>>)
