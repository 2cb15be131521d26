// Page workers: how many a machine gets, which books have them, and that a page drawn or
// read on a worker is the page the document's own contexts give.
#include "EngineTest.h"

#include <folion/DocumentSearch.h>
#include <folion/PageWorkers.h>

#include <QBuffer>
#include <QImage>

using enginetest::Opened;
using folion::DocumentSearch;
using folion::Folion;
using folion::Page;
using folion::PageWorkers;

namespace {

// A fixture opened from its file with `workers` workers (0: none), and its pages loaded.
struct Book
{
    // Any failure returns early and leaves pages short instead of reporting an error, so a test
    // must check ok() before it uses the book.
    Book(const QString& name, int workers)
    {
        // The worker count is set before the fixture is opened, the same order whichBooks() uses
        // with loadDoc().
        doc.setWorkerCount(workers);
        Opened opened;
        file = enginetest::openFixture(doc, name, &opened);
        if (!opened.loaded)
            return;
        for (int n = 0; n < doc.pageCount(); ++n) {
            common::Error error;
            std::unique_ptr<Page> page(doc.createPage(error, n));
            if (!page || !enginetest::loadPage(page.get()))
                return;
            pages.push_back(std::move(page));
        }
    }
    // A load that stopped part way leaves fewer pages than pageCount(), and one that never opened
    // leaves none. The empty check also rejects a document with zero pages, where the counts alone
    // would agree.
    bool ok() const { return !pages.empty() && int(pages.size()) == doc.pageCount(); }

    // Members are destroyed in reverse order, so the pages go first, while the document that
    // created them still exists.
    Folion doc;
    std::unique_ptr<QFile> file;
    std::vector<std::unique_ptr<Page>> pages;
};

// Renders at the given scale and converts to RGBA8888, so that two results are compared in one
// pixel format. A render without a result or an image gives a null QImage.
QImage imageOf(Page* page, float scale, Page::OutputFormat format = Page::Raster)
{
    const QSharedPointer<folion::RenderResult> result = page->render(QSize(), scale, 1, format);
    return result && result->image ? result->image->convertToFormat(QImage::Format_RGBA8888) : QImage();
}

} // namespace

// The class has no fields: each test opens its own books, so none depends on what another left
// behind.
class TestPageWorkers : public QObject
{
    Q_OBJECT

private slots:
    void countFor_data()
    {
        QTest::addColumn<int>("cores");
        QTest::addColumn<int>("workers");
        // The rows pin both edges of the rule: 3 cores still give 0 workers, 4 give 3, and 16 stop
        // at 4.
        QTest::newRow("one core: one thread is as fast") << 1 << 0;
        QTest::newRow("two cores") << 2 << 0;
        QTest::newRow("three cores: two workers only break even") << 3 << 0;
        QTest::newRow("four cores: one left over") << 4 << 3;
        QTest::newRow("many cores: at most four") << 16 << 4;
    }
    void countFor()
    {
        QFETCH(int, cores);
        QFETCH(int, workers);
        QCOMPARE(PageWorkers::countFor(cores), workers);
    }

    // A file and a complete device get workers; a reflowable book and a book asked to have
    // none do not.
    void whichBooks()
    {
        Book fromFile("latin.pdf", 2);
        QVERIFY(fromFile.ok());
        // QVERIFY leaves the test on failure, so the count below is never read through a null
        // pointer.
        QVERIFY(fromFile.doc.workers());
        QCOMPARE(fromFile.doc.workers()->count(), 2);

        Book none("latin.pdf", 0);
        QVERIFY(none.ok());
        QVERIFY(!none.doc.workers());

        Book epub("book2.epub", 2);
        QVERIFY(epub.ok());
        QVERIFY(!epub.doc.workers());

        QFile file(testsupport::fixturePath("latin.pdf"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Holds the whole file in memory. It is declared before doc and so outlives it.
        QBuffer device;
        device.setData(file.readAll());
        QVERIFY(device.open(QIODevice::ReadOnly));
        Folion doc;
        doc.setWorkerCount(3);
        common::Error error;
        doc.loadDoc(error, &device, QStringLiteral("application/pdf"), QStringLiteral("buffer"));
        QVERIFY(!error.isError());
        QVERIFY(enginetest::waitForOpen(doc).loaded);
        QVERIFY(doc.workers());
        QCOMPARE(doc.workers()->count(), 3);
        // The workers' shared bytes must be as many as the whole device holds.
        QCOMPARE(doc.workers()->sharedBytes(), device.size());
    }

    // Pixels, search hits, selections and the whole-book search agree on both roads.
    void sameAsTheDocumentsContexts()
    {
        Book family("latin.pdf", 0);
        Book workers("latin.pdf", 2);
        QVERIFY(family.ok() && workers.ok());
        for (size_t n = 0; n < family.pages.size(); ++n) {
            Page* a = family.pages[n].get();
            Page* b = workers.pages[n].get();
            QCOMPARE(b->defaultSize(), a->defaultSize());
            const QImage raster = imageOf(a, 1.5f);
            // Two null images compare equal, so without this check a render that failed on both
            // roads would pass.
            QVERIFY(!raster.isNull());
            QCOMPARE(imageOf(b, 1.5f), raster);
            // For Svg only the image sizes are compared, not the pixels.
            QCOMPARE(imageOf(b, 1.0f, Page::Svg).size(), imageOf(a, 1.0f, Page::Svg).size());
            for (const QString& word : {QStringLiteral("the"), QStringLiteral("Lumelo")})
                QCOMPARE(b->searchHits(word, nullptr), a->searchHits(word, nullptr));
            const QPointF from(60, 60), to(400, 200);
            QCOMPARE(b->extractSelection(from, to, nullptr), a->extractSelection(from, to, nullptr));
        }
        // Starts false, so the check after the call proves that the worker itself reported the
        // page as read. This asks the workers directly for page 0, without going through a Page.
        bool read = false;
        QCOMPARE(workers.doc.workers()->searchHits(0, QStringLiteral("the"), Page::Folded, &read),
                 family.pages[0]->searchHits(QStringLiteral("the"), nullptr));
        QVERIFY(read);

        for (Book* book : {&family, &workers}) {
            DocumentSearch search(&book->doc);
            // The spy is connected before start(). The first argument of the first finished signal
            // must be 3 for both books.
            QSignalSpy finished(&search, &DocumentSearch::finished);
            search.start(QStringLiteral("Lumelo"));
            QVERIFY(finished.wait(20000));
            QCOMPARE(finished.first().at(0).toInt(), 3);
        }
    }

    // A page that lets its content go keeps its size, loads again and draws the same.
    void unloadedPageLoadsAgain_data()
    {
        QTest::addColumn<int>("workers");
        QTest::newRow("document's contexts") << 0;
        QTest::newRow("workers") << 2;
    }
    void unloadedPageLoadsAgain()
    {
        QFETCH(int, workers);
        Book book("latin.pdf", workers);
        QVERIFY(book.ok());
        // Index 1 is the second page, so the fixture needs at least two.
        Page* page = book.pages[1].get();
        const QImage before = imageOf(page, 1.0f);
        const QSize size = page->defaultSize();
        page->unloadPage();
        QVERIFY(!page->isLoaded());
        // Asked while the page is still unloaded; the reload comes only afterwards.
        QCOMPARE(page->defaultSize(), size);
        QVERIFY(enginetest::loadPage(page));
        QCOMPARE(imageOf(page, 1.0f), before);
    }

    // Several threads on few workers: each render waits for a free one and all end.
    void moreThreadsThanWorkers()
    {
        Book book("latin.pdf", 1);
        QVERIFY(book.ok());
        std::vector<std::unique_ptr<QThread>> threads;
        // Atomic because four threads add to it at once.
        std::atomic<int> drawn{0};
        for (int t = 0; t < 4; ++t) {
            // Each thread draws the same Page objects in the same order, so renders of one page
            // can overlap as well as compete for the single worker.
            threads.emplace_back(QThread::create([&book, &drawn] {
                for (const auto& page : book.pages)
                    drawn += imageOf(page.get(), 0.5f).isNull() ? 0 : 1;
            }));
            threads.back()->start();
        }
        // Every thread must end within its 60 second wait before the total is read; a render that
        // never got the worker would fail here.
        for (const auto& thread : threads)
            QVERIFY(thread->wait(60000));
        // Each of the 4 threads counts every page it drew, so a book of 3 pages would give 12. One
        // null image makes the total fall short.
        QCOMPARE(drawn.load(), 4 * int(book.pages.size()));
    }
};

QTEST_GUILESS_MAIN(TestPageWorkers)
#include "tst_pageworkers.moc"
