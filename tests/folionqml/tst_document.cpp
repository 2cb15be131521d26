/*
 * Drives a Document straight from files and devices, without a book session, and checks what it
 * reports on opening, failing, unloading, styling, relayout, direction, outline and kept layouts.
 * Most tests take a QFile from openFixture(), hand it to openBook() and compare the Document with
 * the engine behind it once the pages are there. The Document gets only a raw pointer to the file,
 * so each test declares the file or device before the Document, which then goes first. Work ends
 * through signals, so spies are set up before the call that starts it, and the waits run the event
 * loop.
 */
#include "Document.h"
#include "OutlineItem.h"
#include "Page.h"
#include "ToCModel.h"

#include <folion/Folion.h>
#include <testsupport/TempFiles.h>
#include <testsupport/TrickleDevice.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using folionqml::Document;
using folionqml::ToCModel;

namespace {
// The title that persian.pdf must report; direction_data() pairs it with right to left.
const QString PersianTitle = QString::fromUtf8("کتاب آزمایشی لوملو");

// Returns null when the fixture cannot be opened, so callers check the pointer before they use it.
// The caller owns the file and must keep it while a Document reads from it.
std::unique_ptr<QFile> openFixture(const QString& name)
{
    auto file = std::make_unique<QFile>(testsupport::fixturePath(name));
    if (!file->open(QIODevice::ReadOnly))
        return nullptr;
    return file;
}

// A name that does not end in exactly ".epub" counts as PDF; the comparison is case-sensitive.
QString mimeOf(const QString& name)
{
    return name.endsWith(QLatin1String(".epub")) ? QStringLiteral("application/epub+zip")
                                                 : QStringLiteral("application/pdf");
}

// Opens a fixture and waits for its pages. The file must outlive the document.
bool openBook(Document& doc, QFile& file, const QString& name)
{
    QSignalSpy pages(&doc, &Document::pagesChanged);
    // The outline would otherwise wait for a first page load that these tests never start.
    doc.engine()->setOutlineDelay(0);
    // Type and device both have to be there before load(), which refuses to start when either is
    // missing, as refusedLoads() shows.
    doc.setMime(mimeOf(name));
    doc.setSource(&file);
    doc.load();
    // wait() only sees signals that arrive after it begins. Pages that were already made during
    // load() could let it run out its 20 s, and the page count then still tells that the book
    // opened.
    return pages.wait(20000) || doc.pageCount() > 0;
}
} // namespace

class tst_Document : public QObject
{
    Q_OBJECT

private slots:
    void opening_data()
    {
        QTest::addColumn<bool>("autoLoad");
        QTest::newRow("autoLoad off") << false;
        QTest::newRow("autoLoad on") << true;
    }
    // The same book is opened both ways and has to end in the same state. With autoLoad on, load()
    // is not called here: setting the source after the type is enough to start it.
    void opening()
    {
        QFETCH(bool, autoLoad);
        auto file = openFixture("latin.pdf");
        QVERIFY(file);
        Document doc;
        QSignalSpy loaded(&doc, &Document::documentLoaded);
        QSignalSpy pages(&doc, &Document::pagesChanged);
        doc.setAutoLoad(autoLoad);
        doc.setMime("application/pdf");
        doc.setSource(file.get());
        if (!autoLoad) {
            // 100 ms of running event loop give a load that started by mistake the time to show
            // itself before the counts are compared.
            QTest::qWait(100);
            QCOMPARE(loaded.count(), 0);
            QVERIFY(!doc.isLoaded());
            doc.load();
        }
        // Waits for the pages rather than for documentLoaded, because the checks below need the
        // page objects too.
        QTRY_COMPARE_WITH_TIMEOUT(doc.pageCount(), 6, 20000);
        QCOMPARE(loaded.count(), 1);
        QVERIFY(doc.isLoaded());
        QCOMPARE(doc.title(), QString("Latin Sample"));
        QCOMPARE(doc.direction(), Qt::LeftToRight);
        // Page indexes start at 0: with six pages, 0 to 5 give a page whose number() is its index,
        // while 6 and -1 give null instead of failing.
        QVERIFY(doc.getPage(0));
        QCOMPARE(doc.getPage(5)->number(), 5);
        QVERIFY(!doc.getPage(6));
        QVERIFY(!doc.getPage(-1));

        // A new source drops pages and engine document at once.
        doc.setSource(nullptr);
        // No event loop runs between setSource() and these checks, so the reset has to happen
        // inside the call. Without a book the current page number reads 1.
        QCOMPARE(doc.pageCount(), 0);
        QCOMPARE(doc.currentPageNo(), 1);
    }

    void refusedLoads_data()
    {
        QTest::addColumn<bool>("withSource");
        QTest::addColumn<QString>("mime");
        QTest::newRow("empty mime") << true << QString();
        QTest::newRow("no source") << false << QString("application/pdf");
    }
    // Each row leaves out one of the two things load() needs. Such a load is not reported as a
    // failure: it logs a message, sends neither signal and leaves the engine unloaded.
    void refusedLoads()
    {
        QFETCH(bool, withSource);
        QFETCH(QString, mime);
        auto file = openFixture("latin.pdf");
        QVERIFY(file);
        Document doc;
        QSignalSpy loaded(&doc, &Document::documentLoaded);
        QSignalSpy failed(&doc, &Document::loadingFailed);
        doc.setMime(mime);
        if (withSource)
            doc.setSource(file.get());
        // Has to come before load(). It also makes the message a requirement, since Qt Test fails
        // a test whose announced message never arrives.
        QTest::ignoreMessage(QtCriticalMsg, "Document > bad device or mime (6187AGJ)");
        doc.load();
        QTest::qWait(100);
        QCOMPARE(loaded.count() + failed.count(), 0);
        QCOMPARE(doc.engine()->state(), folion::Folion::Unloaded);
        // A position still at 0 shows that the refused load did not read ahead in the file.
        QCOMPARE(file->pos(), qint64(0));
    }

    void brokenBookFails()
    {
        auto file = openFixture("garbage.pdf");
        QVERIFY(file);
        Document doc;
        QSignalSpy failed(&doc, &Document::loadingFailed);
        doc.setMime("application/pdf");
        doc.setSource(file.get());
        doc.load();
        QVERIFY(failed.wait(20000));
        // The error is the second argument of loadingFailed, hence index 1.
        const common::Error error = failed.first().at(1).value<common::Error>();
        QCOMPARE(error.code(), 3);
        // The reader's failure text names the cause in words a reader can act on; the
        // engine's own words are in the log.
        QCOMPARE(error.message(), QStringLiteral("unexpected error: the file is not a book this reader can open"));
        QCOMPARE(doc.engine()->openFailure(), folion::Folion::NotABook);
        QCOMPARE(doc.pageCount(), 0);
        QVERIFY(!doc.isLoaded());
    }

    void unloadBeforeAnnouncement_data()
    {
        QTest::addColumn<bool>("newSource");
        QTest::newRow("unload") << false;
        QTest::newRow("new source") << true;
    }
    // Unloading and setting a new source must both cancel an announcement that is still on its
    // way, so the two rows expect the same result.
    void unloadBeforeAnnouncement()
    {
        QFETCH(bool, newSource);
        auto file = openFixture("latin.pdf");
        QVERIFY(file);
        Document doc;
        QSignalSpy loaded(&doc, &Document::documentLoaded);
        QSignalSpy engineLoaded(doc.engine(), &folion::Folion::documentLoaded);
        // The book goes away after the engine opened it, before the item heard of it.
        connect(doc.engine(), &folion::Folion::documentLoaded, &doc, [&] {
            if (newSource)
                doc.setSource(nullptr);
            else
                doc.unload();
        });
        doc.setMime("application/pdf");
        doc.setSource(file.get());
        doc.load();
        // Proves that the engine really opened the book. Without this, a load that never got
        // anywhere would also give zero announcements and pass.
        QVERIFY(engineLoaded.wait(20000));
        // Delivers what is still queued for the Document, so that a late announcement would be
        // counted below.
        QCoreApplication::processEvents();
        QCOMPARE(loaded.count(), 0);
        QCOMPARE(doc.pageCount(), 0);
    }

    void cssSource()
    {
        Document doc;
        QSignalSpy css(&doc, &Document::cssChanged);
        QSignalSpy cssSource(&doc, &Document::cssSourceChanged);
        doc.setCssSource("qrc:/Readers/Epub/style2.css");
        // The Document takes the resource as a qrc: URL, while QFile needs the ":/" form of the
        // same path.
        QFile resource(":/Readers/Epub/style2.css");
        QVERIFY(resource.open(QIODevice::ReadOnly));
        QCOMPARE(doc.css(), QString::fromUtf8(resource.readAll()));
        QCOMPARE(css.count(), 1);
        QCOMPARE(cssSource.count(), 1);

        // The pattern accepts any non-empty text: what matters is that a missing stylesheet is
        // logged. Both counts stay at 1 after it, so the failed source is not announced and the
        // style sheet is not replaced.
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(".+"));
        doc.setCssSource("qrc:/Readers/Epub/missing.css");
        QCOMPARE(cssSource.count(), 1);
        QCOMPARE(css.count(), 1);
    }

    // Width, height and font size relayout only on a real change; the layout runs on the
    // document thread and its end is announced.
    void fuzzyLayoutValues()
    {
        auto file = openFixture("book3.epub");
        QVERIFY(file);
        Document doc;
        doc.setWidth(400);
        doc.setHeight(600);
        doc.setFontSize(12);
        QVERIFY(openBook(doc, *file, "book3.epub"));
        // Switched on once the book is open, so that the new width below starts a layout by
        // itself; relayout() is not called in this test.
        doc.setAutoLoad(true);
        QSignalSpy width(&doc, &Document::widthChanged);
        QSignalSpy reset(doc.tocModel(), &QAbstractItemModel::modelReset);
        QSignalSpy laidOut(&doc, &Document::laidOut);
        // About 4e-12 more than 400. As a double this is a different number, so a plain comparison
        // would take it for a change and lay the book out again.
        doc.setWidth(400 * (1 + 1e-14));
        QCOMPARE(width.count(), 0);
        QCOMPARE(doc.width(), 400.0);
        doc.setWidth(420);
        QCOMPARE(width.count(), 1);
        QVERIFY(laidOut.wait(20000));
        // Handles what is still queued, so that a second laidOut from the same change would show
        // in the count.
        QCoreApplication::processEvents();
        QCOMPARE(laidOut.count(), 1);
        // The relayout reloads the table of contents: its entries stay, on their new pages,
        // without a reset of the views.
        QCOMPARE(doc.tocModel()->rowCount(), 4);
        QCOMPARE(reset.count(), 0);
    }

    // A larger font keeps the reading position; the page list waits for reloadPages().
    void relayoutKeepsPosition()
    {
        auto file = openFixture("book3.epub");
        QVERIFY(file);
        Document doc;
        doc.setWidth(400);
        doc.setHeight(600);
        doc.setFontSize(10);
        QVERIFY(openBook(doc, *file, "book3.epub"));
        const int before = doc.pageCount();
        // Leaves room for the position below: with 5 pages it is 3, one before the last index, 4.
        QVERIFY(before > 4);
        const int position = before - 2;
        doc.setCurrentPageNo(position);
        const QString chapter = doc.getCurrentOutline().title;
        // A page is one object for as long as its layout lasts, and goes with it.
        const QPointer<folionqml::Page> shown = doc.getPage(position);
        QVERIFY(shown);
        QCOMPARE(doc.getPage(position), shown.data());

        doc.setFontSize(20);
        QSignalSpy laidOut(&doc, &Document::laidOut);
        doc.relayout();
        QVERIFY(laidOut.wait(20000));
        // Between laidOut and reloadPages() the two counts differ on purpose: the engine has the
        // longer layout while the Document still shows the old list. The current page number has
        // already moved on, because the same text lies further back at the larger size, and the
        // unchanged chapter title confirms the place.
        QVERIFY(doc.engine()->pageCount() > before);
        QCOMPARE(doc.pageCount(), before);
        QVERIFY(doc.currentPageNo() > position);
        QCOMPARE(doc.getCurrentOutline().title, chapter);

        QSignalSpy pages(&doc, &Document::pagesChanged);
        doc.reloadPages();
        QVERIFY(pages.wait(20000));
        QCOMPARE(doc.pageCount(), doc.engine()->pageCount());
        QVERIFY(pages.count() >= 1);
        // The old page object is gone. The same index is still valid, since the book only grew,
        // and now gives a new object that is returned again on the next call.
        QVERIFY(!shown);
        folionqml::Page* next = doc.getPage(position);
        QVERIFY(next);
        QCOMPARE(next->number(), position);
        QCOMPARE(doc.getPage(position), next);
    }

    // Layouts in a row while the reader stays (one page, then two again; a size and back)
    // come back to the page they started on instead of creeping back page start by start.
    void relayoutsInARowKeepTheirPlace_data()
    {
        // Each row changes one value of the base layout, 344 wide at size 14: the first only the
        // width, the second only the font size.
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("fontSize");
        QTest::newRow("one page and back") << 808.0 << 14.0;
        QTest::newRow("a larger size and back") << 344.0 << 18.0;
    }

    void relayoutsInARowKeepTheirPlace()
    {
        QFETCH(double, width);
        QFETCH(double, fontSize);
        auto file = openFixture("long.epub");
        QVERIFY(file);
        Document doc;
        doc.setWidth(344);
        doc.setHeight(508);
        doc.setFontSize(14);
        QVERIFY(openBook(doc, *file, "long.epub"));
        QVERIFY(doc.pageCount() > 100);
        // Asks for a layout and a new page list in one go and waits for both. The page list may
        // already arrive during the wait for laidOut, and a second wait would miss it, so the
        // count is looked at first.
        const auto layOut = [&doc](double w, double em) {
            doc.setWidth(w);
            doc.setFontSize(em);
            QSignalSpy laidOut(&doc, &Document::laidOut);
            QSignalSpy pages(&doc, &Document::pagesChanged);
            doc.relayout();
            doc.reloadPages();
            return laidOut.wait(20000) && (pages.count() > 0 || pages.wait(20000));
        };
        // Pages that begin inside a paragraph, where the start of the page shown next lies
        // before the start of the one read.
        for (const int start : {37, 101, 163}) {
            // Back to the base layout before the page is set, as the start numbers are counted in
            // its pages.
            QVERIFY(layOut(344, 14));
            doc.setCurrentPageNo(start);
            // Three round trips make a small drift visible: losing one page each time would turn
            // 37 into 36 in the first round and 34 in the third.
            for (int round = 0; round < 3; ++round) {
                QVERIFY(layOut(width, fontSize));
                QVERIFY(layOut(344, 14));
                QCOMPARE(doc.currentPageNo(), start);
            }
        }
    }

    void direction_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("direction");
        QTest::newRow("persian") << "persian.pdf" << PersianTitle << int(Qt::RightToLeft);
        QTest::newRow("latin") << "latin.pdf" << "Latin Sample" << int(Qt::LeftToRight);
    }
    void direction()
    {
        QFETCH(QString, fixture);
        QFETCH(QString, title);
        QFETCH(int, direction);
        auto file = openFixture(fixture);
        QVERIFY(file);
        Document doc;
        // Set up before the book opens, because the direction is found during the opening.
        QSignalSpy changed(&doc, &Document::directionChanged);
        QVERIFY(openBook(doc, *file, fixture));
        QCOMPARE(doc.title(), title);
        QCOMPARE(int(doc.direction()), direction);
        QVERIFY(changed.count() >= 1);
        // A direction the host chose wins over the title's.
        const Qt::LayoutDirection chosen = direction == Qt::RightToLeft ? Qt::LeftToRight : Qt::RightToLeft;
        // The opposite of what the title gave, so a choice that was ignored could not pass.
        // Setting LayoutDirectionAuto then withdraws the choice, and the title's direction has to
        // come back.
        doc.setDirection(chosen);
        QCOMPARE(doc.direction(), chosen);
        doc.setDirection(Qt::LayoutDirectionAuto);
        QCOMPARE(int(doc.direction()), direction);
    }

    void currentOutline_data()
    {
        // Pages count from 0. Page 2 has no entry of its own and gives "Part One", the part around
        // it, not "Chapter 1" from the page before.
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("title");
        QTest::newRow("on the first entry") << 0 << "Part One";
        QTest::newRow("on a chapter") << 1 << "Chapter 1";
        QTest::newRow("between chapters") << 2 << "Part One";
        QTest::newRow("on a section") << 4 << "Section 2.1";
        QTest::newRow("on a part") << 5 << "Part Two";
        QTest::newRow("on the last page") << 7 << "Chapter 4";
    }
    void currentOutline()
    {
        QFETCH(int, page);
        QFETCH(QString, title);
        auto file = openFixture("outline.pdf");
        QVERIFY(file);
        Document doc;
        QVERIFY(openBook(doc, *file, "outline.pdf"));
        ToCModel* model = doc.tocModel();
        // The outline may arrive after the pages, so the row count is polled. Only top-level
        // entries count here; the children of "Part One" are asked for through its index.
        QTRY_COMPARE(model->rowCount(), 3);
        QCOMPARE(model->index(0, 0).data(ToCModel::TitleRole).toString(), QString("Part One"));
        QCOMPARE(model->rowCount(model->index(0, 0)), 2);
        QCOMPARE(model->index(2, 0).data(ToCModel::IsExternalRole), QVariant(true));
        doc.setCurrentPageNo(page);
        const folionqml::OutlineItem found = doc.getCurrentOutline();
        QCOMPARE(found.title, title);
        // The entry found may begin on the page or before it, but not after it.
        QCOMPARE(found.globalPage <= page, true);
    }

    // The book opens while its outline's bytes are missing; the model fills once they arrive.
    void contentsFollowTheOpen()
    {
        auto file = openFixture("outline.pdf");
        QVERIFY(file);
        const QByteArray bytes = file->readAll();
        const qint64 start = bytes.indexOf("\n22 0 obj");
        // Up to object 28: the open reads the last 1024 bytes, which must be there.
        const qint64 end = bytes.indexOf("\n28 0 obj");
        // indexOf() gives -1 for a missing marker. A missing start fails the first test, a missing
        // end the second, so the hole cannot be cut in the wrong place.
        QVERIFY(start > 0 && end > start);
        testsupport::TrickleDevice device(bytes, bytes.size());
        device.setHole(start, end);
        QVERIFY(device.open(QIODevice::ReadOnly));
        Document doc;
        // With no delay, the missing bytes are the only thing that can hold the outline back.
        doc.engine()->setOutlineDelay(0);
        doc.engine()->setOpenRetry(400, 10 * 60 * 1000);
        QSignalSpy pages(&doc, &Document::pagesChanged);
        doc.setMime("application/pdf");
        doc.setSource(&device);
        doc.load();
        QVERIFY(pages.wait(20000));
        QCOMPARE(doc.pageCount(), 8);
        // Gives an outline that wrongly loaded without its bytes a moment to reach the model.
        QTest::qWait(20);
        QCOMPARE(doc.tocModel()->rowCount(), 0);
        QVERIFY(!doc.engine()->isOutlineLoaded());
        device.fillHole();
        // Nothing is called on the Document after the hole is filled: the engine has to notice the
        // bytes and the model has to fill by itself.
        QTRY_COMPARE_WITH_TIMEOUT(doc.tocModel()->rowCount(), 3, 10000);
        doc.setCurrentPageNo(4);
        QCOMPARE(doc.getCurrentOutline().title, QStringLiteral("Section 2.1"));
    }

    // A layout's page counts are kept per book file, page size, font size and stylesheet: the
    // book opens again at the same layout from them, at any other from scratch; a damaged file
    // is passed over and written anew.
    void keptLayouts_data()
    {
        // "change" names what differs when the book is opened the second time, empty for nothing.
        // "accelerated" tells whether that opening may use the file kept by the first.
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("accelerated");
        QTest::newRow("the same layout") << QString() << true;
        QTest::newRow("font size") << QStringLiteral("fontSize") << false;
        QTest::newRow("page size") << QStringLiteral("width") << false;
        QTest::newRow("stylesheet") << QStringLiteral("css") << false;
        QTest::newRow("another version of the file") << QStringLiteral("identity") << false;
        QTest::newRow("no identity") << QStringLiteral("no identity") << false;
        QTest::newRow("damaged") << QStringLiteral("damage") << false;
    }
    void keptLayouts()
    {
        QFETCH(QString, change);
        QFETCH(bool, accelerated);
        QTemporaryDir cache;
        // Must be set before the folder is asked for. Each row gets its own empty directory, which
        // the file counts below rely on, and the check on the folder makes sure that the user's
        // real cache is not used.
        qputenv("XDG_CACHE_HOME", cache.path().toUtf8());
        const QString folder = Document::acceleratorFolder();
        QVERIFY(folder.startsWith(cache.path()));
        // Sets all that a kept layout is filed under, so two documents set up here share one path
        // until a value is changed.
        const auto setUp = [](Document& doc) {
            doc.setBookIdentity(QStringLiteral("file\nbook3.epub\n1\n2"));
            doc.setWidth(400);
            doc.setHeight(600);
            doc.setFontSize(14);
            doc.setCss(QStringLiteral("p { line-height: 1.5; }"));
        };
        const auto laidOut = [](Document& doc) {
            QSignalSpy spy(&doc, &Document::laidOut);
            doc.relayout();
            return spy.wait(20000);
        };

        auto file = openFixture("book3.epub");
        QVERIFY(file);
        int pages = 0;
        QString kept;
        {
            Document doc;
            setUp(doc);
            kept = doc.acceleratorPath();
            QVERIFY(kept.startsWith(folder));
            QVERIFY(openBook(doc, *file, "book3.epub"));
            QVERIFY(!doc.engine()->isAccelerated());
            pages = doc.pageCount();
            // The file is written some time after the pages are there, so its arrival is polled.
            QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(kept), 10000);
            // The mask keeps the owner, group and other bits and leaves out Qt's bits for the
            // current user, which depend on who runs the test. What remains must be read and write
            // for the owner and nothing for anyone else.
            QCOMPARE(int(QFileInfo(kept).permissions() & 0x7077), int(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        }
        if (change == QLatin1String("damage")) {
            QFile damaged(kept);
            // Opening with WriteOnly empties the file first, so only the 200 filler bytes remain
            // under the name the next document looks for.
            QVERIFY(damaged.open(QIODevice::WriteOnly));
            damaged.write(QByteArray(200, 'x'));
        }

        Document doc;
        setUp(doc);
        if (change == QLatin1String("fontSize"))
            doc.setFontSize(16);
        else if (change == QLatin1String("width"))
            doc.setWidth(420);
        else if (change == QLatin1String("css"))
            doc.setCss(QStringLiteral("p { line-height: 1.6; }"));
        else if (change == QLatin1String("identity"))
            doc.setBookIdentity(QStringLiteral("file\nbook3.epub\n1\n3"));
        else if (change == QLatin1String("no identity"))
            doc.setBookIdentity(QString());
        // The path is the key: it stays the same only where no value changed. Damage touches the
        // content and not the key, so that row finds the file and has to reject it.
        QCOMPARE(doc.acceleratorPath() == kept, change.isEmpty() || change == QLatin1String("damage"));
        QVERIFY(openBook(doc, *file, "book3.epub"));
        QCOMPARE(doc.engine()->isAccelerated(), accelerated);
        // The damaged row is laid out from scratch but with the same values, so it has to reach
        // the same number of pages.
        if (accelerated || change == QLatin1String("damage"))
            QCOMPARE(doc.pageCount(), pages);
        QVERIFY(laidOut(doc));
        QCOMPARE(doc.engine()->pageCount(), doc.pageCount());
        // Without an identity there is nothing to file a layout under, so the folder still holds
        // only the first document's file.
        if (change == QLatin1String("no identity")) {
            QCOMPARE(QDir(folder).entryList(QDir::Files).size(), 1);
            return;
        }
        // Each layout has its file, the damaged one written again.
        const int files = change.isEmpty() || change == QLatin1String("damage") ? 1 : 2;
        QTRY_COMPARE_WITH_TIMEOUT(QDir(folder).entryList(QDir::Files).size(), files, 10000);
        // A third document with the first one's values must open from a kept file in the remaining
        // rows: the damaged file has been replaced, and a layout with other values has not pushed
        // out the first.
        Document again;
        setUp(again);
        QVERIFY(openBook(again, *file, "book3.epub"));
        QVERIFY(again.engine()->isAccelerated());
        QCOMPARE(again.pageCount(), pages);
    }

    void noOutline()
    {
        auto file = openFixture("latin.pdf");
        QVERIFY(file);
        Document doc;
        QVERIFY(openBook(doc, *file, "latin.pdf"));
        QCOMPARE(doc.tocModel()->rowCount(), 0);
        const folionqml::OutlineItem none = doc.getCurrentOutline();
        QVERIFY(none.title.isEmpty());
        // Page 0 is a real page, so "no entry" is told by -1 in the number fields and an empty
        // title.
        QCOMPARE(none.globalPage, -1);
        QCOMPARE(none.page, -1);
        QCOMPARE(none.chapter, -1);
    }
};

// The moc include below is needed because the class with Q_OBJECT is defined in this .cpp and not
// in a header.
QTEST_MAIN(tst_Document)
#include "tst_document.moc"
