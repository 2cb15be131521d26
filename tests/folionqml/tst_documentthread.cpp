#include "Document.h"
#include "Page.h"
#include "RenderWatcher.h"
#include "SearchModel.h"

#include "HeavyPdf.h"
#include "reader/BookSession.h"

#include <common/DeviceThread.h>
#include <httpserver/HttpTestServer.h>

#include <folion/Folion.h>
#include <folion/PageWorkers.h>
#include <folion/RenderResult.h>
#include <testsupport/TempFiles.h>

#include <QElapsedTimer>
#include <QFile>
#include <QSemaphore>
#include <QThreadPool>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>

using folionqml::Document;
using folionqml::Page;

namespace {

// A GUI-thread timer every 16 ms; the longest time between two of its ticks.
class GapMeter
{
public:
    GapMeter()
    {
        m_timer.setInterval(16);
        m_timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            m_longest = qMax(m_longest, m_clock.restart());
        });
        m_clock.start();
        m_timer.start();
    }
    qint64 longest() const { return qMax(m_longest, m_clock.elapsed()); }
    // From now on: what the set-up before cost does not count.
    void restart()
    {
        m_longest = 0;
        m_clock.restart();
    }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_longest = 0;
};

// The engine's work on the document thread must not hold the GUI thread for this long.
const qint64 GapBoundMs = 100;

// A book read the product's way: through a book session, whose file and engine live on the
// book's own thread.
struct Road
{
    testsupport::TempFiles files;
    BookSession session;

    // The Document shows the book at path once the session has its content.
    bool open(Document& doc, const QString& path)
    {
        session.setUrl(QUrl::fromLocalFile(path));
        doc.setSession(&session);
        session.open();
        return QTest::qWaitFor([&] { return session.hasContent() || session.state() == BookSession::Failed; }, 20000)
            && session.hasContent();
    }
    bool openBytes(Document& doc, const QByteArray& bytes) { return open(doc, files.write(QStringLiteral("book.pdf"), bytes)); }
    // The session opens a PDF as soon as it has the content: dropped here, so that load()
    // does the whole open, with page loads interpreted on the document thread (no workers).
    static void interpretPages(Document& doc)
    {
        folion::Folion* engine = doc.engine();
        QMetaObject::invokeMethod(engine, [engine] {
            engine->unloadDoc();
            engine->setWorkerCount(0);
        }, Qt::BlockingQueuedConnection);
    }
};

// The document item opens the PDF in bytes and makes its pages.
// interpreting: the book has no page workers, so its pages are interpreted on the document
// thread when they load (with workers a load only measures the page).
bool openPdf(Document& doc, Road& road, const QByteArray& bytes, bool interpreting = false)
{
    if (!road.openBytes(doc, bytes))
        return false;
    QSignalSpy pages(&doc, &Document::pagesChanged);
    if (interpreting)
        Road::interpretPages(doc);
    doc.load();
    return pages.wait(20000);
}

// The document item opens long.epub at 400 x 600 (at font size em, unless 0) and makes its pages.
bool openLongEpub(Document& doc, Road& road, double em = 0)
{
    doc.setWidth(400);
    doc.setHeight(600);
    if (em > 0)
        doc.setFontSize(em);
    if (!road.open(doc, testsupport::fixturePath("long.epub")))
        return false;
    QSignalSpy pages(&doc, &Document::pagesChanged);
    doc.load();
    return pages.wait(20000);
}

} // namespace

class tst_DocumentThread : public QObject
{
    Q_OBJECT

private slots:
    void guiStaysFree_data();
    void guiStaysFree();
    void burstOfLayouts();
    void searchDuringRender();
    void placesFromTheThread();
    void droppedLoad();
    void runningLoadStops();
    void pagesOfAClosedBook();
    void searchOfAClosedBook();
    void remoteBookOnItsThread_data();
    void remoteBookOnItsThread();
};

void tst_DocumentThread::guiStaysFree_data()
{
    QTest::addColumn<QString>("work");
    QTest::addColumn<bool>("close");
    for (const char* work : {"open", "page load", "layout"}) {
        QTest::newRow(work) << QString(work) << false;
        QTest::newRow(QByteArray(work) + " then close") << QString(work) << true;
    }
}

// Each kind of long engine work leaves the GUI thread's timer ticking; closing the
// document while it runs returns at once and the thread cleans up behind it.
void tst_DocumentThread::guiStaysFree()
{
    QFETCH(QString, work);
    QFETCH(bool, close);
    auto road = std::make_unique<Road>();
    auto doc = std::make_unique<Document>();
    doc->setWidth(400);
    doc->setHeight(600);
    doc->setFontSize(12);
    if (work == "layout")
        QVERIFY(road->open(*doc, testsupport::fixturePath("long.epub")));
    else
        QVERIFY(road->openBytes(*doc, work == "open" ? enginetest::unindexedPdf(12000) : enginetest::heavyPdf(1000000)));
    // A page load that interprets the page, as for a book without page workers.
    Road::interpretPages(*doc);

    // The longest gap is taken when the work ends, before the GUI's own part that follows
    // (for an open, the page objects of every page).
    GapMeter meter;
    qint64 longest = -1;
    const auto ended = [&] {
        if (longest < 0)
            longest = meter.longest();
    };
    QElapsedTimer clock;
    QSignalSpy pages(doc.get(), &Document::pagesChanged);
    if (work == "open") {
        connect(doc.get(), &Document::documentLoaded, this, ended);
        clock.start();
        doc->load();
    } else {
        doc->load();
        QVERIFY(pages.wait(20000));
        if (work == "page load") {
            Page* page = doc->getPage(0);
            QVERIFY(page);
            connect(page, &Page::loadingContentSucceed, this, ended);
            clock.start();
            page->loadContent();
        } else {
            // The reader changing the font size a few times in a row, each once the last
            // layout ended (a burst is laid out for its last size only), long enough to be
            // seen on a fast machine.
            const QList<double> sizes = {7, 9, 11, 8, 10, 7, 9, 11, 8, 10, 7, 9, 11, 8, 10};
            auto done = std::make_shared<int>(0);
            const auto step = [item = doc.get(), sizes, done] {
                item->setFontSize(sizes.at(*done));
                item->relayout();
            };
            connect(doc.get(), &Document::laidOut, this, [&ended, done, step, n = sizes.size()] {
                if (++*done == n)
                    ended();
                else
                    step();
            });
            clock.start();
            step();
        }
    }
    meter.restart();
    if (close) {
        QTest::qWait(30);
        QElapsedTimer closing;
        closing.start();
        doc.reset();
        road->session.close();
        const qint64 closeMs = closing.elapsed();
        qDebug() << work << "closed in" << closeMs << "ms";
        QVERIFY2(closeMs < GapBoundMs, "closing waited for the engine");
        QTest::qWait(50);
    } else {
        QTRY_VERIFY_WITH_TIMEOUT(longest >= 0, 60000);
        qDebug() << work << "took" << clock.elapsed() << "ms, longest GUI gap" << longest << "ms";
        QVERIFY2(clock.elapsed() > 2 * GapBoundMs, "the work was too quick to tell");
    }
    if (close)
        longest = meter.longest();
    QVERIFY2(longest < GapBoundMs, qPrintable(QStringLiteral("the GUI thread stalled for %1 ms").arg(longest)));
}

// Font sizes asked for faster than the book is laid out: the layouts still waiting when a
// newer one comes are skipped, and the book ends at the last size.
void tst_DocumentThread::burstOfLayouts()
{
    Road road;
    Document doc;
    QVERIFY(openLongEpub(doc, road, 12));
    QSignalSpy pages(&doc, &Document::pagesChanged);
    QSignalSpy laidOut(&doc, &Document::laidOut);
    const QList<double> sizes = {7, 9, 11, 8, 10};
    for (double size : sizes) {
        doc.setFontSize(size);
        doc.relayout();
    }
    doc.reloadPages();
    QVERIFY(pages.wait(20000));
    QVERIFY2(laidOut.count() < sizes.size(), qPrintable(QString::number(laidOut.count())));
    const int afterBurst = doc.pageCount();

    // The same size once more, alone: the same pages.
    const auto layOut = [&] {
        doc.relayout();
        doc.reloadPages();
        return pages.wait(20000);
    };
    QVERIFY(layOut());
    QCOMPARE(doc.pageCount(), afterBurst);
    doc.setFontSize(12);
    QVERIFY(layOut());
    QVERIFY(doc.pageCount() != afterBurst);
}

// A search on a page answers while the same page renders for long on the pool.
void tst_DocumentThread::searchDuringRender()
{
    Road road;
    Document doc;
    QVERIFY(openPdf(doc, road, enginetest::heavyPdf(6000)));
    Page* page = doc.getPage(0);
    QSignalSpy loaded(page, &Page::loadingContentSucceed);
    page->loadContent();
    QVERIFY(loaded.wait(20000));
    std::unique_ptr<folionqml::RenderWatcher> watcher(page->requestRender(QSize(), 3, 1));
    QVERIFY(watcher);
    QVERIFY(!page->isIdle());
    QList<QRectF*>* hits = page->searchText(QStringLiteral("Lumelo"), nullptr);
    const int found = hits->size();
    qDeleteAll(*hits);
    delete hits;
    QCOMPARE(found, 1);
    QVERIFY2(!page->isIdle(), "the search waited for the render");
}

// A load queued behind other work is dropped when its last viewer goes before it started.
void tst_DocumentThread::droppedLoad()
{
    Road road;
    Document doc;
    QVERIFY(openPdf(doc, road, enginetest::heavyPdf(10, 2)));
    QCOMPARE(doc.pageCount(), 2);
    Page* dropped = doc.getPage(0);
    Page* kept = doc.getPage(1);
    // The document thread is held until both loads are queued and one viewer has gone.
    QSemaphore hold;
    QMetaObject::invokeMethod(doc.engine(), [&hold] { hold.acquire(); }, Qt::QueuedConnection);
    QSignalSpy keptLoaded(kept, &Page::loadingContentSucceed);
    QSignalSpy droppedLoaded(dropped, &Page::loadingContentSucceed);
    for (Page* page : {dropped, kept}) {
        page->addViewer();
        page->loadContent();
    }
    dropped->removeViewer();
    hold.release();
    QVERIFY(keptLoaded.wait(20000));
    QTest::qWait(50);
    QCOMPARE(droppedLoaded.count(), 0);
    QVERIFY(!dropped->isContentLoaded());
    kept->removeViewer();
    // A new viewer asks again.
    dropped->addViewer();
    dropped->loadContent();
    QVERIFY(droppedLoaded.wait(20000));
    dropped->removeViewer();
}

// A load that runs when the page's last viewer goes is stopped; a new viewer loads it.
void tst_DocumentThread::runningLoadStops()
{
    Road road;
    Document doc;
    QVERIFY(openPdf(doc, road, enginetest::heavyPdf(400000), true));
    Page* page = doc.getPage(0);
    QSignalSpy loaded(page, &Page::loadingContentSucceed);
    QSignalSpy failed(page, &Page::loadingContentFailed);
    page->addViewer();
    page->loadContent();
    QTest::qWait(30); // the load of this page takes far longer
    page->removeViewer();
    // Runs once the document thread is free again, long before the load could have ended.
    bool free = false;
    QMetaObject::invokeMethod(doc.engine(), [&free] { free = true; }, Qt::QueuedConnection);
    QTRY_VERIFY_WITH_TIMEOUT(free, 20000);
    QTest::qWait(20);
    QVERIFY2(!page->isContentLoaded(), "the load ran to its end");
    QCOMPARE(loaded.count() + failed.count(), 0);
    page->addViewer();
    page->loadContent();
    QVERIFY(loaded.wait(60000));
    page->removeViewer();
}

void tst_DocumentThread::remoteBookOnItsThread_data()
{
    QTest::addColumn<bool>("close");
    QTest::newRow("open") << false;
    QTest::newRow("close while opening") << true;
}

// A book read from a slow server through its session: its devices and the engine share one
// thread that is not the GUI's, the GUI thread's timer keeps ticking, and closing the reader
// while the book opens returns at once.
void tst_DocumentThread::remoteBookOnItsThread()
{
    QFETCH(bool, close);
    testsupport::HttpTestServer server;
    QVERIFY(server.start());
    testsupport::HttpFileOptions options;
    options.bytesPerSecond = 2000000;
    const QByteArray book = enginetest::unindexedPdf(6000);
    server.serveBytes(QStringLiteral("/book.pdf"), book, options);

    auto session = std::make_unique<BookSession>();
    auto doc = std::make_unique<Document>();
    GapMeter meter;
    session->setUrl(server.url(QStringLiteral("/book.pdf")));
    doc->setSession(session.get());
    QSignalSpy received(session.get(), &BookSession::progressChanged);
    session->open();
    QTRY_VERIFY_WITH_TIMEOUT(session->hasContent(), 20000);
    QIODevice* device = doc->source();
    QVERIFY(common::DeviceThread::of(device));
    QVERIFY(device->thread() != QThread::currentThread());
    QCOMPARE(doc->engine()->thread(), device->thread());
    QSignalSpy pages(doc.get(), &Document::pagesChanged);
    meter.restart();
    doc->load();
    if (close) {
        QTest::qWait(100);
        QVERIFY(session->receivedBytes() < book.size());
        QElapsedTimer closing;
        closing.start();
        // Either first: the session frees the road once both let go.
        session.reset();
        doc.reset();
        QVERIFY2(closing.elapsed() < GapBoundMs, "closing waited for the document thread");
        QTest::qWait(50);
    } else {
        QVERIFY(pages.wait(60000));
        QVERIFY(doc->pageCount() == 6000);
        // The downloaded figure reaches the GUI thread as the bytes come.
        QVERIFY(received.count() > 1);
        QVERIFY(session->receivedBytes() > 0);
    }
    QVERIFY2(meter.longest() < GapBoundMs, qPrintable(QStringLiteral("the GUI thread stalled for %1 ms").arg(meter.longest())));
}

// A page list still on its way to the GUI thread when the book closes and its engine (with
// the pages it made) is freed on the book's thread: the GUI thread never touches those pages.
void tst_DocumentThread::pagesOfAClosedBook()
{
    Road road;
    Document doc;
    QVERIFY(openPdf(doc, road, enginetest::heavyPdf(10, 2)));
    folion::Folion* engine = doc.engine();
    QVERIFY(engine && engine->thread() != thread());
    QSemaphore made;
    QSemaphore gone;
    // Without a context: runs on the book's thread, when the engine's destructor has freed its pages.
    connect(engine, &QObject::destroyed, [&gone] { gone.release(); });
    doc.reloadPages();
    QMetaObject::invokeMethod(engine, [&made] { made.release(); }, Qt::QueuedConnection);
    QVERIFY(made.tryAcquire(1, 20000));
    // The new list waits in this thread's queue; the book closes and its engine goes.
    road.session.close();
    QVERIFY(gone.tryAcquire(1, 20000));
    QCoreApplication::sendPostedEvents(&doc, QEvent::MetaCall);
    QCOMPARE(doc.pageCount(), 0);
}

// The book closes while a search of it runs on its page workers: the search goes on the
// book's thread before that thread ends, and with it its hold on the workers (a delete posted
// to the thread after its end would never run).
void tst_DocumentThread::searchOfAClosedBook()
{
    Road road;
    Document doc;
    folionqml::SearchModel search;
    QVERIFY(road.openBytes(doc, enginetest::heavyPdf(20, 40)));
    doc.engine()->setWorkerCount(2);
    QSignalSpy pages(&doc, &Document::pagesChanged);
    doc.load();
    QVERIFY(pages.wait(20000));
    folion::Folion* engine = doc.engine();
    QTRY_VERIFY_WITH_TIMEOUT(engine->workers() != nullptr, 20000);
    const std::weak_ptr<folion::PageWorkers> workers = engine->workers();
    QThread* bookThread = engine->thread();
    QVERIFY(bookThread != thread());
    search.setDocument(&doc);
    search.setText(QStringLiteral("Lumelo"));
    QTRY_VERIFY_WITH_TIMEOUT(search.searchedPages() > 0, 20000);
    road.session.close();
    // Nothing more runs here until the book's thread has ended.
    QVERIFY(bookThread->wait(20000));
    QThreadPool::globalInstance()->waitForDone();
    QVERIFY2(workers.expired(), "the closed book's workers are still held");
    QVERIFY(!search.isRunning());
}

// Kept places come from chapter lengths the document thread sends with each page list.
void tst_DocumentThread::placesFromTheThread()
{
    Road road;
    Document doc;
    QVERIFY(openLongEpub(doc, road));
    const QString place = doc.pagePosition(3);
    QVERIFY2(!place.isEmpty(), "no place for page 3");
    QCOMPARE(doc.resolvePagePosition(place), 3);
}

QTEST_MAIN(tst_DocumentThread)
#include "tst_documentthread.moc"
