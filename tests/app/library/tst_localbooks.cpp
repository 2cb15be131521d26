/*
 * Turns command-line arguments into book URLs, asks what problem opening one would meet, and
 * follows a book's identity from its bytes to the place and the shelf entry kept under it. Each
 * function ending in _data fills a table, and QtTest runs the function of the same name once per
 * row. The tests share one temporary folder for their files and for the settings store. The folder
 * is chosen before the first test, and the store is emptied before each function and row, so no
 * check depends on what an earlier one kept.
 */
#include "library/LocalBooks.h"
#include "library/ReadingPosition.h"

#include <testsupport/TempFiles.h>

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QSignalSpy>
#include <QtTest>

#include <unistd.h>

// Books from the computer: what the command line names, what opening a file would meet, the
// identity that outlives a move, the place kept under it, and the "Opened files" shelf.
class TestLocalBooks : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void arguments_data();
    void arguments();
    void inspect_data();
    void inspect();
    void identity();
    void movedFileKeepsItsPlace();
    void shelf();

private:
    testsupport::TempFiles m_home;
    QByteArray m_pdf;
};

void TestLocalBooks::initTestCase()
{
    // Has to come before the first QSettings is made, because Qt settles its configuration path
    // then. Set later, the tests would write into the user's own configuration folder.
    qputenv("XDG_CONFIG_HOME", m_home.filePath(QStringLiteral("config")).toLocal8Bit());
    QCoreApplication::setOrganizationName(QStringLiteral("LumeloTest"));
    QCoreApplication::setApplicationName(QStringLiteral("LocalBooksTest"));
    QFile pdf(testsupport::fixturePath(QStringLiteral("outline.pdf")));
    // A failure here makes QtTest skip the remaining tests, which would otherwise run on an empty
    // m_pdf.
    QVERIFY2(pdf.open(QIODevice::ReadOnly), qPrintable(pdf.fileName()));
    m_pdf = pdf.readAll();
}

void TestLocalBooks::init()
{
    QSettings().clear();
}

void TestLocalBooks::arguments_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("urls");
    const QString cwd = m_home.path();
    // Built with the same fromLocalFile() and toString() that the results pass through, so both
    // sides are encoded alike.
    const QString inCwd = QUrl::fromLocalFile(cwd + "/book.pdf").toString();
    QTest::newRow("nothing") << QStringList() << QStringList();
    QTest::newRow("relative path") << QStringList{"book.pdf"} << QStringList{inCwd};
    // The folder "sub" is not created here, so the dots have to be resolved in the text of the
    // path and not by asking the disk.
    QTest::newRow("dots") << QStringList{"./sub/../book.pdf"} << QStringList{inCwd};
    QTest::newRow("absolute path") << QStringList{"/srv/books/a b.epub"}
                                   << QStringList{QUrl::fromLocalFile("/srv/books/a b.epub").toString()};
    // The escape is decoded once, as part of a URL. Taken for a plain path, the argument would
    // give a name with a literal %20 in it.
    QTest::newRow("file URL, as a desktop passes it") << QStringList{"file:///srv/books/a%20b.epub"}
                                                      << QStringList{QUrl::fromLocalFile("/srv/books/a b.epub").toString()};
    QTest::newRow("https") << QStringList{"https://example.org/b.pdf?t=1"} << QStringList{"https://example.org/b.pdf?t=1"};
    QTest::newRow("options skipped") << QStringList{"-x", "--y", "book.pdf"} << QStringList{inCwd};
    // The lone "--" is dropped and ends the options, so "-b.pdf" counts as a file name in the
    // working folder, while "-x" in the row above is skipped.
    QTest::newRow("after --, a name with a dash") << QStringList{"--", "-b.pdf"}
                                                  << QStringList{QUrl::fromLocalFile(cwd + "/-b.pdf").toString()};
    QTest::newRow("several") << QStringList{"book.pdf", "https://example.org/c.epub"}
                             << QStringList{inCwd, "https://example.org/c.epub"};
}

void TestLocalBooks::arguments()
{
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, urls);
    QStringList got;
    // The working folder is handed in, so the expected URLs do not depend on where the test was
    // started.
    for (const QUrl& url : LocalBooks::urlsFromArguments(arguments, m_home.path()))
        got.append(url.toString());
    QCOMPARE(got, urls);
}

void TestLocalBooks::inspect_data()
{
    QTest::addColumn<QString>("name");     // made in the temporary folder; empty: url as given
    QTest::addColumn<QByteArray>("bytes"); // the file's bytes; "<dir>" a folder, "<none>" no file
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("problem");
    // The start of a ZIP file whose first entry is "mimetype": 10 + 16 + 4 bytes make the 30-byte
    // local header, the name follows at offset 30 and its content at 38. The lengths are spelled
    // out because the literals hold zero bytes, at which a plain conversion would stop.
    const QByteArray epub = QByteArray("PK\x03\x04\x0a\x00\x00\x00\x00\x00", 10) + QByteArray(16, '\0')
                            + QByteArray("\x08\x00\x00\x00", 4) + "mimetypeapplication/epub+zip" + QByteArray(100, 'x');
    QTest::newRow("a PDF") << "a.pdf" << m_pdf << "" << "";
    QTest::newRow("a PDF without a suffix") << "a book" << m_pdf << "" << "";
    QTest::newRow("an EPUB named .txt") << "b.txt" << epub << "" << "";
    QTest::newRow("a container") << "c" << QByteArray("ZELABOOK5") + QByteArray(200, '\1') << "" << "";
    QTest::newRow("missing") << "gone.pdf" << QByteArray("<none>") << "" << "missing";
    QTest::newRow("a folder") << "folder.pdf" << QByteArray("<dir>") << "" << "folder";
    QTest::newRow("zero length") << "zero.pdf" << QByteArray() << "" << "empty";
    // The suffix promises a PDF but the bytes decide, just as "a book" and "b.txt" above pass
    // without a fitting name.
    QTest::newRow("no book") << "notes.pdf" << QByteArray("just some words\n") << "" << "notBook";
    // The ZIP signature alone is not enough; without the "mimetype" entry the file is no book.
    QTest::newRow("a zip that is no EPUB") << "z.epub" << QByteArray("PK\x03\x04", 4) + QByteArray(80, 'y') << "" << "notBook";
    QTest::newRow("https") << "" << QByteArray() << "https://example.org/b.pdf" << "";
    QTest::newRow("http") << "" << QByteArray() << "http://127.0.0.1:9/b.pdf" << "";
    QTest::newRow("ftp") << "" << QByteArray() << "ftp://example.org/b.pdf" << "address";
    QTest::newRow("javascript") << "" << QByteArray() << "javascript:alert(1)" << "address";
}

void TestLocalBooks::inspect()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, url);
    QFETCH(QString, problem);
    QUrl target(url);
    if (!name.isEmpty()) {
        const QString path = m_home.filePath(QStringLiteral("inspect/") + name);
        QDir().mkpath(m_home.filePath(QStringLiteral("inspect")));
        if (bytes == "<dir>")
            QVERIFY(QDir().mkpath(path));
        else if (bytes != "<none>")
            QVERIFY(!m_home.write(QStringLiteral("inspect/") + name, bytes).isEmpty());
        target = QUrl::fromLocalFile(path);
    }
    LocalBooks books;
    const QVariantMap result = books.inspect(target);
    QCOMPARE(result.value("problem").toString(), problem);
    // The URL comes back in failing rows too, so a caller can tell which book the problem belongs
    // to.
    QCOMPARE(result.value("url").toUrl(), target);
    // Only a readable local book has an identity.
    QCOMPARE(!result.value("identity").toString().isEmpty(), problem.isEmpty() && target.isLocalFile());
}

void TestLocalBooks::identity()
{
    const QString a = m_home.write("id/a.pdf", m_pdf);
    const QString b = m_home.write("id/copy elsewhere.bin", m_pdf);
    QByteArray changed = m_pdf;
    // Flips the lowest bit of the middle byte, so the size stays the same and only the content can
    // tell the two apart.
    changed[changed.size() / 2] = char(changed.at(changed.size() / 2) ^ 1);
    const QString c = m_home.write("id/changed.pdf", changed);
    const QByteArray big = testsupport::randomBytes(300 * 1024, 7);
    QByteArray bigMiddle = big;
    // 150 KiB is the exact middle of the 300 KiB, away from both ends. The flipped bit therefore
    // leaves the identity as it was, while the extra "x" below changes size and tail.
    bigMiddle[150 * 1024] = char(bigMiddle.at(150 * 1024) ^ 1);
    const QString d = m_home.write("id/big", big);
    const QString e = m_home.write("id/big middle", bigMiddle);
    const QString f = m_home.write("id/big longer", big + "x");

    const QString id = LocalBooks::identityOf(a);
    QCOMPARE(id.size(), 64);
    QCOMPARE(LocalBooks::identityOf(b), id);
    // A small file is read whole: any change is another book.
    QVERIFY(LocalBooks::identityOf(c) != id);
    // A large one by its ends and its size.
    QCOMPARE(LocalBooks::identityOf(e), LocalBooks::identityOf(d));
    QVERIFY(LocalBooks::identityOf(f) != LocalBooks::identityOf(d));
    // No file gives an empty identity, which remember() refuses in shelf().
    QCOMPARE(LocalBooks::identityOf(m_home.filePath("id/none")), QString());
}

void TestLocalBooks::movedFileKeepsItsPlace()
{
    const QString before = m_home.write("move/from/book.pdf", m_pdf);
    const QString identity = LocalBooks::identityOf(before);
    for (qint64 user : {qint64(0), qint64(5001)}) {
        ReadingPosition place;
        place.setUserId(user);
        place.setFileIdentity(identity);
        // User 5001 comes after the place of user 0 was saved, so this also shows that a local
        // place is not lent to a signed-in user.
        QVERIFY(!place.restore());
        place.setPage(4);
        place.save();
    }
    // QFile::rename() does not create the target folder.
    QDir().mkpath(m_home.filePath("move/to"));
    const QString after = m_home.filePath("move/to/renamed.pdf");
    QVERIFY(QFile::rename(before, after));

    // Signed out: the local profile's place; signed in: the user's own; another user: none.
    const QList<QPair<qint64, bool>> whose{{0, true}, {5001, true}, {5002, false}};
    for (const auto& [user, found] : whose) {
        ReadingPosition place;
        place.setUserId(user);
        // The identity is computed again from the new path; reusing the old string would prove
        // nothing about the move.
        place.setFileIdentity(LocalBooks::identityOf(after));
        QCOMPARE(place.restore(), found);
        QCOMPARE(place.page(), found ? 4 : -1);
    }
    QVERIFY(QSettings().contains(ReadingPosition::groupOfFile(0, identity) + "/page"));
    // User 0 appears as "local" in the group's name, followed by the identity and not by a path.
    QCOMPARE(ReadingPosition::groupOfFile(0, identity), "reading/local/file/" + identity);
}

void TestLocalBooks::shelf()
{
    LocalBooks books;
    QSignalSpy changed(&books, &LocalBooks::openedFilesChanged);
    QVERIFY(books.openedFiles().isEmpty());
    const QString a = m_home.write("shelf/a.pdf", m_pdf);
    // The added bytes give b an identity of its own. With equal bytes the second remember() would
    // replace the first entry, and the shelf would hold one book.
    const QString b = m_home.write("shelf/b.pdf", m_pdf + "\n%");
    books.remember(QUrl::fromLocalFile(a), LocalBooks::identityOf(a), "a");
    books.remember(QUrl::fromLocalFile(b), LocalBooks::identityOf(b), "b");
    QCOMPARE(changed.count(), 2);
    QCOMPARE(books.openedFiles().size(), 2);
    QCOMPARE(books.openedFiles().at(0).toMap().value("title").toString(), QStringLiteral("b"));

    // The same book moved: one entry, at its new place, on top.
    const QString moved = m_home.filePath("shelf/moved a.pdf");
    QVERIFY(QFile::rename(a, moved));
    books.remember(QUrl::fromLocalFile(moved), LocalBooks::identityOf(moved), "moved a");
    const QVariantList shelf = books.openedFiles();
    QCOMPARE(shelf.size(), 2);
    QCOMPARE(shelf.at(0).toMap().value("url").toUrl(), QUrl::fromLocalFile(moved));
    QCOMPARE(shelf.at(1).toMap().value("title").toString(), QStringLiteral("b"));

    // Addresses and books without an identity are not kept.
    books.remember(QUrl("https://example.org/x.pdf"), "abc", "x");
    books.remember(QUrl::fromLocalFile(m_home.filePath("shelf/none.pdf")), QString(), "none");
    QCOMPARE(books.openedFiles().size(), 2);

    for (int i = 0; i < LocalBooks::ShelfSize + 5; ++i) {
        // The number at the end makes each file another book. With the two entries already there,
        // ShelfSize + 7 books compete for ShelfSize places.
        const QString path = m_home.write(QStringLiteral("shelf/n%1.pdf").arg(i), m_pdf + QByteArray::number(i));
        books.remember(QUrl::fromLocalFile(path), LocalBooks::identityOf(path), QString::number(i));
    }
    QCOMPARE(books.openedFiles().size(), LocalBooks::ShelfSize);

    // Requests wait until the window takes them.
    QSignalSpy requested(&books, &LocalBooks::requested);
    // Two URLs make one signal and two pending requests. File a was renamed above, so a request is
    // accepted without its file being there; taking the requests empties the queue.
    books.request({QUrl::fromLocalFile(a), QUrl("https://example.org/y.epub")});
    QCOMPARE(requested.count(), 1);
    QCOMPARE(books.pendingCount(), 2);
    QCOMPARE(books.takeRequests().size(), 2);
    QCOMPARE(books.pendingCount(), 0);
}

QTEST_GUILESS_MAIN(TestLocalBooks)
#include "tst_localbooks.moc"
