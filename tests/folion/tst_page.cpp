// Pages: loading with retries, render sizes and formats, text search and selection, and
// renders on the thread pool while the main thread creates and destroys pages.
#include "EngineTest.h"

#include <testsupport/TrickleDevice.h>

#include <folion/RenderResult.h>

#include <QBuffer>
#include <QElapsedTimer>
#include <QPainter>
#include <QThread>
#include <QtConcurrent>

#include <atomic>
#include <cstring>

using enginetest::TroubledDevice;
using enginetest::Opened;
using folion::Folion;
using folion::LinkTarget;
using folion::Page;
using folion::PageLink;
using folion::RenderResult;

namespace {

// Drives document pages through loading, rendering, searching and selecting, and checks both the
// results and what happens when data is late, broken or taken away mid-render. Test slots run in
// declaration order and several share one open document, so page sizes learned by an early test
// are visible to later ones. Tests that break the device, destroy pages under load or delete the
// document open their own. The free helpers reduce images to comparable numbers and turn the
// engine's heap-allocated rectangle lists into values.
int inkedPixels(const QImage& image)
{
    int inked = 0;
    // Stepping by two in both directions samples about a quarter of the pixels: 153 x 198 points
    // of a 306 x 396 image. Ink is recognised by alpha alone, so the count is only meaningful for
    // pages rendered on a transparent background.
    for (int y = 0; y < image.height(); y += 2)
        for (int x = 0; x < image.width(); x += 2)
            inked += qAlpha(image.pixel(x, y)) > 200;
    return inked;
}

// Each channel's largest difference after compositing both images over white.
int maxDifferenceOnWhite(const QImage& a, const QImage& b)
{
    // The pixel ratio is reset on a copy because drawImage would otherwise paint a ratio 2 image
    // at half size, leaving most of the canvas white. RGB32 stores one QRgb per pixel, which the
    // scan line casts below depend on.
    auto onWhite = [](const QImage& image) {
        QImage flat(image.size(), QImage::Format_RGB32);
        flat.fill(Qt::white);
        QPainter painter(&flat);
        QImage plain = image;
        plain.setDevicePixelRatio(1);
        painter.drawImage(0, 0, plain);
        return flat;
    };
    const QImage x = onWhite(a), y = onWhite(b);
    // A channel can differ by at most 255, so 256 fails whatever tolerance the caller compares
    // with.
    if (x.size() != y.size())
        return 256;
    int worst = 0;
    for (int row = 0; row < x.height(); ++row) {
        const QRgb* p = reinterpret_cast<const QRgb*>(x.constScanLine(row));
        const QRgb* q = reinterpret_cast<const QRgb*>(y.constScanLine(row));
        for (int col = 0; col < x.width(); ++col) {
            worst = qMax(worst, qAbs(qRed(p[col]) - qRed(q[col])));
            worst = qMax(worst, qAbs(qGreen(p[col]) - qGreen(q[col])));
            worst = qMax(worst, qAbs(qBlue(p[col]) - qBlue(q[col])));
        }
    }
    return worst;
}

// Takes ownership of the list and of each rectangle in it: the values are copied out first, then
// everything is deleted. The list must not be null, and the caller must not use it afterwards.
QList<QRectF> take(QList<QRectF*>* list)
{
    QList<QRectF> out;
    for (QRectF* r : *list)
        out << *r;
    qDeleteAll(*list);
    delete list;
    return out;
}

} // namespace

class TestPage : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void defaultSizeBeforeAnyLoad();
    void loadTwice();
    void pageRetriesUntilBytesArrive();
    void deviceFailsDuringPageLoad();
    void destroyDuringRender();
    void textWhileRendering();
    void renderSize_data();
    void renderSize();
    void premultipliedOverWhite();
    void svgMatchesRaster();
    void resultRecord();
    void searchAtRatioTwo();
    void selectionAndHighlight();
    void rendersInParallelWhilePagesChange();
    void renderWithoutData();
    void pdfLinks();
    void epubLinksAndNotes();
    void epubRangeSurvivesLayouts_data();
    void epubRangeSurvivesLayouts();
    void epubPictureHasNoText();
    void rightToLeftParagraphEnds_data();
    void rightToLeftParagraphEnds();
    void textReadOncePerLoad();

private:
    Page* loadedPage(Folion& doc, int n);
    // The text of [from, to) of a chapter at the document's current layout, page by page.
    QString chapterText(Folion& doc, int chapter, int from, int to);
    // book2.epub laid out on pages of 400 x 600 at 12 points; null when that failed. The book
    // reads its file as long as the returned object lives.
    static std::unique_ptr<QFile> openLaidOut(Folion& doc);

    Folion m_latin;
    // A member so that the file stays open after initTestCase returns, while later tests still
    // load pages from it.
    std::unique_ptr<QFile> m_latinFile;
};

void TestPage::initTestCase()
{
    Opened opened;
    m_latinFile = enginetest::openFixture(m_latin, "latin.pdf", &opened);
    QVERIFY2(opened.loaded, qPrintable(opened.error.message()));
}

// Creates a page and blocks until it has loaded; null means either step failed. The caller owns
// the page, but the document also deletes pages still alive when it goes, so the page must be
// deleted first or tracked with a QPointer.
Page* TestPage::loadedPage(Folion& doc, int n)
{
    common::Error error;
    Page* page = doc.createPage(error, n);
    if (!page || !enginetest::loadPage(page))
        return nullptr;
    return page;
}

std::unique_ptr<QFile> TestPage::openLaidOut(Folion& doc)
{
    Opened opened;
    auto file = enginetest::openFixture(doc, "book2.epub", &opened);
    common::Error error;
    if (opened.loaded)
        doc.layoutDoc(error, 400, 600, 12);
    if (!opened.loaded || error.isError()) {
        qWarning().noquote() << "book2.epub:" << opened.error.message() << error.message();
        file.reset();
    }
    return file;
}

QString TestPage::chapterText(Folion& doc, int chapter, int from, int to)
{
    const QVector<int> chapters = doc.chapterPageCounts();
    const QVector<int> lengths = doc.pageTextCounts(chapter);
    if (lengths.size() != chapters.value(chapter))
        return QStringLiteral("<not counted>");
    int page = 0;
    for (int c = 0; c < chapter; ++c)
        page += chapters.at(c);
    QStringList parts;
    int start = 0;
    for (int i = 0; i < lengths.size(); ++i, ++page) {
        const int pageFrom = qMax(from, start) - start;
        const int pageTo = qMin(to, start + lengths.at(i)) - start;
        start += lengths.at(i);
        if (pageTo <= pageFrom)
            continue;
        std::unique_ptr<Page> p(loadedPage(doc, page));
        if (!p)
            return QStringLiteral("<page %1 not loaded>").arg(page);
        parts.append(p->rangeText(pageFrom, pageTo));
    }
    return parts.join(QLatin1Char(' ')).simplified();
}

void TestPage::epubRangeSurvivesLayouts_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<int>("chapter");
    // The first layout's page: small enough for three pages of the chapter.
    QTest::addColumn<QSizeF>("page");
    QTest::newRow("latin") << "book2.epub" << 1 << QSizeF(400, 600);
    QTest::newRow("persian") << "rtl.epub" << 0 << QSizeF(260, 300);
}

// A range kept by chapter and counted character names the same words at every page size and
// font size, and across the page ends that each layout puts elsewhere.
void TestPage::epubRangeSurvivesLayouts()
{
    QFETCH(QString, fixture);
    QFETCH(int, chapter);
    QFETCH(QSizeF, page);
    Folion doc;
    Opened opened;
    auto file = enginetest::openFixture(doc, fixture, &opened);
    QVERIFY2(opened.loaded, qPrintable(opened.error.message()));
    common::Error error;
    doc.layoutDoc(error, float(page.width()), float(page.height()), 12);
    QVERIFY(!error.isError());

    // Lines from a third of the chapter's second page down to the middle of its third: a range
    // over a page end at this layout.
    const QVector<int> chapters = doc.chapterPageCounts();
    QVERIFY2(chapters.value(chapter) >= 3, qPrintable(QString::number(chapters.value(chapter))));
    int first = 0;
    for (int c = 0; c < chapter; ++c)
        first += chapters.at(c);
    const QVector<int> lengths = doc.pageTextCounts(chapter);
    QCOMPARE(lengths.size(), chapters.at(chapter));
    std::unique_ptr<Page> second(loadedPage(doc, first + 1));
    std::unique_ptr<Page> third(loadedPage(doc, first + 2));
    QVERIFY(second && third);
    QCOMPARE(second->textLength(), lengths.at(1));
    const QPointF middle(page.width() / 2, page.height() / 2);
    const Page::TextRange a = second->textRange(middle * 0.6, middle * 0.6, nullptr, Page::Words);
    const Page::TextRange b = third->textRange(middle, middle, nullptr, Page::Words);
    QVERIFY(!a.isEmpty() && !b.isEmpty());
    const int from = lengths.at(0) + a.from;
    const int to = lengths.at(0) + lengths.at(1) + b.to;
    const QString text = chapterText(doc, chapter, from, to);
    QVERIFY2(text.size() > 100, qPrintable(text));
    // Each end is a whole word at the first layout: its text begins and ends there.
    QCOMPARE(text.left(a.to - a.from), second->rangeText(a.from, a.to));
    QVERIFY(text.endsWith(third->rangeText(b.from, b.to)));

    struct Layout { float width, height, em; };
    const Layout layouts[] = {{400, 600, 16}, {400, 600, 20}, {640, 480, 12}, {300, 700, 14}};
    for (const Layout& l : layouts) {
        doc.layoutDoc(error, l.width, l.height, l.em);
        QVERIFY(!error.isError());
        QCOMPARE(chapterText(doc, chapter, from, to), text);
    }
}

void TestPage::rightToLeftParagraphEnds_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QString>("css");
    QTest::addColumn<bool>("onTheRight");
    // The reader's stylesheet says where lines start both ways, as the engine takes it: a
    // text-align of right or left is a line's end or start in a right-to-left block.
    const QString reader = QStringLiteral("body { direction: rtl; text-align: right; } p { text-align: right; }"
                                          " body[dir=\"rtl\"], body[dir=\"rtl\"] p { text-align: start; }");
    QTest::newRow("dir on html, the reader's stylesheet") << "persian10.epub" << reader << true;
    QTest::newRow("dir on body, the reader's stylesheet") << "persian-body.epub" << reader << true;
    QTest::newRow("dir on body, no stylesheet") << "persian-body.epub" << QString() << true;
    QTest::newRow("dir on html, the book's text-align: right") << "persian10.epub" << QString() << false;
}

// A Persian paragraph reads from the right: its full stop at the left end of its last line,
// and its last word selected reads as it was typed. The line sits on the right unless the
// book's own stylesheet aligns it "right", which the engine takes as a line's end.
void TestPage::rightToLeftParagraphEnds()
{
    QFETCH(QString, fixture);
    QFETCH(QString, css);
    QFETCH(bool, onTheRight);
    Folion doc;
    common::Error error;
    if (!css.isEmpty()) {
        doc.setStylesheet(error, css);
        QVERIFY(!error.isError());
    }
    Opened opened;
    auto file = enginetest::openFixture(doc, fixture, &opened);
    QVERIFY2(opened.loaded, qPrintable(opened.error.message()));
    doc.layoutDoc(error, 400, 600, 12);
    QVERIFY(!error.isError());
    std::unique_ptr<Page> page(loadedPage(doc, 0));
    QVERIFY(page);
    // The first paragraph ends "... آماده میشوند." on a short line.
    const int n = page->textLength();
    int stopAt = -1;
    for (int i = 0; i < n && stopAt < 0; ++i)
        stopAt = page->rangeText(i, i + 1) == QLatin1String(".") ? i : -1;
    QVERIFY(stopAt > 6);
    QCOMPARE(page->rangeText(stopAt - 6, stopAt + 1), QString::fromUtf8("میشوند."));

    const QRectF stop = page->rangeRects(stopAt, stopAt + 1, nullptr).value(0);
    QVERIFY(!stop.isEmpty());
    qreal lineLeft = stop.left();
    qreal lineRight = stop.right();
    qreal textLeft = stop.left();
    qreal textRight = stop.right();
    for (int i = 0; i < n; ++i) {
        const QRectF r = page->rangeRects(i, i + 1, nullptr).value(0);
        textLeft = qMin(textLeft, r.left());
        textRight = qMax(textRight, r.right());
        if (qAbs(r.center().y() - stop.center().y()) < stop.height() / 2) {
            lineLeft = qMin(lineLeft, r.left());
            lineRight = qMax(lineRight, r.right());
        }
    }
    const QString where = QStringLiteral("stop %1-%2, line %3-%4, text %5-%6")
                              .arg(stop.left()).arg(stop.right()).arg(lineLeft).arg(lineRight).arg(textLeft).arg(textRight);
    QVERIFY2(lineRight - lineLeft < (textRight - textLeft) / 2, qPrintable(where));
    QVERIFY2(stop.left() - lineLeft < 0.5, qPrintable(where));
    QVERIFY2(onTheRight ? textRight - lineRight < 1 : lineLeft - textLeft < 1, qPrintable(where));

    // A drag from the right end of the last word over the full stop.
    QRectF last;
    for (const QRectF& r : page->rangeRects(stopAt - 6, stopAt + 1, nullptr))
        last |= r;
    const QPointF from(last.right() - 0.5, last.center().y());
    const QPointF to(last.left() + 0.5, last.center().y());
    QCOMPARE(page->select(from, to, nullptr).text, QString::fromUtf8("میشوند."));
}

// A point on a picture selects nothing; text all around it does.
void TestPage::epubPictureHasNoText()
{
    Folion doc;
    auto file = openLaidOut(doc);
    QVERIFY(file);
    // The picture ends the first chapter.
    std::unique_ptr<Page> last(loadedPage(doc, doc.chapterPageCounts().at(0) - 1));
    std::unique_ptr<Page> text(loadedPage(doc, 0));
    QVERIFY(last && text);
    int onPicture = 0;
    for (int y = 0; y < 600; y += 8) {
        for (int x = 0; x < 400; x += 8) {
            QVERIFY(text->textIndexAt(QPointF(x, y), nullptr) >= 0);
            if (last->textIndexAt(QPointF(x, y), nullptr) < 0) {
                ++onPicture;
                QVERIFY(last->textRange(QPointF(x, y), QPointF(x, y), nullptr, Page::Words).isEmpty());
            }
        }
    }
    QVERIFY(onPicture > 20);
    QVERIFY(last->textLength() > 0);
}

void TestPage::defaultSizeBeforeAnyLoad()
{
    common::Error error;
    std::unique_ptr<Page> page(m_latin.createPage(error, 1));
    QVERIFY(page);
    QCOMPARE(page->defaultSize(), QSize(-1, -1));
    // Rendering an unloaded page yields a null result instead of starting a load.
    QVERIFY(!page->render(QSize(100, 100), 1, 1));
    QVERIFY(enginetest::loadPage(page.get()));
    QCOMPARE(page->defaultSize(), QSize(612, 792));

    // Pages not loaded yet report the first loaded size.
    std::unique_ptr<Page> other(m_latin.createPage(error, 2));
    QCOMPARE(other->defaultSize(), QSize(612, 792));
    QCOMPARE(other->number(), 2);
}

void TestPage::loadTwice()
{
    std::unique_ptr<Page> page(loadedPage(m_latin, 0));
    QVERIFY(page);
    // The spy is attached after the first load, so the one signal it counts comes from the second
    // call. No event loop runs before the count is read, which proves the signal is emitted inside
    // loadPage itself.
    QSignalSpy loaded(page.get(), &Page::pageLoaded);
    page->loadPage();
    QCOMPARE(loaded.count(), 1); // at once, without a new run
    QVERIFY(page->isLoaded());

    common::Error error;
    std::unique_ptr<Page> fresh(m_latin.createPage(error, 3));
    QSignalSpy freshLoaded(fresh.get(), &Page::pageLoaded);
    fresh->loadPage();
    QCOMPARE(fresh->loadState(), Page::Loading);
    fresh->loadPage(); // ignored while loading
    QVERIFY(freshLoaded.wait());
    // Gives a stray second signal time to arrive; without the pause the count could be read too
    // early to notice it.
    QTest::qWait(5);
    QCOMPARE(freshLoaded.count(), 1);
}

void TestPage::pageRetriesUntilBytesArrive()
{
    QFile file(testsupport::fixturePath("latin.pdf"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // Page 3's content stream is object 9 (the fixture writes them in order).
    const qint64 start = bytes.indexOf("\n9 0 obj\n");
    const qint64 end = bytes.indexOf("\n10 0 obj\n");
    // indexOf gives -1 for a missing marker, so a changed fixture stops the test here instead of
    // holding back the wrong range.
    QVERIFY(start > 0 && end > start);
    TroubledDevice device(bytes);
    // The gap covers only this object, so the document itself still opens and just the page that
    // needs the object is stuck.
    device.holdBack(start, end);
    QVERIFY(device.open(QIODevice::ReadOnly));

    Folion doc;
    // A pause of one millisecond lets the attempts be used up quickly.
    doc.setPageLoadRetry(4, 1);
    common::Error error;
    doc.loadDoc(error, &device, "application/pdf", "holes");
    QVERIFY(enginetest::waitForOpen(doc).loaded);

    // Nothing new arrives: the budget runs out.
    std::unique_ptr<Page> page(doc.createPage(error, 3));
    common::Error failure;
    QVERIFY(!enginetest::loadPage(page.get(), &failure));
    QCOMPARE(failure.code(), 1);
    QCOMPARE(failure.message(), QStringLiteral("retry limit reached"));
    QCOMPARE(page->loadState(), Page::NotLoaded);

    // The pause is only a fallback: the missing bytes arriving start the next attempt.
    doc.setPageLoadRetry(4, 10 * 60 * 1000);
    std::unique_ptr<Page> waiting(doc.createPage(error, 3));
    QSignalSpy loaded(waiting.get(), &Page::pageLoaded);
    waiting->loadPage();
    // Runs the event loop so that loading meets the gap first; the page has to remain in Loading
    // rather than fail.
    QTest::qWait(20);
    QCOMPARE(waiting->loadState(), Page::Loading);
    // The bytes must be back before the signal is sent, since the signal starts the next attempt
    // at once or soon after and would otherwise hit the same gap.
    device.recover();
    emit device.readyRead();
    QVERIFY(loaded.wait(10000));
    const auto result = waiting->render(QSize(), 1, 1);
    QVERIFY(result && result->image);
    QCOMPARE(result->image->size(), QSize(612, 792));
    // The page that ran out of attempts earlier can be loaded again, so that failure is not final.
    QVERIFY(enginetest::loadPage(page.get()));
}

void TestPage::deviceFailsDuringPageLoad()
{
    QFile file(testsupport::fixturePath("latin.pdf"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // Page 3's content stream is object 9 (the fixture writes them in order).
    const qint64 start = bytes.indexOf("\n9 0 obj\n");
    QVERIFY(start > 0);
    TroubledDevice device(bytes);
    QVERIFY(device.open(QIODevice::ReadOnly));

    Folion doc;
    doc.setPageLoadRetry(4, 1);
    common::Error error;
    doc.loadDoc(error, &device, "application/pdf", "failing");
    QVERIFY(enginetest::waitForOpen(doc).loaded);
    std::unique_ptr<Page> page(doc.createPage(error, 3));
    // Created before the failure but loaded only after recovery, to show that a page which never
    // failed itself is not left with damaged data either.
    std::unique_ptr<Page> other(doc.createPage(error, 4));

    // The engine reads the failure as the end of the file: the page must not pass for loaded.
    device.failFrom(start + 40);
    common::Error failure;
    QVERIFY(!enginetest::loadPage(page.get(), &failure));
    QCOMPARE(failure.code(), 1);
    QVERIFY2(failure.message().contains(QStringLiteral("the transfer was given up")), qPrintable(failure.message()));
    QCOMPARE(page->loadState(), Page::NotLoaded);

    // After recovery the retry loads both pages with their ink, not from the cut-off view.
    device.recover();
    QVERIFY2(enginetest::loadPage(page.get(), &failure), qPrintable(failure.message()));
    QVERIFY(enginetest::loadPage(other.get(), &failure));
    // The reference comes from the shared document, whose device never failed. Equal ink counts at
    // the end show that the recovered page is complete, while the threshold of 200 rules out blank
    // renders.
    std::unique_ptr<Page> reference(loadedPage(m_latin, 3));
    QVERIFY(reference);
    const auto expected = reference->render(QSize(306, 396), 1, 1);
    for (Page* p : {page.get(), other.get()}) {
        const auto result = p->render(QSize(306, 396), 1, 1);
        QVERIFY(result && result->image);
        QVERIFY(inkedPixels(*result->image) > 200);
    }
    QCOMPARE(inkedPixels(*page->render(QSize(306, 396), 1, 1)->image), inkedPixels(*expected->image));
}

void TestPage::destroyDuringRender()
{
    // A render running and one waiting for the page while the page is destroyed: under the
    // sanitizer build neither may touch the freed page or its mutexes.
    Folion doc;
    Opened opened;
    auto file = enginetest::openFixture(doc, "large.pdf", &opened);
    QVERIFY(opened.loaded);
    QThreadPool::globalInstance()->setMaxThreadCount(qMax(4, QThread::idealThreadCount()));
    int destroyedWhileBusy = 0;
    for (int round = 0; round < 20 && destroyedWhileBusy < 3; ++round) {
        Page* page = loadedPage(doc, round);
        QVERIFY(page);
        QList<QFuture<bool>> renders;
        for (int i = 0; i < 2; ++i)
            renders << QtConcurrent::run([page] {
                const auto result = page->render(QSize(), 5, 1);
                return !result || result->image;
            });
        // Watched closely: on a fast machine both renders can be under way for less than a
        // QTRY step.
        QElapsedTimer watch;
        watch.start();
        while (page->rendersInProgress() != 2 && !renders[0].isFinished() && !renders[1].isFinished()
               && watch.elapsed() < 20000)
            QThread::usleep(100);
        if (page->rendersInProgress() == 2) {
            ++destroyedWhileBusy;
            delete page;
            page = nullptr;
        }
        for (auto& f : renders)
            QVERIFY(f.result());
        delete page;
    }
    QVERIFY(destroyedWhileBusy > 0);
}

void TestPage::textWhileRendering()
{
    // Search, selection and the page's number answer while a long render draws the same
    // page; destroying the page then stops the render through the engine's cookie.
    QBuffer device;
    device.setData(enginetest::heavyPdf(6000));
    QVERIFY(device.open(QIODevice::ReadOnly));
    Folion doc;
    common::Error error;
    doc.loadDoc(error, &device, QStringLiteral("application/pdf"), QStringLiteral("heavy"));
    QVERIFY(!error.isError());
    QVERIFY(enginetest::waitForOpen(doc).loaded);
    Page* page = loadedPage(doc, 0);
    QVERIFY(page);
    QFuture<bool> render = QtConcurrent::run([page] { return !page->render(QSize(), 3, 1).isNull(); });
    QTRY_VERIFY_WITH_TIMEOUT(page->rendersInProgress() == 1 || render.isFinished(), 20000);
    // Without a render still running, the checks below would pass without proving anything, so a
    // render that is too quick fails the test.
    QVERIFY2(!render.isFinished(), "the heavy page rendered too fast for this test");

    // With no render result passed, search and selection work in page units instead of logical
    // pixels.
    QCOMPARE(take(page->searchText(QStringLiteral("Lumelo"), nullptr)).size(), 1);
    QVERIFY(!page->extractSelection(QPointF(60, 50), QPointF(200, 90), nullptr).isEmpty());
    QCOMPARE(page->number(), 0);
    QCOMPARE(page->defaultSize(), QSize(612, 792));
    // The render still being in progress shows that the calls above did not block until it ended.
    QVERIFY2(page->rendersInProgress() == 1, "the text operations waited for the render");
    delete page;
    // The pool thread must be done before the document and its device leave scope; destroying a
    // QFuture does not wait.
    render.waitForFinished();
}

void TestPage::renderSize_data()
{
    QTest::addColumn<QSize>("box");
    QTest::addColumn<float>("scale");
    QTest::addColumn<float>("ratio");
    QTest::addColumn<QSize>("pixels");

    // The page is 612 x 792 units and the tighter side of the box decides the scale: 306 / 792 =
    // 0.386, so the width is 612 x 0.386 = 236.45, cut to 236.
    QTest::newRow("fit by height") << QSize(306, 306) << 1.0f << 1.0f << QSize(236, 306);
    QTest::newRow("fit by width") << QSize(306, 2000) << 1.0f << 1.0f << QSize(306, 396);
    // The unrounded width is doubled to 472.9 and cut to 472. The expected height is 611, not
    // twice 306, so changing the order or precision of the arithmetic can break this row.
    QTest::newRow("ratio 2") << QSize(306, 306) << 1.0f << 2.0f << QSize(472, 611);
    // Scale enlarges the fitted size, 236.45 x 1.5 = 354.7, cut to 354, and leaves the pixel ratio
    // alone.
    QTest::newRow("scale 1.5") << QSize(306, 306) << 1.5f << 1.0f << QSize(354, 459);
    QTest::newRow("natural") << QSize(0, 0) << 1.0f << 1.0f << QSize(612, 792);
    // An empty or zero box means the natural size; here 0.5 x 2 cancels out and gives 612 x 792
    // pixels again.
    QTest::newRow("natural ratio 2 scale 0.5") << QSize() << 0.5f << 2.0f << QSize(612, 792);
}

void TestPage::renderSize()
{
    QFETCH(QSize, box);
    QFETCH(float, scale);
    QFETCH(float, ratio);
    QFETCH(QSize, pixels);
    std::unique_ptr<Page> page(loadedPage(m_latin, 0));
    QVERIFY(page);
    const auto result = page->render(box, scale, ratio);
    QVERIFY(result && result->image && result->transform);
    QCOMPARE(result->image->size(), pixels);
    // Image sizes are in device pixels, and the ratio is recorded both on the image and in the
    // result. The scale is kept separately and must not leak into the ratio.
    QCOMPARE(result->image->devicePixelRatio(), qreal(ratio));
    QCOMPARE(result->devicePixelRatio, ratio);
    QCOMPARE(result->scale, scale);
    QVERIFY(result->image->hasAlphaChannel());
}

void TestPage::premultipliedOverWhite()
{
    // The same page on a transparent and on a white background must look the same on white:
    // anti-aliased edges of coloured shapes go wrong when premultiplied samples are read as straight.
    std::unique_ptr<Page> page(loadedPage(m_latin, 0));
    QVERIFY(page);
    const auto clear = page->render(QSize(300, 400), 1, 1);
    QColor white(Qt::white);
    page->setBackground(&white);
    QCOMPARE(*page->background(), white);
    const auto opaque = page->render(QSize(300, 400), 1, 1);
    QCOMPARE(opaque->image->pixelColor(0, 0), white);
    QVERIFY(qAlpha(clear->image->pixel(0, 0)) == 0);
    // Two levels out of 255 allow for rounding in the two compositing paths.
    QVERIFY(maxDifferenceOnWhite(*clear->image, *opaque->image) <= 2);

    QColor halfRed(255, 0, 0, 128);
    page->setBackground(&halfRed);
    const auto tinted = page->render(QSize(300, 400), 1, 1);
    const QColor corner = tinted->image->pixelColor(0, 0);
    // A half-transparent background shows the mistake directly: premultiplied red at alpha 128 is
    // stored as about 128, and must read back as about 255. Taken as straight, the corner would be
    // dark red.
    QCOMPARE(corner.alpha(), 128);
    QVERIFY(qAbs(corner.red() - 255) <= 2 && corner.green() <= 2);
}

void TestPage::svgMatchesRaster()
{
    std::unique_ptr<Page> page(loadedPage(m_latin, 0));
    QVERIFY(page);
    for (float ratio : {1.0f, 2.0f}) {
        const auto raster = page->render(QSize(306, 306), 1, ratio, Page::Raster);
        const auto svg = page->render(QSize(306, 306), 1, ratio, Page::Svg);
        QVERIFY(svg && svg->image && svg->transform);
        QCOMPARE(svg->image->size(), raster->image->size());
        QCOMPARE(svg->image->devicePixelRatio(), qreal(ratio));
        // Vector and raster paths differ in anti-aliasing only; shapes sit in the same places.
        const QImage a = raster->image->convertToFormat(QImage::Format_ARGB32);
        const QImage b = svg->image->convertToFormat(QImage::Format_ARGB32);
        qint64 inked = 0, agree = 0;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x) {
                const bool inkA = qAlpha(a.pixel(x, y)) > 200, inkB = qAlpha(b.pixel(x, y)) > 200;
                inked += inkA;
                agree += inkA && inkB;
            }
        // Guards against a nearly blank page, where a few matching pixels would satisfy the
        // comparison.
        QVERIFY(inked > 1000);
        // More than nine tenths of the raster's ink must also be inked in the vector image: with
        // 2000 inked pixels, at least 1801 have to agree.
        QVERIFY2(agree > inked * 9 / 10, qPrintable(QStringLiteral("%1 of %2").arg(agree).arg(inked)));
    }
}

void TestPage::resultRecord()
{
    RenderResult empty;
    QCOMPARE(empty.sizeInBytes(), 4);

    std::unique_ptr<Page> page(loadedPage(m_latin, 0));
    // With this format value the result is still returned and has its transform, but no image.
    const auto none = page->render(QSize(100, 100), 1, 1, Page::OutputFormat(3));
    QVERIFY(none && !none->image && none->transform);
    // The empty record counts 4 bytes and the transform adds 24; an image then adds its own pixel
    // bytes on top of 28.
    QCOMPARE(none->sizeInBytes(), 28);

    const auto result = page->render(QSize(100, 100), 1, 1);
    QCOMPARE(result->sizeInBytes(), int(result->image->sizeInBytes()) + 28);
    RenderResult copy(*result);
    // A copy owns its own image and transform: the pointers differ while the contents match.
    // Sharing them would leave two records pointing at the same objects.
    QVERIFY(copy.image != result->image && copy.transform != result->transform);
    QCOMPARE(*copy.image, *result->image);
    QCOMPARE(copy.transform->a, result->transform->a);
    // Assigning from an empty record has to clear both members, not leave the old ones in place.
    copy = empty;
    QVERIFY(!copy.image && !copy.transform);
}

void TestPage::searchAtRatioTwo()
{
    std::unique_ptr<Page> page(loadedPage(m_latin, 0));
    QVERIFY(page);
    const QList<QRectF> units = take(page->searchText("Lumelo", nullptr));
    QCOMPARE(units.size(), 3);
    for (const QRectF& r : units)
        QVERIFY(QRectF(0, 0, 612, 792).contains(r) && r.width() > 10 && r.height() > 5);
    QCOMPARE(take(page->searchText("nowhere-to-be-found", nullptr)).size(), 0);

    // 306 logical pixels at ratio 2 are 612 device pixels for 612 units. A word 40 units wide is
    // therefore 40 device pixels but 20 logical pixels wide.
    const auto result = page->render(QSize(306, 396), 1, 2);
    const QList<QRectF> logical = take(page->searchText("Lumelo", result.data()));
    QCOMPARE(logical.size(), 3);
    for (int i = 0; i < 3; ++i) {
        // The result's transform maps units to device pixels, whereas search rectangles are in
        // logical pixels, hence the factor of 2 in the comparison.
        const QPointF device = result->transform->map(units[i].topLeft());
        QVERIFY(qAbs(logical[i].x() * 2 - device.x()) < 0.01);
        QVERIFY(qAbs(logical[i].y() * 2 - device.y()) < 0.01);
        // 306 logical pixels for 612 units: half size.
        QVERIFY(qAbs(logical[i].width() - units[i].width() / 2) < 0.01);
    }
}

void TestPage::selectionAndHighlight()
{
    std::unique_ptr<Page> page(loadedPage(m_latin, 0));
    QVERIFY(page);
    const auto result = page->render(QSize(306, 396), 1, 2);
    const QList<QRectF> hits = take(page->searchText("Lumelo", result.data()));
    QVERIFY(!hits.isEmpty());
    const QRectF word = hits.first();
    // The end points lie half a logical pixel inside the word, so that the selection does not
    // touch a neighbouring character. They use the same coordinates as the hits because the same
    // result is passed to each call.
    const QPointF a(word.left() + 0.5, word.center().y());
    const QPointF b(word.right() - 0.5, word.center().y());
    QCOMPARE(page->extractSelection(a, b, result.data()), QStringLiteral("Lumelo"));

    const QList<QRectF> marks = take(page->textHighlight(a, b, result.data()));
    QCOMPARE(marks.size(), 1);
    QVERIFY(qAbs(marks.first().left() - word.left()) < 1.0);
    QVERIFY(qAbs(marks.first().right() - word.right()) < 1.0);

    // Across two lines: the text holds both, the highlight one rectangle per line.
    const QRectF second = hits.at(1);
    const QString across = page->extractSelection(a, second.bottomRight(), result.data());
    QVERIFY(across.startsWith(QStringLiteral("Lumelo")) && across.count(QStringLiteral("Lumelo")) == 2);
    QVERIFY(take(page->textHighlight(a, second.bottomRight(), result.data())).size() > 2);
}

void TestPage::rendersInParallelWhilePagesChange()
{
    Folion doc;
    Opened opened;
    auto file = enginetest::openFixture(doc, "large.pdf", &opened);
    QVERIFY(opened.loaded);
    // Pages hold no engine context of their own; work borrows one per thread.
    {
        // This has to run before anything is loaded or rendered in this document, since the count
        // is expected to be exactly zero. The pages are destroyed at the end of the block.
        std::vector<std::unique_ptr<Page>> all;
        common::Error error;
        for (int n = 0; n < doc.pageCount(); ++n)
            all.emplace_back(doc.createPage(error, n));
        QCOMPARE(doc.pageContextsMade(), 0);
    }
    const int count = 48;
    std::vector<std::unique_ptr<Page>> pages;
    for (int n = 0; n < count; ++n) {
        pages.emplace_back(loadedPage(doc, n));
        QVERIFY(pages.back());
    }

    QThreadPool::globalInstance()->setMaxThreadCount(qMax(4, QThread::idealThreadCount()));
    // Incremented from several pool threads at once, so a plain int would lose counts.
    std::atomic<int> good{0};
    QList<QFuture<void>> futures;
    // Each page is queued twice, giving 96 renders, and two of them may meet on the same page.
    for (int round = 0; round < 2; ++round)
        for (auto& page : pages) {
            Page* p = page.get();
            futures << QtConcurrent::run([p, &good] {
                const auto result = p->render(QSize(200, 260), 1, 1);
                // Width limits the fit here, as 200 / 612 is slightly less than 260 / 792, so each
                // image must be exactly 200 wide.
                if (result && result->image && result->image->width() == 200)
                    ++good;
            });
        }

    // Meanwhile the main thread keeps creating, loading, rendering and deleting other pages.
    int churned = 0;
    // Starts after the 48 pages being rendered, so the churn never touches a page in use by the
    // pool. The fixture needs at least 88 pages.
    for (int n = count; n < count + 40; ++n) {
        std::unique_ptr<Page> extra(loadedPage(doc, n));
        QVERIFY(extra);
        if (n % 3 == 0)
            QVERIFY(extra->render(QSize(50, 50), 1, 1));
        ++churned;
    }
    // The tasks hold raw page pointers and a reference to the counter, so they must finish before
    // the count is read and before these locals are destroyed.
    for (auto& f : futures)
        f.waitForFinished();
    QCOMPARE(good.load(), 2 * count);
    QCOMPARE(churned, 40);
    // At most one context per pool thread, plus one for the main thread, which loads and renders
    // too. A context per page or per render would exceed this.
    QVERIFY(doc.pageContextsMade() <= QThreadPool::globalInstance()->maxThreadCount() + 1);
}

void TestPage::renderWithoutData()
{
    // The document going away first deletes its pages; a render queued afterwards cannot reach one.
    auto* doc = new Folion;
    Opened opened;
    auto file = enginetest::openFixture(*doc, "latin.pdf", &opened);
    QVERIFY(opened.loaded);
    // QPointer turns null when its object is destroyed, so it shows that the document deleted the
    // page without reading freed memory.
    QPointer<Page> page = loadedPage(*doc, 0);
    QVERIFY(page);
    delete doc;
    QVERIFY(page.isNull());
}

// Highlights are drawn again at every render: many ranges and points of one page read its
// text once, and once more only after the page has loaded again.
void TestPage::textReadOncePerLoad()
{
    Folion doc;
    auto file = openLaidOut(doc);
    QVERIFY(file);
    std::unique_ptr<Page> page(loadedPage(doc, 0));
    QVERIFY(page);

    int before = Page::textReadings();
    const int length = page->textLength();
    QVERIFY(length > 100);
    QVector<QVector<QRectF>> marks;
    for (int from = 0; from + 10 <= length; from += 10)
        marks.append(page->rangeRects(from, from + 10, nullptr));
    QVERIFY(marks.size() >= 10);
    QVERIFY(!marks.first().isEmpty() && !marks.last().isEmpty());
    QCOMPARE(Page::textReadings() - before, 1);
    // Points read the text with the pictures' places: one more reading for any number of them.
    before = Page::textReadings();
    for (int y = 20; y < 600; y += 40)
        (void)page->textIndexAt(QPointF(200, y), nullptr);
    QCOMPARE(Page::textReadings() - before, 1);

    // Loaded again: read again, the same rectangles.
    page->unloadPage();
    QVERIFY(enginetest::loadPage(page.get()));
    before = Page::textReadings();
    QCOMPARE(page->rangeRects(10, 20, nullptr), marks.at(1));
    QCOMPARE(page->rangeRects(0, 10, nullptr), marks.at(0));
    QCOMPARE(Page::textReadings() - before, 1);
}

// Supplies the application object that image painting, timers and queued signals rely on. The moc
// output is included because a class with Q_OBJECT is defined in this source file.
QTEST_MAIN(TestPage)
#include "tst_page.moc"

// The links of a PDF page, where they are and where they lead (the middle of a page).
void TestPage::pdfLinks()
{
    Folion doc;
    Opened opened;
    auto file = enginetest::openFixture(doc, "links.pdf", &opened);
    QVERIFY2(opened.loaded, qPrintable(opened.error.message()));
    std::unique_ptr<Page> page(loadedPage(doc, 0));
    QVERIFY(page);
    const QVector<PageLink> links = page->links();
    QCOMPARE(links.size(), 2);
    const PageLink internal = links[0].external ? links[1] : links[0];
    const PageLink external = links[0].external ? links[0] : links[1];
    QVERIFY(!internal.external);
    QVERIFY(internal.rect.contains(QPointF(100, 182)));
    QVERIFY(external.external);
    QCOMPARE(external.uri, QStringLiteral("https://example.org/lumelo?from=book"));
    QVERIFY(external.rect.contains(QPointF(100, 222)));
    const LinkTarget target = doc.resolveLink(internal.uri);
    QCOMPARE(target.page, 2);
    QVERIFY2(qAbs(target.point.y() - 396) < 2, qPrintable(QString::number(target.point.y())));
    QVERIFY(!target.isNote);
    std::unique_ptr<Page> plain(loadedPage(doc, 1));
    QVERIFY(plain->links().isEmpty());
}

// An EPUB's link to another chapter leads there; its footnote link names a note with its text.
void TestPage::epubLinksAndNotes()
{
    Folion doc;
    Opened opened;
    auto file = enginetest::openFixture(doc, "notes.epub", &opened);
    QVERIFY2(opened.loaded, qPrintable(opened.error.message()));
    common::Error error;
    doc.layoutDoc(error, 400, 600, 12);
    QVERIFY(!error.isError());
    QCOMPARE(doc.pageCount(), 3);
    std::unique_ptr<Page> page(loadedPage(doc, 0));
    QVERIFY(page);
    const QVector<PageLink> links = page->links();
    QCOMPARE(links.size(), 2);
    bool sawChapter = false;
    bool sawNote = false;
    for (const PageLink& link : links) {
        QVERIFY(!link.external);
        const LinkTarget target = doc.resolveLink(link.uri);
        if (target.isNote) {
            sawNote = true;
            QCOMPARE(target.noteText, QStringLiteral("The first note of the book."));
            QCOMPARE(target.page, 0);
        } else {
            sawChapter = true;
            QCOMPARE(target.page, 2);
        }
    }
    QVERIFY(sawChapter);
    QVERIFY(sawNote);
}
