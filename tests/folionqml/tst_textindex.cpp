// Places in a reflowable book's text: the "chapter:offset" form, and the pages a place is on
// at one layout and at another, over a real book.
#include "ChapterTable.h"
#include "Document.h"
#include "TextIndex.h"

#include <folion/Folion.h>
#include <testsupport/TempFiles.h>

#include <QFile>
#include <QtTest>

#include <memory>

using folionqml::Document;
using folionqml::TextIndex;

class tst_TextIndex : public QObject
{
    Q_OBJECT

private:
    // Lays the book out at a page size and waits for the page list of that layout.
    static bool layOut(Document& doc, double width, double height, double em)
    {
        QSignalSpy pages(&doc, &Document::pagesChanged);
        doc.setWidth(width);
        doc.setHeight(height);
        doc.setFontSize(em);
        doc.relayout();
        doc.reloadPages();
        return pages.wait(20000);
    }

    // The counts of a page's chapter, once the document thread has sent them.
    static int startOf(TextIndex* index, int page)
    {
        int start = -1;
        (void)QTest::qWaitFor([&] { return (start = index->pageStart(page)) >= 0; }, 20000);
        return start;
    }

private slots:
    void places_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<int>("chapter");
        QTest::addColumn<int>("offset");
        QTest::newRow("place") << "3:120" << true << 3 << 120;
        QTest::newRow("start") << "0:0" << true << 0 << 0;
        QTest::newRow("empty") << "" << false << 0 << 0;
        QTest::newRow("no offset") << "3:" << false << 0 << 0;
        QTest::newRow("no chapter") << ":4" << false << 0 << 0;
        QTest::newRow("negative chapter") << "-1:2" << false << 0 << 0;
        QTest::newRow("negative offset") << "2:-4" << false << 0 << 0;
        QTest::newRow("letters") << "a:b" << false << 0 << 0;
        QTest::newRow("page number") << "17" << false << 0 << 0;
    }
    void places()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        int chapter = 0, offset = 0;
        QCOMPARE(TextIndex::parse(text, &chapter, &offset), valid);
        if (!valid)
            return;
        QTEST(chapter, "chapter");
        QTEST(offset, "offset");
        QCOMPARE(TextIndex::format(chapter, offset), text);
    }

    // The chapter of a page and the first page of a chapter, from the pages of each chapter.
    void chapters_data()
    {
        QTest::addColumn<QVector<int>>("pages");
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("chapter"); // -1: outside the book
        QTest::addColumn<int>("first");   // the chapter's first page
        const QVector<int> book{3, 1, 4};
        QTest::newRow("first page") << book << 0 << 0 << 0;
        QTest::newRow("last page") << book << 7 << 2 << 4;
        QTest::newRow("a chapter's last page") << book << 2 << 0 << 0;
        QTest::newRow("the next chapter's first") << book << 3 << 1 << 3;
        QTest::newRow("a chapter of one page") << book << 4 << 2 << 4;
        QTest::newRow("past the end") << book << 8 << -1 << 0;
        QTest::newRow("before the start") << book << -1 << -1 << 0;
        QTest::newRow("empty chapters passed over") << QVector<int>{0, 2, 0, 0, 1} << 2 << 4 << 2;
        QTest::newRow("empty first chapter") << QVector<int>{0, 2, 0, 0, 1} << 0 << 1 << 0;
        QTest::newRow("a negative count is none") << QVector<int>{2, -5, 1} << 2 << 2 << 2;
        QTest::newRow("empty book") << QVector<int>() << 0 << -1 << 0;
        QTest::newRow("no pages") << QVector<int>{0, 0} << 0 << -1 << 0;
    }
    void chapters()
    {
        QFETCH(QVector<int>, pages);
        QFETCH(int, page);
        QFETCH(int, chapter);
        const folionqml::ChapterTable table(pages);
        QCOMPARE(table.chapterOf(page), chapter);
        if (chapter >= 0)
            QTEST(table.firstPage(chapter), "first");
        QCOMPARE(table.chapterCount(), pages.size());
        QCOMPARE(table.firstPage(-1), 0);
        QCOMPARE(table.firstPage(pages.size()), table.pageCount());
        QCOMPARE(table.firstPage(pages.size() + 5), table.pageCount());
    }

    void order()
    {
        QVERIFY(TextIndex::compare("1:900", "2:0") < 0);
        QVERIFY(TextIndex::compare("2:10", "2:9") > 0);
        QCOMPARE(TextIndex::compare("2:10", "2:10"), 0);
        QVERIFY(TextIndex::compare("", "0:0") < 0);
    }

    // A place names the same character after a new layout, on the page that now holds it.
    void placesAcrossLayouts()
    {
        auto file = std::make_unique<QFile>(testsupport::fixturePath("book2.epub"));
        QVERIFY(file->open(QIODevice::ReadOnly));
        Document doc;
        QSignalSpy pages(&doc, &Document::pagesChanged);
        doc.engine()->setOutlineDelay(0);
        doc.setMime(QStringLiteral("application/epub+zip"));
        doc.setSource(file.get());
        doc.load();
        QVERIFY(pages.wait(20000) || doc.pageCount() > 0);
        QVERIFY(layOut(doc, 400, 600, 12));
        TextIndex* index = doc.textIndex();
        QVERIFY(doc.chapterPageCount(0) >= 3);

        QCOMPARE(startOf(index, 0), 0);
        const int first = index->pageLength(0);
        QVERIFY(first > 100);
        QCOMPARE(startOf(index, 1), first);
        const QString place = index->location(1, 5);
        QCOMPARE(place, QStringLiteral("0:%1").arg(first + 5));
        QCOMPARE(index->pageOf(place), 1);
        QVERIFY(index->exists(place));
        // Another edition's places: no page, known to be missing.
        const QString past = index->moved(place, 10000000);
        QCOMPARE(index->moved(past, 1), past);
        QCOMPARE(index->moved(place, -10000000), QStringLiteral("0:0"));
        QVERIFY(!index->exists(TextIndex::format(0, past.section(':', 1).toInt() + 1)));
        QVERIFY(index->isKnown(QStringLiteral("0:999999")));
        QCOMPARE(index->pageOf(QStringLiteral("40:0")), -1);
        QVERIFY(!index->exists(QStringLiteral("40:0")));
        // A range from the place to the second chapter: all of page 1 from the place on.
        const QVariantMap range = index->pageRange(1, place, QStringLiteral("1:3"));
        QCOMPARE(range.value("from").toInt(), 5);
        QCOMPARE(range.value("to").toInt(), index->pageLength(1));
        QVERIFY(index->pageRange(0, place, QStringLiteral("1:3")).isEmpty());

        // Larger type: more pages, the place further on, its page's range still holds it.
        QVERIFY(layOut(doc, 400, 600, 20));
        QVERIFY(doc.chapterPageCount(0) > 3);
        int page = -1;
        QVERIFY(QTest::qWaitFor([&] { return (page = index->pageOf(place)) >= 0; }, 20000));
        QVERIFY(page >= 1);
        const int start = startOf(index, page);
        QVERIFY(start <= first + 5 && first + 5 < start + index->pageLength(page));
        QCOMPARE(index->location(page, first + 5 - start), place);
    }
};

QTEST_MAIN(tst_TextIndex)
#include "tst_textindex.moc"
