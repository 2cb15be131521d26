/*
 * Checks text search over whole books: stepping between hits, searches without result, streaming
 * over a long book, and interruption. Each test opens a fixture with openBook(), hands its
 * Document to a fresh SearchModel and sets a text; hits then arrive through the event loop, so a
 * test must keep that loop turning before it looks at the results. Positions are compared as
 * "index@page" strings, with both numbers counted from 0. The expected numbers are tied to the
 * fixtures: 4 hits on each of 2 pages in persian.pdf, and 320 searched pages in large.pdf.
 */
#include "Document.h"
#include "SearchModel.h"

#include <folion/Folion.h>
#include <testsupport/TempFiles.h>

#include <QFile>
#include <QElapsedTimer>
#include <QSet>
#include <QtTest>

#include <memory>

using folionqml::Document;
using folionqml::SearchModel;

namespace {
// "متن" as a reader types it; persian.pdf keeps it in presentation forms, 4 times a page.
const QString Matn = QString::fromUtf8("متن");

// Members are destroyed in reverse order, so the document goes before the file it was given as its
// source. Swapping the two would leave the document with a deleted device.
struct Book
{
    std::unique_ptr<QFile> file;
    std::unique_ptr<Document> doc;
};

// Failure gives an empty Book, which is why each caller checks book.doc before going on.
Book openBook(const QString& name)
{
    Book book;
    book.file = std::make_unique<QFile>(testsupport::fixturePath(name));
    if (!book.file->open(QIODevice::ReadOnly))
        return {};
    book.doc = std::make_unique<Document>();
    QSignalSpy pages(book.doc.get(), &Document::pagesChanged);
    book.doc->engine()->setOutlineDelay(0);
    book.doc->setMime(QStringLiteral("application/pdf"));
    book.doc->setSource(book.file.get());
    book.doc->load();
    // wait() only notices a signal that comes while it waits. Should the page list have come
    // earlier, inside load(), the page count still tells that the book is open.
    if (!pages.wait(20000) && book.doc->pageCount() == 0)
        return {};
    return book;
}

// True once the search has stopped, false after 30 seconds. It relies on setText() marking the
// search as running before it returns; otherwise the wait could end ahead of the first answer.
bool searchAll(SearchModel& search, const QString& text)
{
    search.setText(text);
    return QTest::qWaitFor([&] { return !search.isRunning(); }, 30000);
}

// Where the current hit is: "index@page".
QString at(const SearchModel& search)
{
    return QStringLiteral("%1@%2").arg(search.currentIndex()).arg(search.currentPage());
}
} // namespace

class tst_SearchModel : public QObject
{
    Q_OBJECT

private slots:
    // Hits 0 to 3 lie on page 0 and hits 4 to 7 on page 1. Each row lists the position after every
    // single move, so a wrong step shows where it happened.
    void navigation_data()
    {
        QTest::addColumn<int>("fromPage");
        QTest::addColumn<QString>("moves"); // n next, p previous
        QTest::addColumn<QStringList>("path");
        QTest::newRow("first hit of the book") << 0 << "" << QStringList{};
        QTest::newRow("next across pages") << 0 << "nnnn" << QStringList{"1@0", "2@0", "3@0", "4@1"};
        QTest::newRow("previous back") << 0 << "nnnnp" << QStringList{"1@0", "2@0", "3@0", "4@1", "3@0"};
        // From hit 0 a step back lands on the last hit, 7 on page 1, and a step forward from there
        // returns to 0.
        QTest::newRow("previous wraps to the last") << 0 << "pn" << QStringList{"7@1", "0@0"};
        QTest::newRow("from the reader's page") << 1 << "p" << QStringList{"3@0"};
    }
    void navigation()
    {
        QFETCH(int, fromPage);
        QFETCH(QString, moves);
        QFETCH(QStringList, path);
        Book book = openBook("persian.pdf");
        QVERIFY(book.doc);
        // The page is set before the search starts, because the first current hit is expected on
        // the reader's page and not at the start of the book.
        book.doc->setCurrentPageNo(fromPage);
        SearchModel search;
        search.setDocument(book.doc.get());
        QVERIFY(searchAll(search, Matn));
        QCOMPARE(search.hitCount(), 8);
        QCOMPARE(search.searchedPages(), 2);
        // With 4 hits a page, starting from page 1 must select hit 4, "4@1".
        QCOMPARE(at(search), QStringLiteral("%1@%2").arg(fromPage * 4).arg(fromPage));
        QCOMPARE(search.hitsOn(fromPage).size(), 4);
        QStringList walked;
        for (const QChar move : moves) {
            move == 'n' ? search.next() : search.previous();
            walked << at(search);
        }
        QCOMPARE(walked, path);
    }

    void nothingToFind_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << QString();
        QTest::newRow("no such word") << QString::fromUtf8("کتابخانه");
        QTest::newRow("only a joiner") << QString::fromUtf8("\u200c");
    }
    void nothingToFind()
    {
        QFETCH(QString, text);
        Book book = openBook("persian.pdf");
        QVERIFY(book.doc);
        SearchModel search;
        search.setDocument(book.doc.get());
        // A successful search first, so that the second one has 8 old hits and a current index to
        // clear.
        QVERIFY(searchAll(search, Matn));
        QVERIFY(searchAll(search, text));
        QCOMPARE(search.hitCount(), 0);
        QCOMPARE(search.currentIndex(), -1);
        QVERIFY(search.hitsOn(0).isEmpty());
        // Moving through an empty hit list must leave the index at -1.
        search.next();
        search.previous();
        QCOMPARE(search.currentIndex(), -1);
    }

    // A long book: the hits come page by page while the event loop keeps turning.
    void streams()
    {
        Book book = openBook("large.pdf");
        QVERIFY(book.doc);
        SearchModel search;
        search.setDocument(book.doc.get());
        QSignalSpy pages(&search, &SearchModel::pageHitsChanged);
        // Turned by hand, so that the count does not hang on how long the search takes.
        int turnsWhileRunning = 0;
        QSet<int> pagesSeen;
        QElapsedTimer clock;
        clock.start();
        search.setText(QStringLiteral("LARGE document"));
        while (search.isRunning() && clock.elapsed() < 30000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            ++turnsWhileRunning;
            // Stores the signal count seen after each turn. Hits delivered in one burst would
            // leave only one or two different counts, a stream leaves many.
            pagesSeen.insert(pages.count());
        }
        QVERIFY(!search.isRunning());
        QCOMPARE(search.searchedPages(), 320);
        QCOMPARE(search.hitCount(), 320);
        QVERIFY(pages.count() >= 320);
        QVERIFY2(turnsWhileRunning > 10, qPrintable(QString::number(turnsWhileRunning)));
        // Page by page: the turns saw the hits grow, not all at once.
        QVERIFY2(pagesSeen.size() > 2, qPrintable(QString::number(pagesSeen.size())));
        // A new document stands at its page 1.
        QCOMPARE(at(search), QStringLiteral("1@1"));
    }

    // The book goes away in the middle of a search, or a new text comes: no late answers.
    void interrupted_data()
    {
        QTest::addColumn<bool>("deleteDocument");
        QTest::newRow("document deleted") << true;
        QTest::newRow("text replaced") << false;
    }
    void interrupted()
    {
        QFETCH(bool, deleteDocument);
        Book book = openBook("large.pdf");
        QVERIFY(book.doc);
        SearchModel search;
        search.setDocument(book.doc.get());
        search.setText(QStringLiteral("document"));
        QVERIFY(QTest::qWaitFor([&] { return search.searchedPages() >= 3; }, 30000));
        // Makes sure the interruption really falls in the middle: a search already finished would
        // let both rows pass without testing anything.
        QVERIFY(search.isRunning());
        if (deleteDocument) {
            // The model still points to this document, so it must stop and drop the pointer by
            // itself.
            book.doc.reset();
            QVERIFY(!search.isRunning());
            QCOMPARE(search.document(), nullptr);
            search.setText(QStringLiteral("page"));
            // Time for answers already queued to be delivered; they must not bring hits back.
            QTest::qWait(50);
            QCOMPARE(search.hitCount(), 0);
            QVERIFY(!search.isRunning());
        } else {
            QVERIFY(searchAll(search, QStringLiteral("page 170")));
            // Hits left over from the search for "document" would push this count above 1.
            QCOMPARE(search.hitCount(), 1);
            QCOMPARE(at(search), QStringLiteral("0@169"));
        }
    }
};

QTEST_MAIN(tst_SearchModel)
#include "tst_searchmodel.moc"
