#include "Document.h"
#include "GlDriverPin.h"
#include "HighlightGeometry.h"
#include "Page.h"
#include "PaperTone.h"
#include "PageView.h"
#include "RenderCache.h"
#include "RenderRequest.h"
#include "RenderWatcher.h"
#include "TextIndex.h"
#include "TextMark.h"
#include "ThumbnailView.h"

#include <testsupport/TempFiles.h>

#include <QFile>
#include <QPainter>
#include <QQuickWindow>
#include <QtTest>

#include <folion/Page.h>

#include <memory>

using folionqml::Document;
using folionqml::Page;
using folionqml::PageView;
using folionqml::PageViewBase;
using folionqml::RenderRequest;
using folionqml::RenderWatcher;
using folionqml::TextIndex;

namespace {
// A fixture PDF opened in a Document, with its pages created.
struct Book
{
    explicit Book(const QString& name, bool firstPageAlone = false)
        : file(testsupport::fixturePath(name))
    {
        doc = std::make_unique<Document>();
        doc->setFirstPageAlone(firstPageAlone);
        if (!file.open(QIODevice::ReadOnly))
            return;
        QSignalSpy pages(doc.get(), &Document::pagesChanged);
        doc->setMime(name.endsWith(".epub") ? "application/epub+zip" : "application/pdf");
        doc->setSource(&file);
        doc->load();
        if (doc->pageCount() == 0)
            pages.wait(20000);
    }
    bool ok() const { return doc->pageCount() > 0; }

    // Declared before doc and so destroyed after it: the Document was given a pointer to this file
    // as its source.
    QFile file;
    std::unique_ptr<Document> doc;
};

// Returns true at once for a loaded page, otherwise waits up to 20 s. A failed load shows up as a
// timeout, so callers check the result.
bool loadContent(Page* page)
{
    if (page->isContentLoaded())
        return true;
    QSignalSpy loaded(page, &Page::loadingContentSucceed);
    page->loadContent();
    return loaded.wait(20000);
}

// Finds a live request among the page's QObject children, which lets a test spy on the request
// itself and not only on a watcher. Returns null when no child has the id; the page keeps
// ownership.
RenderRequest* requestWithId(Page* page, int id)
{
    const auto requests = page->findChildren<RenderRequest*>();
    for (RenderRequest* request : requests) {
        if (request->id() == id)
            return request;
    }
    return nullptr;
}
} // namespace

class tst_PageViews : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { pinGlDriver(); }

    void init()
    {
        m_window = std::make_unique<QQuickWindow>();
        m_window->setColor(Qt::white);
        m_window->resize(800, 900);
        m_window->show();
        // Rendering to the screen and mouse events need an exposed window. Its 800 × 900 size has
        // room for a whole 612 × 792 page at scale 1.
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }
    // Views created under contentItem() are deleted here, after the test function has returned and
    // its local Book is gone. Such views therefore outlive their document.
    void cleanup() { m_window.reset(); }

    // The same key twice: the second answer comes from the cache, without a task.
    void cacheAnswersRepeats()
    {
        Book book("latin.pdf");
        QVERIFY(book.ok());
        Page* page = book.doc->getPage(0);
        QVERIFY(loadContent(page));

        // The caller owns the watcher. It is declared after book, so it is destroyed before the
        // document.
        std::unique_ptr<RenderWatcher> first(page->requestRender(QSize(612, 792), 1.0f, 1.0f));
        QVERIFY(first);
        QVERIFY(!first->cachedResult());
        QSignalSpy finished(first.get(), &RenderWatcher::finished);
        QVERIFY(finished.wait(20000));
        QCOMPARE(page->tasksStarted(), 1);
        QCOMPARE(book.doc->renderCache()->count(), 1);

        std::unique_ptr<RenderWatcher> second(page->requestRender(QSize(612, 792), 1.0f, 1.0f));
        QVERIFY(second->cachedResult());
        QVERIFY(second->cachedResult()->image);
        // 612 points × scale 1.0 × ratio 1.0 gives 612 pixels.
        QCOMPARE(second->cachedResult()->image->width(), 612);
        QCOMPARE(page->pendingRequests(), 0);
        QCOMPARE(page->tasksStarted(), 1);

        // Another ratio is another image.
        std::unique_ptr<RenderWatcher> third(page->requestRender(QSize(612, 792), 1.0f, 2.0f));
        QVERIFY(!third->cachedResult());
        // Read without returning to the event loop, so the count has to rise inside
        // requestRender() already.
        QCOMPARE(page->tasksStarted(), 2);
    }

    // Night and sepia are toned where the page is rendered, each an image of its own in the
    // cache; night keeps the hue of a red figure, which a plain negative would turn cyan.
    void paperTones()
    {
        Book book("latin.pdf");
        QVERIFY(book.ok());
        Page* page = book.doc->getPage(0);
        QVERIFY(loadContent(page));
        auto render = [page](int paper) {
            page->setPaper(paper);
            std::unique_ptr<RenderWatcher> watcher(page->requestRender(QSize(612, 792), 1.0f, 1.0f));
            if (!watcher)
                return QImage();
            if (!watcher->cachedResult()) {
                QSignalSpy finished(watcher.get(), &RenderWatcher::finished);
                if (!finished.wait(20000))
                    return QImage();
                return *finished.first().first().value<folion::RenderResult>().image;
            }
            return *watcher->cachedResult()->image;
        };
        const QImage drawn = render(folionqml::PaperTone::Normal);
        // White paper is the window behind a page drawn with transparency.
        QImage normal(drawn.size(), QImage::Format_RGB32);
        normal.fill(Qt::white);
        QPainter(&normal).drawImage(0, 0, drawn);
        const QImage night = render(folionqml::PaperTone::Night);
        const QImage sepia = render(folionqml::PaperTone::Sepia);
        QVERIFY(!normal.isNull() && !night.isNull() && !sepia.isNull());
        QCOMPARE(page->tasksStarted(), 3);
        QCOMPARE(book.doc->renderCache()->count(), 3);

        // The darkest text pixel of the body, away from the figures.
        QPoint ink;
        int darkest = 256;
        for (int y = 200; y < 500; ++y)
            for (int x = 72; x < 380; ++x)
                if (qGray(normal.pixel(x, y)) < darkest) {
                    darkest = qGray(normal.pixel(x, y));
                    ink = QPoint(x, y);
                }
        QVERIFY(darkest < 100);
        const QPoint margin(5, 5);
        QCOMPARE(QColor(normal.pixel(margin)), QColor(Qt::white));
        QVERIFY(qGray(night.pixel(ink)) > qGray(night.pixel(margin)) + 100);
        QVERIFY(qAbs(qGray(night.pixel(margin)) - qGray(folionqml::PaperTone::paperColor(folionqml::PaperTone::Night).rgb())) <= 2);

        const QPoint figure(226, 792 - 130);
        const QColor red = normal.pixelColor(figure), nightRed = night.pixelColor(figure);
        QVERIFY2(red.hsvHue() >= 0 && red.saturation() > 150, qPrintable(red.name()));
        QVERIFY2(nightRed.saturation() > 60, qPrintable(nightRed.name()));
        const int turn = qAbs(red.hsvHue() - nightRed.hsvHue()) % 360;
        QVERIFY2(qMin(turn, 360 - turn) <= 20, qPrintable(nightRed.name()));

        QCOMPARE(QColor(sepia.pixel(margin)), folionqml::PaperTone::paperColor(folionqml::PaperTone::Sepia));
        QVERIFY(qGray(sepia.pixel(ink)) < 100);
        QCOMPARE(QColor(sepia.pixel(ink)).hsvHue() / 20, folionqml::PaperTone::inkColor(folionqml::PaperTone::Sepia).hsvHue() / 20);

        // Back on white paper: from the cache, no new task.
        QCOMPARE(render(folionqml::PaperTone::Normal), drawn);
        QCOMPARE(page->tasksStarted(), 3);
    }

    // A view that goes away before its render started withdraws it.
    void goneViewCancels()
    {
        Book book("latin.pdf");
        QVERIFY(book.ok());
        Page* page = book.doc->getPage(1);
        QVERIFY(loadContent(page));

        // Views outside a window: only the calls below ask for renders. The staying view's
        // image is large, so that its render still runs when the leaving view goes (a page
        // worker draws a small one before the next statement).
        auto staying = std::make_unique<PageView>();
        staying->setPage(page);
        staying->setRenderScale(4.0);
        auto* leaving = new PageView;
        leaving->setPage(page);
        leaving->setRenderScale(0.5);
        staying->renderPage(1.0);
        leaving->renderPage(1.0);
        QCOMPARE(page->pendingRequests(), 2);

        const auto requests = page->findChildren<RenderRequest*>();
        QCOMPARE(requests.size(), 2);
        RenderRequest* queued = requests.at(0)->key().scale == 0.5f ? requests.at(0) : requests.at(1);
        QSignalSpy cancelled(queued, &RenderRequest::cancelled);
        QSignalSpy finished(queued, &RenderRequest::finished);
        // Before the wait below: the staying view may be done while it runs.
        QSignalSpy rendered(staying.get(), &PageViewBase::pageRendered);
        delete leaving;
        QTRY_COMPARE_WITH_TIMEOUT(cancelled.count(), 1, 20000);
        QCOMPARE(finished.count(), 0);

        QVERIFY(rendered.count() > 0 || rendered.wait(20000));
        QTRY_COMPARE(page->pendingRequests(), 0);
        QCOMPARE(page->tasksStarted(), 1);
    }

    // Cancelling the running request drops its result: nothing reaches the cache.
    void cancelRunning()
    {
        Book book("latin.pdf");
        QVERIFY(book.ok());
        Page* page = book.doc->getPage(2);
        QVERIFY(loadContent(page));
        std::unique_ptr<RenderWatcher> watcher(page->requestRender(QSize(612, 792), 2.0f, 1.0f));
        RenderRequest* request = requestWithId(page, watcher->id());
        QVERIFY(request);
        QSignalSpy cancelled(request, &RenderRequest::cancelled);
        page->cancel(watcher->id());
        // The signal may come during cancel() or later from the event loop. Waiting alone would
        // time out in the first case.
        QVERIFY(cancelled.count() == 1 || cancelled.wait(20000));
        // The cache is looked at only once the page is idle. Before that it could be empty just
        // because the render was still running.
        QTRY_VERIFY(page->isIdle());
        QCOMPARE(book.doc->renderCache()->count(), 0);
    }

    void renderScale_data()
    {
        QTest::addColumn<double>("scale");
        QTest::addColumn<double>("stored");
        QTest::addColumn<int>("notified");
        QTest::newRow("below the lower bound") << 0.005 << 1.0 << 0;
        QTest::newRow("rounded to one decimal") << 1.26 << 1.3 << 1;
        QTest::newRow("rounds back to the same") << 1.04 << 1.0 << 0;
        QTest::newRow("plain") << 0.5 << 0.5 << 1;
        // 400 × 500 at 12.9 is the largest image the render cache can keep.
        QTest::newRow("bounded by the cache") << 100.0 << 12.9 << 1;
    }
    void renderScale()
    {
        QFETCH(double, scale);
        QFETCH(double, stored);
        QFETCH(int, notified);
        if (scale > 12.9)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("render scale 100 clamped to 12.9.*867135"));
        PageView view;
        QSignalSpy changed(&view, &PageViewBase::renderScaleChanged);
        view.setRenderScale(scale);
        QCOMPARE(view.renderScale(), stored);
        QCOMPARE(changed.count(), notified);
        QCOMPARE(view.implicitWidth(), 400 * stored);
    }

    // A render too large for any image ends its request without one, and out of the cache.
    void oversizedRequestEnds()
    {
        Book book("latin.pdf");
        QVERIFY(book.ok());
        Page* page = book.doc->getPage(0);
        QVERIFY(loadContent(page));
        // Asks for 612 × 40 × 2 = 48960 by 792 × 40 × 2 = 63360 pixels.
        std::unique_ptr<RenderWatcher> watcher(page->requestRender(QSize(612, 792), 40.0f, 2.0f));
        QSignalSpy cancelled(watcher.get(), &RenderWatcher::cancelled);
        QSignalSpy finished(watcher.get(), &RenderWatcher::finished);
        QVERIFY(cancelled.wait(20000));
        QCOMPARE(finished.count(), 0);
        QCOMPARE(book.doc->renderCache()->count(), 0);
    }

    // A request that ends without an image puts the view in its failed state, not Loading.
    void failedRenderFailsView()
    {
        Book book("latin.pdf");
        QVERIFY(book.ok());
        Page* page = book.doc->getPage(4);
        QVERIFY(loadContent(page));
        PageView view;
        view.setPage(page);
        QSignalSpy failed(&view, &PageViewBase::pageLoadingFailed);
        view.renderPage(1.0);
        // renderPage() enters Loading before it returns; no event has been handled yet.
        QCOMPARE(view.loadState(), PageViewBase::Loading);
        const auto requests = page->findChildren<RenderRequest*>();
        QCOMPARE(requests.size(), 1);
        // The page ends a failed or empty render like this (the engine threw, say).
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("can not render page 4 \\(867137\\)"));
        // Ends the request by hand, as a failed render would. The real render started above is not
        // stopped by this and may still run.
        emit requests.first()->cancelled();
        QVERIFY(failed.wait(20000));
        QCOMPARE(view.loadState(), PageViewBase::NotLoaded);
        QTRY_VERIFY(page->isIdle());
        // By now the real render has ended too. Its late end must not move the view out of the
        // failed state.
        QCOMPARE(view.loadState(), PageViewBase::NotLoaded);

        // Retry renders again.
        QSignalSpy rendered(&view, &PageViewBase::pageRendered);
        view.renderPage(1.0);
        QVERIFY(rendered.count() > 0 || rendered.wait(20000));
        QVERIFY(view.currentResult() && view.currentResult()->image);
    }

    // A page that is not loaded loads first; the render follows and reaches the screen.
    void loadsThenRendersOnScreen()
    {
        Book book("latin.pdf");
        QVERIFY(book.ok());
        Page* page = book.doc->getPage(3);
        // The test is about the load step, so the page must start unloaded. Each test opens its
        // own Book, which keeps loads of other tests out.
        QVERIFY(!page->isContentLoaded());

        // A colour that black text on white paper does not produce, so a pixel of it in the shot
        // means a spot the page image did not cover.
        const QColor empty(1, 254, 3);
        // Inside a window the view asks for its render by itself; this test never calls
        // renderPage().
        auto* view = new PageView(m_window->contentItem());
        view->setEmptyColor(empty);
        QSignalSpy states(view, &PageViewBase::loadStateChanged);
        QSignalSpy loaded(view, &PageViewBase::pageLoaded);
        view->setPage(page);
        view->setSize(QSizeF(view->implicitWidth(), view->implicitHeight()));
        QVERIFY(loaded.count() == 1 || loaded.wait(20000));
        QVERIFY(page->isContentLoaded());
        QCOMPARE(page->defaultSize(), QSize(612, 792));
        QCOMPARE(view->implicitWidth(), 612.0);
        QTRY_COMPARE_WITH_TIMEOUT(view->loadState(), PageViewBase::Loaded, 20000);
        QVERIFY(states.count() >= 2); // Loading, then Loaded

        const QImage* image = view->currentResult()->image;
        QVERIFY(image);
        const qreal ratio = m_window->effectiveDevicePixelRatio();
        // The image is made in device pixels: at a ratio of 1.5 it is 918 wide while the view
        // stays 612.
        QCOMPARE(image->width(), qRound(612 * ratio));

        // The scene graph shows the page: no empty colour left, and ink on white.
        m_window->update();
        const QImage shot = m_window->grabWindow();
        int emptyPixels = 0;
        int dark = 0;
        // The shot is in device pixels as well, so at a ratio of 2 this area covers just the upper
        // left 306 × 396 of the view. The intersection keeps pixelColor() within the image.
        const QRect area = QRect(0, 0, 612, 792).intersected(shot.rect());
        // Steps of 2 both ways sample one pixel in four, which is enough to find gaps and text.
        for (int y = area.top(); y <= area.bottom(); y += 2) {
            for (int x = area.left(); x <= area.right(); x += 2) {
                const QColor c = shot.pixelColor(x, y);
                emptyPixels += c.rgb() == empty.rgb();
                dark += qGray(c.rgb()) < 80;
            }
        }
        QCOMPARE(emptyPixels, 0);
        QVERIFY2(dark > 100, qPrintable(QString::number(dark)));
    }

    // The page images follow the screen: three times what the views in the window show,
    // shrinking with the zoom; a view outside the window and thumbnails count for nothing,
    // thumbnails keep their images apart.
    void budgetFollowsTheScreen()
    {
        using folionqml::RenderCache;
        {
            // What the engine's workers hold comes off the ceiling.
            RenderCache alone;
            const int view = 0;
            alone.show(&view, 100 << 20);
            QCOMPARE(alone.budget(), RenderCache::MaxCost);
            alone.reserve(100 << 20);
            QCOMPARE(alone.budget(), RenderCache::MaxCost - (100 << 20));
            alone.forget(&view);
            QCOMPARE(alone.budget(), RenderCache::MinCost);
        }
        Book book("latin.pdf");
        QVERIFY(book.ok());
        RenderCache* cache = book.doc->renderCache();
        QCOMPARE(cache->budget(), RenderCache::MinCost);
        const qreal ratio = m_window->effectiveDevicePixelRatio();
        auto* view = new PageView(m_window->contentItem());
        view->setPage(book.doc->getPage(0));
        view->setRenderScale(3.0);
        view->setSize(QSizeF(view->implicitWidth(), view->implicitHeight()));
        QTRY_COMPARE_WITH_TIMEOUT(view->loadState(), PageViewBase::Loaded, 20000);
        const qint64 large = cache->shownBytes();
        QVERIFY2(large >= qint64(612 * 3 * ratio) * qint64(792 * 3 * ratio) * 4, qPrintable(QString::number(large)));
        QCOMPARE(qint64(cache->budget()), RenderCache::Screens * large);
        QCOMPARE(cache->count(), 1);

        // Zoomed out: the large image goes at once.
        view->setRenderScale(1.0);
        view->setSize(QSizeF(view->implicitWidth(), view->implicitHeight()));
        QTRY_COMPARE_WITH_TIMEOUT(view->currentResult() ? view->currentResult()->scale : 0.0f, 1.0f, 20000);
        QVERIFY(cache->shownBytes() < large / 4);
        QCOMPARE(cache->budget(), RenderCache::MinCost);
        QCOMPARE(cache->count(), 1);
        QVERIFY(cache->totalCost() <= cache->budget());

        // Out of the window, it shows nothing.
        view->setPosition(QPointF(5000, 0));
        view->setRenderScale(1.5);
        view->setSize(QSizeF(view->implicitWidth(), view->implicitHeight()));
        QTRY_COMPARE_WITH_TIMEOUT(view->currentResult() ? view->currentResult()->scale : 0.0f, 1.5f, 20000);
        QCOMPARE(cache->shownBytes(), qint64(0));
        delete view;

        auto* thumbnail = new folionqml::ThumbnailView(m_window->contentItem());
        thumbnail->setPage(book.doc->getPage(1));
        thumbnail->setRenderScale(0.2);
        thumbnail->setSize(QSizeF(thumbnail->implicitWidth(), thumbnail->implicitHeight()));
        QTRY_COMPARE_WITH_TIMEOUT(thumbnail->loadState(), PageViewBase::Loaded, 20000);
        QCOMPARE(cache->thumbnailCount(), 1);
        QCOMPARE(cache->count(), 2);
        QCOMPARE(cache->shownBytes(), qint64(0));
        delete thumbnail;
    }

    // Paging through a book leaves at most KeptPages pages loaded that no view shows.
    void farPagesLetGo()
    {
        using folionqml::RenderCache;
        Book book("large.pdf");
        QVERIFY(book.ok());
        const int count = RenderCache::KeptPages + 6;
        QVERIFY(book.doc->pageCount() >= count);
        for (int n = 0; n < count; ++n) {
            auto* view = new PageView(m_window->contentItem());
            view->setPage(book.doc->getPage(n));
            view->setRenderScale(0.3);
            view->setSize(QSizeF(view->implicitWidth(), view->implicitHeight()));
            QTRY_COMPARE_WITH_TIMEOUT(view->loadState(), PageViewBase::Loaded, 20000);
            delete view;
        }
        QTRY_VERIFY_WITH_TIMEOUT(!book.doc->getPage(5)->isContentLoaded(), 20000);
        for (int n = 0; n < count - RenderCache::KeptPages; ++n)
            QVERIFY2(!book.doc->getPage(n)->isContentLoaded(), qPrintable(QString::number(n)));
        for (int n = count - RenderCache::KeptPages; n < count; ++n)
            QVERIFY2(book.doc->getPage(n)->isContentLoaded(), qPrintable(QString::number(n)));

        // A page that let go shows again: from the cache, once it has loaded.
        auto* view = new PageView(m_window->contentItem());
        view->setPage(book.doc->getPage(0));
        view->setRenderScale(0.3);
        view->setSize(QSizeF(view->implicitWidth(), view->implicitHeight()));
        QTRY_COMPARE_WITH_TIMEOUT(view->loadState(), PageViewBase::Loaded, 20000);
        QVERIFY(book.doc->getPage(0)->isContentLoaded());
        delete view;
    }

    // A reflowable view asks for its own size at scale 1; resizing it renders again.
    void reflowableUsesOwnSize()
    {
        Book book("latin.pdf");
        QVERIFY(book.ok());
        Page* page = book.doc->getPage(0);
        auto* view = new PageView(m_window->contentItem());
        view->setReflowable(true);
        // Set to a value that must have no effect: the result below still has scale 1.
        view->setRenderScale(2.0);
        view->setSize(QSizeF(300, 300));
        QSignalSpy rendered(view, &PageViewBase::pageRendered);
        view->setPage(page);
        // Nothing loads the page or asks for a render here; setting the page on a sized view in a
        // window does both.
        QVERIFY(rendered.wait(20000));
        const qreal ratio = m_window->effectiveDevicePixelRatio();
        // The page fits by its height; the engine rounds the scaled page to whole pixels.
        QVERIFY(qAbs(view->currentResult()->image->height() - 300 * ratio) <= 1);
        // A 612 × 792 page in a 300 × 300 view is limited by its height: 300 / 792 is about 0.38,
        // so the image is about 232 wide at ratio 1. The fit shows in the image size, not in the
        // scale.
        QCOMPARE(view->currentResult()->scale, 1.0f);

        view->setSize(QSizeF(200, 200));
        // The earlier image may stay current until the new one is ready, so the height is polled.
        QTRY_VERIFY_WITH_TIMEOUT(qAbs(view->currentResult()->image->height() - 200 * ratio) <= 1, 20000);
    }

    // The document's search text reaches every view; selection follows the drag.
    void searchAndSelect()
    {
        Book book("latin.pdf");
        QVERIFY(book.ok());
        auto* view = new PageView(m_window->contentItem());
        view->setPage(book.doc->getPage(0));
        // The page's own size at the window's origin, so at scale 1 window positions, view
        // positions and page points agree. The drag and the rectangles below rely on that.
        view->setSize(QSizeF(612, 792));
        view->setInteractive(true);
        QTRY_COMPARE_WITH_TIMEOUT(view->loadState(), PageViewBase::Loaded, 20000);

        book.doc->setSearchText("Lumelo");
        // The text was set on the document, not on the view, and its hits arrive later, hence the
        // polling.
        QTRY_COMPARE(view->searchGeometry()->count(), 3);
        for (const QRectF& rect : view->searchGeometry()->rects())
            QVERIFY(QRectF(0, 0, 612, 792).contains(rect));

        // Drag across the first text lines.
        QTest::mousePress(m_window.get(), Qt::LeftButton, Qt::NoModifier, QPoint(70, 110));
        QTest::mouseMove(m_window.get(), QPoint(300, 130));
        QTest::mouseMove(m_window.get(), QPoint(400, 140));
        QTest::mouseRelease(m_window.get(), Qt::LeftButton, Qt::NoModifier, QPoint(400, 140));
        QVERIFY(!book.doc->getPage(0)->selectedText().isEmpty());
        QVERIFY(!view->selectionGeometry()->isEmpty());

        // A new render scale ends the selection; search follows the new image.
        view->setRenderScale(0.5);
        // Checked without waiting: the selection has to be gone when setRenderScale() returns.
        QVERIFY(view->selectionGeometry()->isEmpty());
        // At ratio 1 the old image is 612 wide and the new one 306, so a width below 400 proves
        // the new one is in place. There may be no result in between, hence the null check.
        QTRY_VERIFY_WITH_TIMEOUT(view->currentResult() && view->currentResult()->image->width() < 400, 20000);
        QTRY_COMPARE(view->searchGeometry()->count(), 3);
        for (const QRectF& rect : view->searchGeometry()->rects())
            QVERIFY(QRectF(0, 0, 306, 396).contains(rect));
    }

    // Highlights are drawn again at every render of their page: many of them on one page,
    // through renders at two sizes, read the page's text once.
    void marksReadTheTextOnce()
    {
        Book book("book2.epub");
        QVERIFY(book.ok());
        Document* doc = book.doc.get();
        QSignalSpy pages(doc, &Document::pagesChanged);
        doc->setWidth(400);
        doc->setHeight(600);
        doc->setFontSize(12);
        doc->relayout();
        doc->reloadPages();
        QVERIFY(pages.wait(20000));
        auto* view = new PageView(m_window->contentItem());
        view->setReflowable(true);
        view->setSize(QSizeF(400, 600));
        view->setPage(doc->getPage(0));
        QTRY_COMPARE_WITH_TIMEOUT(view->loadState(), PageViewBase::Loaded, 20000);
        QTRY_VERIFY_WITH_TIMEOUT(doc->textIndex()->pageLength(0) > 200, 20000);

        const int before = folion::Page::textReadings();
        std::vector<std::unique_ptr<folionqml::TextMark>> marks;
        for (int i = 0; i < 20; ++i) {
            auto mark = std::make_unique<folionqml::TextMark>();
            mark->setIndex(doc->textIndex());
            mark->setView(view);
            mark->setStart(TextIndex::format(0, i * 10));
            mark->setEnd(TextIndex::format(0, i * 10 + 5));
            QVERIFY(!mark->geometry()->isEmpty());
            marks.push_back(std::move(mark));
        }
        const QRectF first = marks.front()->bounds();
        QSignalSpy rendered(view, &PageViewBase::pageRendered);
        view->setSize(QSizeF(300, 450));
        QVERIFY(rendered.wait(20000));
        QTRY_VERIFY(marks.front()->bounds().width() < first.width());
        QCOMPARE(folion::Page::textReadings() - before, 1);
    }

    void thumbnailClicks_data()
    {
        QTest::addColumn<int>("button");
        QTest::addColumn<int>("clicks");
        QTest::newRow("left") << int(Qt::LeftButton) << 1;
        QTest::newRow("right") << int(Qt::RightButton) << 0;
    }
    void thumbnailClicks()
    {
        QFETCH(int, button);
        QFETCH(int, clicks);
        auto* thumbnail = new folionqml::ThumbnailView(m_window->contentItem());
        thumbnail->setSize(QSizeF(100, 100));
        QSignalSpy clicked(thumbnail, &folionqml::ThumbnailView::clicked);
        // Hits the centre of the 100 × 100 thumbnail at the window's origin.
        QTest::mouseClick(m_window.get(), Qt::MouseButton(button), Qt::NoModifier, QPoint(50, 50));
        QCOMPARE(clicked.count(), clicks);
    }

    // Deleting the document while renders run waits for them; views end without a page.
    // Until the current page is on screen no other view loads or renders; then the pages go
    // nearest first, and the thumbnails after them, in the order the document thread is asked.
    void firstPageGoesAlone()
    {
        Book book("large.pdf", true);
        QVERIFY(book.ok());
        QVERIFY(!book.doc->firstPageShown());
        book.doc->setCurrentPageNo(2);
        QVector<int> loads;
        for (int n = 0; n < 6; ++n) {
            Page* page = book.doc->getPage(n);
            QVERIFY(!page->isContentLoaded());
            connect(page, &Page::loadingContentSucceed, this, [&loads, n] { loads.append(n); });
        }
        const auto place = [this](PageViewBase* view, int n, Document* doc) {
            view->setParentItem(m_window->contentItem());
            view->setPage(doc->getPage(n));
            view->setRenderScale(0.3);
            view->setSize(QSizeF(view->implicitWidth(), view->implicitHeight()));
        };
        auto* thumbnail = new folionqml::ThumbnailView;
        place(thumbnail, 1, book.doc.get());
        auto* far = new PageView;
        place(far, 5, book.doc.get());
        auto* near = new PageView;
        place(near, 3, book.doc.get());
        auto* current = new PageView;
        // What the others had done when the current page reached the screen.
        bool othersIdle = false;
        connect(current, &PageViewBase::loadStateChanged, this, [&] {
            if (current->loadState() != PageViewBase::Loaded)
                return;
            othersIdle = !book.doc->firstPageShown();
            for (int n : {1, 3, 5}) {
                Page* page = book.doc->getPage(n);
                othersIdle = othersIdle && !page->isContentLoaded() && page->tasksStarted() == 0;
            }
        });
        place(current, 2, book.doc.get());
        QTRY_COMPARE_WITH_TIMEOUT(current->loadState(), PageViewBase::Loaded, 20000);
        QVERIFY(othersIdle);
        // Open once the frame with the image is swapped.
        QTRY_VERIFY_WITH_TIMEOUT(book.doc->firstPageShown(), 20000);
        for (PageViewBase* view : {static_cast<PageViewBase*>(thumbnail), static_cast<PageViewBase*>(far),
                                   static_cast<PageViewBase*>(near)})
            QTRY_COMPARE_WITH_TIMEOUT(view->loadState(), PageViewBase::Loaded, 20000);
        QCOMPARE(loads, (QVector<int>{2, 3, 5, 1}));
        delete thumbnail;
        delete far;
        delete near;
        delete current;
    }

    // Deleting the document while renders run waits for them; views end without a page.
    void deleteDocumentWhileRendering()
    {
        Book book("large.pdf");
        QVERIFY(book.ok());
        QList<PageView*> views;
        for (int n = 0; n < 12; ++n) {
            Page* page = book.doc->getPage(n);
            QVERIFY(loadContent(page));
            // Without a parent the views belong to the test: they survive the document and are
            // deleted at the end.
            auto* view = new PageView;
            view->setPage(page);
            view->setRenderScale(2.0);
            view->renderPage(1.0);
            views << view;
        }
        // Created after setPage(), so it counts only the change made by deleting the document.
        QSignalSpy pageGone(views.first(), &PageViewBase::pageChanged);
        // The checks that follow run without the event loop, so every view must have let go of its
        // page by the time this returns.
        book.doc.reset();
        QCOMPARE(pageGone.count(), 1);
        for (PageView* view : qAsConst(views)) {
            QVERIFY(!view->page());
            QCOMPARE(view->loadState(), PageViewBase::NotLoaded);
        }
        // Gives events still queued by the ended renders a chance to arrive while the views exist.
        QTest::qWait(50);
        qDeleteAll(views);
    }

private:
    std::unique_ptr<QQuickWindow> m_window;
};

QTEST_MAIN(tst_PageViews)
#include "tst_pageviews.moc"
