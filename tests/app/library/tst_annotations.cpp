/*
 * Exercises the annotation store from outside: it adds highlights, notes and bookmarks, then
 * checks what a second object restores from the same key. Most tests get their object from open(),
 * which keys it by user, book and product; one uses a file identity instead. Because a new object
 * has to load what an earlier one saved, a repeated open() is the check that a change reached the
 * disk. All tests share one storage root inside a temporary directory, and it is emptied before
 * each of them. The later tests feed in damaged files and bad imports, and check the text of the
 * exports.
 */
#include "account/UserController.h"
#include "library/AnnotationLocation.h"
#include "library/Annotations.h"

#include <testsupport/TempFiles.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

// The highlights, notes and bookmarks of a book: kept per user and book, in book order, in
// owner-only files that a sign-out leaves; damaged files and hostile imports lose nothing;
// the export reads back.
class TestAnnotations : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls initTestCase() once and init() before each test function, including before
    // each data row. A slot ending in _data supplies the rows for the slot with the same name
    // before the suffix, so the two must be renamed together.
    void initTestCase();
    void init();
    void keptPerUserBookAndProduct();
    void bookOrderAndBookmarks();
    void localBooksByIdentity();
    void signOutKeepsThem();
    void ownerOnlyFiles();
    void damagedFileKeptAside_data();
    void damagedFileKeptAside();
    void placeNotInThisEdition();
    void exportImportRoundTrip();
    void refusedImports_data();
    void refusedImports();
    void markdownEscaped();

private:
    // The key has to be set before restore(), which loads the annotations for it. Each call builds
    // a separate object, so two calls with the same numbers share nothing but the stored file.
    static std::unique_ptr<Annotations> open(qint64 user, qint64 book, qint64 product);
    static QVariantMap at(int page, double y, double x = 100)
    {
        return AnnotationLocation::page(page, x, y);
    }
    // One rectangle centred on y: for y = 100 it covers 94 to 106 downwards and 90 to 290 across.
    // That is why the point (150, 100) hits the highlight in keptPerUserBookAndProduct().
    static QVariantList rects(int page, double y)
    {
        return {QVariantMap{{"page", page}, {"x", 90}, {"y", y - 6}, {"w", 200}, {"h", 12}}};
    }

    // Being a member, it outlives all the tests, which keep both their storage and their import
    // files in it.
    testsupport::TempFiles m_home;
};

std::unique_ptr<Annotations> TestAnnotations::open(qint64 user, qint64 book, qint64 product)
{
    auto a = std::make_unique<Annotations>();
    a->setUserId(user);
    a->setBookId(book);
    a->setProductId(product);
    a->setTitle(QStringLiteral("Sample"));
    a->restore();
    return a;
}

void TestAnnotations::initTestCase()
{
    // On Linux QStandardPaths reads these variables, so they are set before the first Annotations
    // exists. init() deletes the storage root recursively, which must never be the directory of a
    // real user.
    qputenv("XDG_CONFIG_HOME", m_home.filePath(QStringLiteral("config")).toLocal8Bit());
    qputenv("XDG_DATA_HOME", m_home.filePath(QStringLiteral("data")).toLocal8Bit());
    QCoreApplication::setOrganizationName(QStringLiteral("LumeloTest"));
    QCoreApplication::setApplicationName(QStringLiteral("AnnotationsTest"));
}

void TestAnnotations::init()
{
    QDir(Annotations::root()).removeRecursively();
}

void TestAnnotations::keptPerUserBookAndProduct()
{
    QString id;
    {
        // The inner block destroys this object before the next open(), so the values compared
        // below come from the saved file and not from memory.
        auto a = open(42, 304, 3041);
        id = a->addHighlight(at(2, 100), at(2, 120), 1, QStringLiteral("some words"), rects(2, 100));
        QVERIFY(!id.isEmpty());
        QVERIFY(a->setNote(id, QStringLiteral("یادداشت")));
    }
    auto again = open(42, 304, 3041);
    QCOMPARE(again->count(), 1);
    const QVariantMap kept = again->get(id);
    QCOMPARE(kept.value("color").toInt(), 1);
    QCOMPARE(kept.value("note").toString(), QStringLiteral("یادداشت"));
    QCOMPARE(kept.value("excerpt").toString(), QStringLiteral("some words"));
    // Pages count from 0 in a place and from 1 in the label, so page 2 is shown as 3.
    QCOMPARE(kept.value("pageLabel").toInt(), 3);
    QCOMPARE(again->highlightsOnPage(2).size(), 1);
    QCOMPARE(again->highlightAt(2, 150, 100), id);
    // Another user, another product of the book, another book: none of them.
    QCOMPARE(open(43, 304, 3041)->count(), 0);
    QCOMPARE(open(42, 304, 3042)->count(), 0);
    QCOMPARE(open(42, 305, 3041)->count(), 0);
    // Without a whole key nothing is kept.
    auto none = open(0, 304, 3041);
    // With user 0 the highlight still gets an id and lives in its object, but the next open() with
    // the same numbers finds nothing.
    QVERIFY(!none->addHighlight(at(0, 10), at(0, 20), 0, QStringLiteral("x")).isEmpty());
    QCOMPARE(open(0, 304, 3041)->count(), 0);
}

void TestAnnotations::bookOrderAndBookmarks()
{
    auto a = open(42, 1, 2);
    // Added out of order on purpose: page 5 first, then page 1 at y = 500, then page 1 at y = 100.
    // The list checked further down must come out sorted by place.
    a->addHighlight(at(5, 300), at(5, 320), 0, QStringLiteral("five"));
    a->addHighlight(at(1, 500), at(2, 20), 2, QStringLiteral("one to two"));
    a->addHighlight(at(1, 100), at(1, 110), 3, QStringLiteral("one, higher"));
    QVERIFY(a->togglePageBookmark(3));
    // Ends given the other way round (a right-to-left line) are put in order.
    const QString turned = a->addHighlight(at(1, 100, 300), at(1, 100, 120), 1, QStringLiteral("rtl"));
    QCOMPARE(a->get(turned).value("start").toMap().value("x").toDouble(), 120.0);
    a->remove(turned);
    // On one right-to-left line, the place read first (its character comes first) is first,
    // though it stands further right.
    auto r = open(42, 1, 9);
    // The last argument is the character position. These run 30 to 40 at x = 100 and 2 to 12 at x
    // = 300, on the same y; sorting by x would put "second" first, sorting by character does not.
    r->addHighlight(AnnotationLocation::page(0, 100, 50, 30), AnnotationLocation::page(0, 60, 50, 40), 0, "second");
    r->addHighlight(AnnotationLocation::page(0, 300, 50, 2), AnnotationLocation::page(0, 200, 50, 12), 0, "first");
    QCOMPARE(r->data(r->index(0), Annotations::ExcerptRole).toString(), QStringLiteral("first"));
    // Bad places and colours are refused.
    QVERIFY(a->addHighlight(at(4, 10), AnnotationLocation::text(1, 1), 0, QString()).isEmpty());
    QVERIFY(a->addHighlight(at(4, 10), at(4, 20), 4, QString()).isEmpty());
    QVERIFY(a->addHighlight(QVariantMap{{"kind", "page"}, {"page", -1}}, at(4, 20), 0, QString()).isEmpty());
    QStringList order;
    // Joins excerpt and type, so the page bookmark, which has no excerpt, appears as "/bookmark".
    for (int i = 0; i < a->rowCount(); ++i)
        order << a->data(a->index(i), Annotations::ExcerptRole).toString() + "/" + a->data(a->index(i), Annotations::TypeRole).toString();
    QCOMPARE(order, QStringList({"one, higher/highlight", "one to two/highlight", "/bookmark", "five/highlight"}));
    QVERIFY(!a->bookmarkOnPage(3).isEmpty());
    QVERIFY(a->bookmarkOnPage(4).isEmpty());
    // Toggling returns true when it sets a bookmark and false when it takes one away.
    QVERIFY(!a->togglePageBookmark(3));
    QVERIFY(a->bookmarkOnPage(3).isEmpty());
    // A spread of text: one bookmark anywhere within it.
    auto e = open(42, 1, 3);
    // The bookmark counts as lying at its start, 400. The range 0 to 500 contains it, while 401
    // onwards does not, although it overlaps the 400 to 900 given here. Toggling 300 to 500
    // therefore removes it and leaves the count at 0.
    QVERIFY(e->toggleBookmark(AnnotationLocation::text(2, 400), AnnotationLocation::text(2, 900)));
    QVERIFY(!e->bookmarkIn(AnnotationLocation::text(2, 0), AnnotationLocation::text(2, 500)).isEmpty());
    QVERIFY(e->bookmarkIn(AnnotationLocation::text(2, 401), AnnotationLocation::text(3, 0)).isEmpty());
    QVERIFY(!e->toggleBookmark(AnnotationLocation::text(2, 300), AnnotationLocation::text(2, 500)));
    QCOMPARE(e->count(), 0);
    // Recolour and remove.
    const QString id = a->data(a->index(0), Annotations::IdRole).toString();
    QVERIFY(a->setColor(id, 2));
    // The first object is still alive here, so setColor() must have saved by the time it returned.
    QCOMPARE(open(42, 1, 2)->get(id).value("color").toInt(), 2);
    QVERIFY(a->remove(id));
    // Three highlights and a bookmark were added; the bookmark was toggled off and one highlight
    // removed, which leaves two.
    QCOMPARE(open(42, 1, 2)->count(), 2);
}

void TestAnnotations::localBooksByIdentity()
{
    const QString identity = QString(64, QLatin1Char('a'));
    {
        // No user is set, and the loop below finds this bookmark under user 0 but not under user
        // 42.
        Annotations a;
        a.setFileIdentity(identity);
        a.restore();
        a.togglePageBookmark(0);
    }
    for (qint64 user : {0, 42}) {
        Annotations b;
        b.setUserId(user);
        b.setFileIdentity(identity);
        b.restore();
        QCOMPARE(b.count(), user == 0 ? 1 : 0); // signed out: the local profile
    }
    // An identity that is no identity names no file.
    QVERIFY(Annotations::pathOfFile(0, QStringLiteral("../../x")).isEmpty());
}

void TestAnnotations::signOutKeepsThem()
{
    open(42, 304, 3041)->togglePageBookmark(7);
    UserController controller;
    controller.logOut();
    QCOMPARE(open(42, 304, 3041)->count(), 1);
}

void TestAnnotations::ownerOnlyFiles()
{
    open(42, 304, 3041)->togglePageBookmark(7);
    const QString file = Annotations::pathOf(42, 304, 3041);
    QVERIFY(QFile::exists(file));
    // Masks out the owner's bits, so the comparisons fail if group or others hold any right. The
    // file, its directory and the root are checked separately.
    const auto others = QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther
        | QFile::ExeGroup | QFile::ExeOther;
    QCOMPARE(QFile::permissions(file) & others, QFile::Permissions());
    QCOMPARE(QFile::permissions(QFileInfo(file).path()) & others, QFile::Permissions());
    QCOMPARE(QFile::permissions(Annotations::root()) & others, QFile::Permissions());
}

void TestAnnotations::damagedFileKeptAside_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("cut short") << QByteArray("{\"kind\":\"lumelo-annotations\",\"version\":1,\"annota");
    // The length is given because the data starts with a zero byte, where a plain C string would
    // end.
    QTest::newRow("not JSON") << QByteArray("\x00\x01garbage", 9);
    QTest::newRow("another book's") << QByteArray(
        "{\"kind\":\"lumelo-annotations\",\"version\":1,\"book\":\"store/9/9\",\"annotations\":[]}");
    QTest::newRow("a wrong type") << QByteArray(
        "{\"kind\":\"lumelo-annotations\",\"version\":1,\"book\":\"store/304/3041\",\"annotations\":"
        "[{\"id\":\"a\",\"type\":\"bookmark\",\"start\":{\"kind\":\"page\",\"page\":\"two\"}}]}");
    QTest::newRow("too deep") << QByteArray(200, '[') + QByteArray(200, ']');
}

void TestAnnotations::damagedFileKeptAside()
{
    QFETCH(QByteArray, bytes);
    const QString file = Annotations::pathOf(42, 304, 3041);
    // init() has removed the whole root, so the directory must be made before a file can be
    // planted in it.
    QVERIFY(QDir().mkpath(QFileInfo(file).path()));
    {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // Must come before open(), which emits the warning while restoring. It is also a check: Qt
    // Test fails the test if the expected message never arrives.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("kept annotations .* \\[AN-R1\\]"));
    auto a = open(42, 304, 3041);
    QCOMPARE(a->count(), 0);
    // Kept aside whole, and a new note does not write over it.
    a->togglePageBookmark(1);
    const QStringList aside = QDir(QFileInfo(file).path()).entryList({"304-3041.json.damaged-*"}, QDir::Files);
    QCOMPARE(aside.size(), 1);
    QFile kept(QFileInfo(file).path() + "/" + aside.first());
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), bytes);
    QCOMPARE(open(42, 304, 3041)->count(), 1);
}

void TestAnnotations::placeNotInThisEdition()
{
    auto a = open(42, 1, 2);
    const QString far = a->addHighlight(at(40, 10), at(40, 20), 0, QStringLiteral("far"), rects(40, 10));
    const QString near = a->addHighlight(at(1, 10), at(1, 20), 0, QStringLiteral("near"), rects(1, 10));
    const QString moved = a->togglePageBookmark(2) ? a->bookmarkOnPage(2) : QString();
    // The file opened now has 10 pages, and the reader did not find the bookmark's text.
    a->setPageCount(10);
    a->setFound(moved, false);
    QCOMPARE(a->count(), 3);
    QCOMPARE(a->get(far).value("found").toBool(), false);
    QCOMPARE(a->get(near).value("found").toBool(), true);
    QCOMPARE(a->get(moved).value("found").toBool(), false);
    QVERIFY(a->exportText("markdown").contains(QStringLiteral("not found in this edition")));
    // Nothing of them is dropped from the file either.
    QCOMPARE(open(42, 1, 2)->count(), 3);
}

void TestAnnotations::exportImportRoundTrip()
{
    auto a = open(42, 7, 8);
    const QString h = a->addHighlight(at(1, 100), at(1, 140), 3, QStringLiteral("روزی روزگاری"), rects(1, 100));
    a->setNote(h, QStringLiteral("a note\nwith two lines"));
    a->togglePageBookmark(4, QStringLiteral("page five"));
    const QString json = a->exportText("json");
    const QString path = m_home.filePath("notes.json");
    QVERIFY(a->exportTo(QUrl::fromLocalFile(path).toString(), "json"));

    // Into an empty store of the same book: all of it.
    QDir(Annotations::root()).removeRecursively();
    auto b = open(42, 7, 8);
    // The return value counts the annotations added or changed; 0 means nothing differed and -1
    // means the import was refused.
    QCOMPARE(b->importFrom(path), 2);
    QCOMPARE(b->exportText("json").size(), json.size());
    QCOMPARE(b->get(b->data(b->index(0), Annotations::IdRole).toString()).value("note").toString(),
             QStringLiteral("a note\nwith two lines"));
    QCOMPARE(b->data(b->index(0), Annotations::RectsRole).toList().size(), 1);

    // Merged by place: the same highlight takes the imported colour, a new one is added,
    // nothing is doubled.
    const QString bh = b->data(b->index(0), Annotations::IdRole).toString();
    b->setColor(bh, 0);
    b->addHighlight(at(9, 10), at(9, 20), 1, QStringLiteral("only here"));
    // The file holds two entries, but the bookmark is already there unchanged, so only the
    // recoloured highlight counts. The highlight keeps its id bh.
    QCOMPARE(b->importFrom(path), 1);
    QCOMPARE(b->count(), 3);
    QCOMPARE(b->get(bh).value("color").toInt(), 3);
    QCOMPARE(open(42, 7, 8)->count(), 3);
    QCOMPARE(b->importFrom(path), 0);
}

void TestAnnotations::refusedImports_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("problem");
    // Left open so that a row can append its array and the closing brace. The book matches the
    // store opened in refusedImports(), so these rows are refused for their own content and not as
    // another book's.
    const QByteArray head = "{\"kind\":\"lumelo-annotations\",\"version\":1,\"book\":\"store/7/8\",\"annotations\":";
    QTest::newRow("another book") << QByteArray(
        "{\"kind\":\"lumelo-annotations\",\"version\":1,\"book\":\"store/7/9\",\"annotations\":[]}")
                                  << "These notes belong to another book.";
    QTest::newRow("not ours") << QByteArray("{\"hello\":1}") << "This is not a notes file of Lumelo.";
    QTest::newRow("not JSON") << QByteArray("<html></html>") << "This is not a notes file of Lumelo.";
    QTest::newRow("newer") << QByteArray("{\"kind\":\"lumelo-annotations\",\"version\":9,\"annotations\":[]}")
                           << "This notes file was written by a newer version of Lumelo.";
    QTest::newRow("deeply nested") << head + QByteArray(100000, '[') + QByteArray(100000, ']') + "}"
                                   << "This is not a notes file of Lumelo.";
    QTest::newRow("huge") << head + "[\"" + QByteArray(Annotations::MaxFileBytes, 'x') + "\"]}"
                          << "This file is too large to be a notes file.";
    QTest::newRow("wrong types") << head + "[{\"id\":1,\"type\":\"highlight\"}]}" << "This is not a notes file of Lumelo.";
    QTest::newRow("colour out of range") << head
            + "[{\"id\":\"a\",\"type\":\"highlight\",\"color\":9,\"start\":{\"kind\":\"page\",\"page\":1},"
              "\"end\":{\"kind\":\"page\",\"page\":1}}]}"
                                         << "This is not a notes file of Lumelo.";
    // The first entry is valid and the second has a number too large for a double. An import is
    // taken whole or not at all, so the good entry must not get in either.
    QTest::newRow("one bad among good ones") << head
            + "[{\"id\":\"a\",\"type\":\"bookmark\",\"start\":{\"kind\":\"page\",\"page\":1}},"
              "{\"id\":\"b\",\"type\":\"bookmark\",\"start\":{\"kind\":\"page\",\"page\":1e400}}]}"
                                             << "This is not a notes file of Lumelo.";
    QTest::newRow("a note too long") << head
            + "[{\"id\":\"a\",\"type\":\"highlight\",\"note\":\"" + QByteArray(Annotations::MaxNoteLength + 1, 'n')
              + "\",\"start\":{\"kind\":\"page\",\"page\":1},\"end\":{\"kind\":\"page\",\"page\":1}}]}"
                                     << "This is not a notes file of Lumelo.";
}

void TestAnnotations::refusedImports()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, problem);
    auto a = open(42, 7, 8);
    const QString h = a->addHighlight(at(1, 100), at(1, 140), 2, QStringLiteral("kept"));
    const QString before = a->exportText("json");
    const QString path = m_home.write("hostile.json", bytes);
    QCOMPARE(a->importFrom(path), -1);
    QCOMPARE(a->problem(), problem);
    QCOMPARE(a->exportText("json"), before);
    // A fresh object checks the file as well, since a refused import must leave both memory and
    // disk as they were.
    QCOMPARE(open(42, 7, 8)->exportText("json"), before);
    // A good import afterwards clears the message.
    QCOMPARE(a->importText(before.toUtf8()), 0);
    QCOMPARE(a->problem(), QString());
    Q_UNUSED(h)
}

void TestAnnotations::markdownEscaped()
{
    auto a = open(42, 7, 8);
    a->setTitle(QStringLiteral("A *bold* title"));
    const QString h = a->addHighlight(at(0, 100), at(0, 140), 0, QStringLiteral("[a link](http://x)"));
    a->setNote(h, QStringLiteral("<script>alert(1)</script> **strong** # heading\n- item"));
    a->togglePageBookmark(2);
    const QString md = a->exportText("markdown");
    QVERIFY2(md.startsWith(QStringLiteral("# A \\*bold\\* title\n")), qPrintable(md));
    // The angle brackets become entities, the line break becomes a backslash before the newline,
    // and the dash is escaped so that the second line does not start a list.
    QVERIFY(md.contains(QStringLiteral("&lt;script&gt;alert\\(1\\)&lt;/script&gt; \\*\\*strong\\*\\* \\# heading\\\n\\- item")));
    QVERIFY(md.contains(QStringLiteral("> \\[a link\\]\\(http\\://x\\)")));
    QVERIFY(!md.contains(QStringLiteral("<script>")));
    // In book order, with the page.
    QVERIFY(md.indexOf(QStringLiteral("Page 1")) < md.indexOf(QStringLiteral("Page 3")));
    // indexOf() gives -1 for missing text, which would pass the comparison above, so the presence
    // of "Page 1" is checked by itself.
    QVERIFY(md.indexOf(QStringLiteral("Page 1")) >= 0);
}

QTEST_MAIN(TestAnnotations)
#include "tst_annotations.moc"
