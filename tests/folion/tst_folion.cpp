// The document object: opening from devices that are still filling, failures, outline,
// title, reflowable layout and stylesheet.
#include "EngineTest.h"

#include <httpserver/HttpTestServer.h>
#include <testsupport/TrickleDevice.h>

#include <common/NetFile.h>

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>

using enginetest::Opened;
using folion::Folion;

// Each test makes the documents it needs, so none depends on what another left behind. The engine
// works while the event loop runs, which is why the tests wait with waitForOpen() or a spy after
// starting something.
class TestFolion : public QObject
{
    Q_OBJECT

private slots:
    void opensWhileBytesArrive();
    void retryLimit();
    void retriesWhenBytesArrive();
    void slowDownloadKeepsItsBudget();
    void deviceFailsDuringOpen();
    void openFixtures_data();
    void openFixtures();
    void wrongPasswordSignals();
    void rescuedEpubs_data();
    void rescuedEpubs();
    void remoteEpubRescuedWhileDownloading();
    void liveManuals();
    void damagedEpubs_data();
    void damagedEpubs();
    void loadDocArguments_data();
    void loadDocArguments();
    void localFile();
    void reloadWhileRetrying();
    void outlineTree();
    void epubOutline_data();
    void epubOutline();
    void titleKeptWhenMissing();
    void layoutAndStylesheet();
    void bookmarkSurvivesRelayout();
    void positionSurvivesReopen();
    void placeSurvivesRelayout_data();
    void placeSurvivesRelayout();
    void readShare_data();
    void readShare();
    void positionOutsideTheBook_data();
    void positionOutsideTheBook();
    void fontFile();
    void acceleratedReopen_data();
    void acceleratedReopen();
};

// An open started on an empty device must neither fail nor change the state, and must finish once
// the bytes have come in.
void TestFolion::opensWhileBytesArrive()
{
    QFile file(testsupport::fixturePath("latin.pdf"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Starts with 0 bytes given out. Declared before `doc`, so the document is destroyed first and
    // the device outlives it.
    testsupport::TrickleDevice device(file.readAll(), 0);
    QVERIFY(device.open(QIODevice::ReadOnly));

    Folion doc;
    // Up to 100000 attempts, 1 ms apart: the wait without bytes below cannot use them up.
    doc.setOpenRetry(100000, 1);
    QSignalSpy states(&doc, &Folion::stateChanged);
    common::Error error;
    doc.loadDoc(error, &device, "application/pdf", "trickle");
    QVERIFY(!error.isError());

    // Nothing arrives yet: the open keeps asking again instead of failing.
    QTest::qWait(30);
    // Waiting for bytes is no state of its own: the document stays Unloaded and announces nothing.
    QCOMPARE(states.count(), 0);
    QCOMPARE(doc.state(), Folion::Unloaded);

    QTimer feeder;
    // The feeder lives on this thread and fires because waitForOpen() runs the event loop; a
    // blocking wait here would stop the bytes too.
    connect(&feeder, &QTimer::timeout, [&] { device.grow(512); });
    feeder.start(1);
    const Opened opened = enginetest::waitForOpen(doc);
    feeder.stop();
    QVERIFY2(opened.loaded, qPrintable(opened.error.message()));
    QCOMPARE(doc.state(), Folion::Loaded);
    // One change in all, straight from Unloaded to Loaded, however many attempts it took.
    QCOMPARE(states.count(), 1);
    QCOMPARE(doc.pageCount(), 6);
    QCOMPARE(doc.title(), QStringLiteral("Latin Sample"));
}

// The other end of the retry: when no byte ever comes, the open must give up by itself.
void TestFolion::retryLimit()
{
    // The device has 4096 bytes to give but hands out none of them, so what they hold does not
    // matter.
    testsupport::TrickleDevice device(QByteArray(4096, 'x'), 0);
    QVERIFY(device.open(QIODevice::ReadOnly));
    Folion doc;
    // Five attempts 1 ms apart are over long before the 20 seconds waitForOpen() allows, so a
    // failure seen below is the document's own and not the helper's "timed out".
    doc.setOpenRetry(5, 1);
    common::Error error;
    doc.loadDoc(error, &device, "application/pdf", "never");
    const Opened opened = enginetest::waitForOpen(doc);
    QVERIFY(!opened.loaded);
    QCOMPARE(opened.error.code(), 3);
    QCOMPARE(opened.error.message(), QStringLiteral("retry limit reached"));
    // Kept apart from DamagedFile: the bytes did not come, which says nothing about the book
    // itself.
    QCOMPARE(doc.openFailure(), Folion::BytesMissing);
    QCOMPARE(doc.state(), Folion::Failed);
}

// The pause is only a fallback: new bytes start the next attempt at once.
void TestFolion::retriesWhenBytesArrive()
{
    QFile file(testsupport::fixturePath("latin.pdf"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    testsupport::TrickleDevice device(file.readAll(), 0);
    QVERIFY(device.open(QIODevice::ReadOnly));
    Folion doc;
    // The pause is ten minutes and waitForOpen() gives up after 20 seconds, so the open can
    // succeed in time only if the new bytes themselves wake it.
    doc.setOpenRetry(400, 10 * 60 * 1000);
    common::Error error;
    doc.loadDoc(error, &device, "application/pdf", "trickle");
    QVERIFY(!error.isError());
    // Gives the first attempt time to find nothing and begin its pause, so that fillAll() meets a
    // waiting document.
    QTest::qWait(20);
    device.fillAll();
    const Opened opened = enginetest::waitForOpen(doc);
    QVERIFY2(opened.loaded, qPrintable(opened.error.message()));
    QCOMPARE(doc.pageCount(), 6);
}

// Attempts that see new bytes do not use up the budget: a slow download never fails,
// though it takes many more attempts than the budget holds.
void TestFolion::slowDownloadKeepsItsBudget()
{
    QFile file(testsupport::fixturePath("latin.pdf"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    testsupport::TrickleDevice device(file.readAll(), 0);
    QVERIFY(device.open(QIODevice::ReadOnly));
    Folion doc;
    // Two attempts, 5 ms apart. At 64 bytes a tick a file of 6400 bytes would need 100 ticks, so a
    // budget that counted each attempt would be gone almost at once.
    doc.setOpenRetry(2, 5);
    QTimer feeder;
    connect(&feeder, &QTimer::timeout, [&] { device.grow(64); });
    common::Error error;
    doc.loadDoc(error, &device, "application/pdf", "slow");
    QVERIFY(!error.isError());
    feeder.start(1);
    const Opened opened = enginetest::waitForOpen(doc);
    feeder.stop();
    QVERIFY2(opened.loaded, qPrintable(opened.error.message()));
    QCOMPARE(doc.pageCount(), 6);
}

// A read error must end the open with the device's own reason, not with a book patched together
// from the half that could be read.
void TestFolion::deviceFailsDuringOpen()
{
    // The engine would take the failure for the end of the file and repair what it read.
    QFile file(testsupport::fixturePath("latin.pdf"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    enginetest::TroubledDevice device(file.readAll());
    // The first half reads normally; from the middle on reads return -1 and set the device's error
    // string.
    device.failFrom(device.size() / 2);
    QVERIFY(device.open(QIODevice::ReadOnly));
    Folion doc;
    common::Error error;
    doc.loadDoc(error, &device, "application/pdf", "failing");
    const Opened opened = enginetest::waitForOpen(doc);
    QVERIFY(!opened.loaded);
    QCOMPARE(opened.error.code(), 3);
    // The last part is the text TroubledDevice set with setErrorString(), passed on to the caller.
    QCOMPARE(opened.error.message(), QStringLiteral("unexpected error: the file could not be read: the transfer was given up"));
    QCOMPARE(doc.openFailure(), Folion::FileUnreadable);
}

// One row for each fixture and password, with what the open should report. Failing rows give the
// start of the cause and the kind a caller can act on, such as asking for a password.
void TestFolion::openFixtures_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("loads");
    // -1 where the count depends on the layout; the test then asks for more than one page.
    QTest::addColumn<int>("pages");
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("reflowable");
    QTest::addColumn<QString>("cause"); // of a failure, in its message
    QTest::addColumn<Folion::OpenFailure>("kind");

    const QString persian = QStringLiteral("کتاب آزمایشی لوملو");
    const Folion::OpenFailure none = Folion::NoOpenFailure;
    QTest::newRow("latin") << "latin.pdf" << "" << true << 6 << "Latin Sample" << false << "" << none;
    QTest::newRow("persian") << "persian.pdf" << "" << true << 2 << persian << false << "" << none;
    // This file has no title, which titleKeptWhenMissing() below relies on.
    QTest::newRow("outline") << "outline.pdf" << "" << true << 8 << "" << false << "" << none;
    QTest::newRow("large") << "large.pdf" << "" << true << 320 << "Large Sample" << false << "" << none;
    QTest::newRow("password") << "password.pdf" << "secret" << true << 2 << "Password Sample" << false << "" << none;
    QTest::newRow("book2") << "book2.epub" << "" << true << -1 << "EPUB Two Sample" << true << "" << none;
    QTest::newRow("book3") << "book3.epub" << "" << true << -1 << "EPUB Three Sample" << true << "" << none;
    QTest::newRow("rtl") << "rtl.epub" << "" << true << -1 << persian << true << "" << none;
    QTest::newRow("brokenchapter") << "brokenchapter.epub" << "" << true << -1 << "Broken Chapter Sample" << true << "" << none;
    // A wrong password and a missing one are different kinds of failure, so that a caller can tell
    // a first question from a repeated one.
    QTest::newRow("wrong password") << "password.pdf" << "guess" << false << 0 << "" << false
                                    << "the password does not open the document" << Folion::WrongPassword;
    QTest::newRow("no password") << "password.pdf" << "" << false << 0 << "" << false
                                 << "the document is protected by a password" << Folion::PasswordNeeded;
    QTest::newRow("empty") << "empty.pdf" << "" << false << 0 << "" << false << "the file is empty" << Folion::DamagedFile;
    // No engine words in the message: they go to the log.
    QTest::newRow("garbage") << "garbage.pdf" << "" << false << 0 << "" << false
                             << "the file is not a book this reader can open" << Folion::NotABook;
    QTest::newRow("truncated") << "truncated.pdf" << "" << false << 0 << "" << false << "the document has no pages"
                               << Folion::DamagedFile;
    QTest::newRow("notepub") << "notepub.epub" << "" << false << 0 << "" << false
                             << "the file is not a book this reader can open" << Folion::NotABook;
    // The test knows this row by its name and passes the PDF type for it; renaming the row here
    // alone would open the file as an EPUB.
    QTest::newRow("EPUB as PDF") << "book2.epub" << "" << false << 0 << "" << false
                                 << "the file is not a book this reader can open" << Folion::NotABook;
}

// Opens the fixture and compares everything the document reports, then tries its pages. A failed
// document must also refuse to make a page.
void TestFolion::openFixtures()
{
    QFETCH(QString, name);
    QFETCH(QString, password);
    QFETCH(bool, loads);
    QFETCH(int, pages);
    QFETCH(QString, title);
    QFETCH(bool, reflowable);
    QFETCH(QString, cause);
    QFETCH(Folion::OpenFailure, kind);

    Folion doc;
    Opened opened;
    const QString mime = QString::fromLatin1(QTest::currentDataTag()) == QLatin1String("EPUB as PDF")
        ? QStringLiteral("application/pdf") : QString();
    // Set before the open, which writes the line. QTest also fails the row if the line never
    // comes, so the log entry is part of what is tested.
    if (!loads)
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(QStringLiteral("^failed to load document")));
    auto file = enginetest::openFixture(doc, name, &opened, mime, password);
    QCOMPARE(opened.loaded, loads);
    QCOMPARE(doc.openFailure(), kind);
    // These books must open, or fail, without the cleaned package that rescuedEpubs() is about.
    QVERIFY(!doc.isRescued());
    if (!loads) {
        QCOMPARE(opened.error.code(), 3);
        // The code stays what callers know; the message names the cause.
        QVERIFY2(opened.error.message().startsWith(QStringLiteral("unexpected error: ") + cause),
                 qPrintable(opened.error.message()));
        QCOMPARE(doc.state(), Folion::Failed);
        common::Error error;
        // After a failed open a caller gets no page and an error, not a page that fails later.
        QVERIFY(!doc.createPage(error, 0));
        QVERIFY(error.isError());
        return;
    }
    QCOMPARE(doc.state(), Folion::Loaded);
    // The reflowable books have no fixed count, so more than one page is all that is asked of
    // them.
    if (pages >= 0)
        QCOMPARE(doc.pageCount(), pages);
    else
        QVERIFY(doc.pageCount() > 1);
    QCOMPARE(doc.title(), title);
    QCOMPARE(doc.isReflowable(), reflowable);

    // Every page of what opened loads or fails with a code; none crashes.
    for (int n = 0; n < qMin(doc.pageCount(), 12); ++n) {
        common::Error error;
        folion::Page* page = doc.createPage(error, n);
        QVERIFY2(page, qPrintable(error.message()));
        // Three attempts 1 ms apart, so a page that cannot load reports its failure quickly.
        page->setLoadRetry(3, 1);
        common::Error failure;
        // Both outcomes are allowed, since one fixture has a broken chapter; what counts is that a
        // page that loads also renders, and that one that does not gives code 1.
        if (enginetest::loadPage(page, &failure))
            QVERIFY(page->render(QSize(100, 100), 1, 1));
        else
            QCOMPARE(failure.code(), 1);
        // createPage() hands the page over to the caller.
        delete page;
    }
}

// With a wrong password the state is announced twice, both times as Failed, so a receiver must
// bear hearing the same state again.
void TestFolion::wrongPasswordSignals()
{
    Folion doc;
    QSignalSpy states(&doc, &Folion::stateChanged);
    Opened opened;
    auto file = enginetest::openFixture(doc, "password.pdf", &opened, QString(), "guess");
    QVERIFY(!opened.loaded);
    QCOMPARE(states.count(), 2);
    QCOMPARE(states.at(0).at(0).value<Folion::State>(), Folion::Failed);
    QCOMPARE(states.at(1).at(0).value<Folion::State>(), Folion::Failed);
}

// Books the engine refuses as they are open through the cleaned package: each chapter once,
// a chapter whose file is missing left out with a note in the log.
void TestFolion::rescuedEpubs_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("chapters");
    QTest::addColumn<QString>("note");
    QTest::newRow("fragment hrefs") << "fragments.epub" << "Fragment Sample" << 3 << "";
    // The note must match the log line to the letter, since it is given to ignoreMessage() as
    // plain text and not as a pattern.
    QTest::newRow("missing spine item") << "missingchapter.epub" << "Missing Chapter Sample" << 2
                                        << "EPUB: spine items whose files are missing were left out [40931FP]: ch2.xhtml";
}

void TestFolion::rescuedEpubs()
{
    QFETCH(QString, name);
    QFETCH(QString, title);
    QFETCH(int, chapters);
    QFETCH(QString, note);
    // An empty note stands for a book from which nothing was left out, so no line is expected.
    if (!note.isEmpty())
        QTest::ignoreMessage(QtWarningMsg, qPrintable(note));
    Folion doc;
    Opened opened;
    auto file = enginetest::openFixture(doc, name, &opened);
    QVERIFY2(opened.loaded, qPrintable(opened.error.message()));
    QVERIFY(doc.isRescued());
    QCOMPARE(doc.title(), title);
    // Counts the chapters of the cleaned book: repeated entries for one file must not add any, and
    // a missing file must not leave an empty one.
    QCOMPARE(doc.chapterPageCounts().size(), chapters);
    // Laid out, every page loads and renders from the cleaned book.
    common::Error error;
    doc.layoutDoc(error, 300, 400, 10);
    QVERIFY(!error.isError());
    for (int n = 0; n < doc.pageCount(); ++n) {
        // Owned by this turn of the loop, so each page is gone before the next one is made.
        std::unique_ptr<folion::Page> page(doc.createPage(error, n));
        QVERIFY(page && enginetest::loadPage(page.get()));
        QVERIFY(page->render(QSize(150, 200), 1, 1));
    }
    // The chapters' own words are where they belong.
    std::unique_ptr<folion::Page> last(doc.createPage(error, doc.pageCount() - 1));
    QVERIFY(last && enginetest::loadPage(last.get()));
    QCOMPARE(last->searchHits(QStringLiteral("cedar"), nullptr).size(), 1);
}

// A remote copy read through the download device: the book opens rescued long before its
// bytes have all arrived (the picture at the archive's front is never asked for).
void TestFolion::remoteEpubRescuedWhileDownloading()
{
    QFile file(testsupport::fixturePath("fragments-plate.epub"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    testsupport::HttpTestServer server;
    QVERIFY(server.start());
    testsupport::HttpFileOptions options;
    // 102400 bytes a second, slow enough for the book to open while the rest is still on its way.
    options.bytesPerSecond = 100 * 1024;
    server.serveBytes(QStringLiteral("/book.epub"), bytes, options);

    common::NetFile net(server.url(QStringLiteral("/book.epub")));
    // Blocks of 16384 bytes take about 0.16 seconds each at this speed, so the few places the open
    // needs come in quickly.
    net.setBlockSize(16 * 1024);
    QSignalSpy head(&net, &common::NetFile::headCaptured);
    QVERIFY(net.open(QIODevice::ReadOnly));
    // The open starts only once the head of the answer is in.
    QVERIFY(head.wait(10000));
    Folion doc;
    // 400 pauses of 50 ms come to 20 seconds, less than the 30 that waitForOpen() gets below, so a
    // download that stalls is reported by the document.
    doc.setOpenRetry(400, 50);
    common::Error error;
    doc.loadDoc(error, &net, "application/epub+zip", "remote");
    QVERIFY(!error.isError());
    // Starts as true, so the check below also fails if the handler never ran.
    bool completeAtOpen = true;
    // Noted at the moment of the signal: the download goes on afterwards and might be complete by
    // the time the test looks.
    connect(&doc, &Folion::documentLoaded, this, [&] { completeAtOpen = net.isComplete(); });
    const Opened opened = enginetest::waitForOpen(doc, 30000);
    QVERIFY2(opened.loaded, qPrintable(opened.error.message()));
    QVERIFY(doc.isRescued());
    QVERIFY2(!completeAtOpen, qPrintable(QStringLiteral("%1 of %2 bytes").arg(net.receivedBytes()).arg(bytes.size())));
    QCOMPARE(doc.title(), QStringLiteral("Fragment Sample"));
    QCOMPARE(doc.chapterPageCounts().size(), 3);
    std::unique_ptr<folion::Page> page(doc.createPage(error, 0));
    // The pages can still need bytes that have not come, so loading one must work during the
    // download as well.
    QVERIFY(page && enginetest::loadPage(page.get()));
    QCOMPARE(page->searchHits(QStringLiteral("apple"), nullptr).size(), 1);
}

// Debian's live-manual books (live-manual-epub), ten languages, list every section of a
// chapter as a manifest item with a fragment href: each opens rescued, lays out and draws.
void TestFolion::liveManuals()
{
    // The books are not fixtures: LIVE_MANUAL_DIR names their directory. Without it QDir stands
    // for the current directory, and the count below fails unless the ten books happen to be
    // there.
    const QDir dir(qEnvironmentVariable("LIVE_MANUAL_DIR"));
    const QStringList books = dir.entryList({QStringLiteral("live-manual.*.epub")}, QDir::Files, QDir::Name);
    QCOMPARE(books.size(), 10);
    for (const QString& name : books) {
        QFile file(dir.filePath(name));
        QVERIFY(file.open(QIODevice::ReadOnly));
        Folion doc;
        common::Error error;
        doc.loadDoc(error, &file, "application/epub+zip", name);
        const Opened opened = enginetest::waitForOpen(doc);
        QVERIFY2(opened.loaded, qPrintable(name + ": " + opened.error.message()));
        QVERIFY(doc.isRescued());
        QVERIFY(!doc.title().isEmpty());
        doc.layoutDoc(error, 450, 600, 12);
        // A manual runs to hundreds of pages at this size; a count below that would mean chapters
        // were lost in the cleaning.
        QVERIFY2(doc.pageCount() > 100, qPrintable(name));
        std::unique_ptr<folion::Page> page(doc.createPage(error, 0));
        QVERIFY(page && enginetest::loadPage(page.get()));
        const auto result = page->render(QSize(450, 600), 1, 1);
        // The result, its image and the image's content are checked in this order, as each is
        // reached through the one before.
        QVERIFY2(result && result->image && !result->image->isNull(), qPrintable(name));
    }
}

// A broken zip or package is looked at without harm and fails as a damaged file.
void TestFolion::damagedEpubs_data()
{
    // The rows are made from a book that opens when whole, as rescuedEpubs() shows, so each
    // failure comes from the damage done here.
    QFile file(testsupport::fixturePath("fragments.epub"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray book = file.readAll();
    QTest::addColumn<QByteArray>("bytes");
    // The half that goes takes the end of the archive with it, where a zip keeps its directory.
    QTest::newRow("cut in half") << book.left(book.size() / 2);
    QByteArray directory = book;
    // Searches backwards twice: first for the end record, then from there for the nearest
    // directory entry before it, which is the archive's last. The 40 bytes overwritten run from
    // its byte 20 to byte 59, past the fixed part of 46 bytes and into what follows.
    const int start = directory.lastIndexOf(QByteArray("PK\x01\x02", 4), directory.lastIndexOf(QByteArray("PK\x05\x06", 4)));
    directory.replace(start + 20, 40, QByteArray(40, '\xff'));
    QTest::newRow("central directory overwritten") << directory;
    QByteArray package = book;
    // The name has 17 characters, so the 60 bytes replaced start right behind its first mention.
    // As many bytes go in as come out, so the offsets in the archive still hold.
    const int opf = package.indexOf("OEBPS/content.opf");
    package.replace(opf + 17, 60, QByteArray(60, '\x01'));
    QTest::newRow("package bytes garbled") << package;
}

void TestFolion::damagedEpubs()
{
    QFETCH(QByteArray, bytes);
    // The buffer works on `bytes` itself and not on a copy, so the array has to stay as it is
    // while the document reads.
    QBuffer device(&bytes);
    QVERIFY(device.open(QIODevice::ReadOnly));
    Folion doc;
    QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(QStringLiteral("^failed to load document")));
    common::Error error;
    doc.loadDoc(error, &device, "application/epub+zip", "damaged");
    const Opened opened = enginetest::waitForOpen(doc);
    QVERIFY(!opened.loaded);
    QCOMPARE(opened.error.code(), 3);
    QCOMPARE(doc.openFailure(), Folion::DamagedFile);
    // The attempt to clean the package must leave no trace when it does not succeed.
    QVERIFY(!doc.isRescued());
}

// Devices that cannot be read are refused by loadDoc() itself, through its error argument.
void TestFolion::loadDocArguments_data()
{
    QTest::addColumn<int>("kind"); // 0 null, 1 closed, 2 write-only
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("message");
    QTest::newRow("null") << 0 << 7129873 << "device could not be null";
    QTest::newRow("closed") << 1 << 7129874 << "device is not open";
    // An open device that cannot be read gets the same answer as a closed one.
    QTest::newRow("write-only") << 2 << 7129874 << "device is not open";
}

void TestFolion::loadDocArguments()
{
    QFETCH(int, kind);
    QFETCH(int, code);
    QFETCH(QString, message);
    QBuffer buffer;
    // The closed case uses the same buffer without opening it, and the null case does not use it
    // at all.
    if (kind == 2)
        QVERIFY(buffer.open(QIODevice::WriteOnly));
    Folion doc;
    QSignalSpy states(&doc, &Folion::stateChanged);
    common::Error error;
    doc.loadDoc(error, kind == 0 ? nullptr : &buffer, "application/pdf", "x");
    QCOMPARE(error.code(), code);
    QCOMPARE(error.message(), message);
    // Lets the event loop run, so a change of state that had been queued would be seen by the
    // count below.
    QTest::qWait(5);
    QCOMPARE(states.count(), 0);
    QCOMPARE(doc.state(), Folion::Unloaded);
}

void TestFolion::localFile()
{
    Folion doc;
    common::Error error;
    // The document takes a path here, so there is no device for the caller to keep alive.
    doc.loadLocalDoc(error, testsupport::fixturePath("book2.epub"));
    QVERIFY(!error.isError());
    const Opened opened = enginetest::waitForOpen(doc);
    QVERIFY(opened.loaded);
    QCOMPARE(doc.title(), QStringLiteral("EPUB Two Sample"));

    doc.loadLocalDoc(error, testsupport::fixturePath("no-such-file.pdf"));
    // A missing file is reported at once through the error argument; there is no signal to wait
    // for.
    QCOMPARE(error.code(), 7129876);
}

// A second loadDoc() must replace an open that is still asking for bytes, and the replaced one
// must not be heard of again.
void TestFolion::reloadWhileRetrying()
{
    testsupport::TrickleDevice slow(QByteArray(4096, 'x'), 0);
    QVERIFY(slow.open(QIODevice::ReadOnly));
    Folion doc;
    // With this many attempts the first open cannot run out of them before it is replaced, so a
    // failure signal would not be its retry limit.
    doc.setOpenRetry(100000, 1);
    QSignalSpy loaded(&doc, &Folion::documentLoaded);
    QSignalSpy failed(&doc, &Folion::loadingDocumentFailed);
    common::Error error;
    doc.loadDoc(error, &slow, "application/pdf", "first");
    QTest::qWait(10);

    // The first run ends silently; only the second reports.
    Opened opened;
    auto file = enginetest::openFixture(doc, "latin.pdf", &opened);
    QVERIFY(opened.loaded);
    QCOMPARE(loaded.count(), 1);
    // The signal carries the name given to loadDoc(), which tells the two runs apart.
    QCOMPARE(loaded.first().at(0).toString(), QStringLiteral("latin.pdf"));
    QCOMPARE(failed.count(), 0);
}

void TestFolion::outlineTree()
{
    Folion doc;
    Opened opened;
    // Made before the open, because the outline may be ready while waitForOpen() is still running
    // the event loop.
    QSignalSpy outlined(&doc, &Folion::outlineLoaded);
    // Read after the open, not inside it.
    int entriesAtOpen = -1;
    connect(&doc, &Folion::documentLoaded, this, [&] { entriesAtOpen = doc.isOutlineLoaded() ? doc.outline().size() : 0; });
    auto file = enginetest::openFixture(doc, "outline.pdf", &opened);
    QVERIFY(opened.loaded);
    QCOMPARE(entriesAtOpen, 0);
    // The signal may have come already, and wait() would then wait in vain for a second one, so
    // the count is looked at first.
    QVERIFY(outlined.count() == 1 || outlined.wait(10000));
    QVERIFY(doc.isOutlineLoaded());

    const QVector<folion::OutlineItem*>& top = doc.outline();
    QCOMPARE(top.size(), 3);
    QCOMPARE(top[0]->title, QStringLiteral("Part One"));
    // Pages count from 0: this is the first page, and 7 further down is the last of eight.
    QCOMPARE(top[0]->globalPage, 0);
    QCOMPARE(top[0]->children.size(), 2);
    const folion::OutlineItem* chapter2 = top[0]->children[1];
    QCOMPARE(chapter2->title, QStringLiteral("Chapter 2"));
    QCOMPARE(chapter2->globalPage, 3);
    QCOMPARE(chapter2->parent, top[0]);
    QCOMPARE(chapter2->children.size(), 1);
    QCOMPARE(chapter2->children[0]->title, QStringLiteral("Section 2.1"));
    QCOMPARE(chapter2->children[0]->globalPage, 4);
    QCOMPARE(top[1]->children[1]->globalPage, 7);
    QVERIFY(!top[1]->isExternal);
    QVERIFY(top[2]->isExternal);
    QCOMPARE(top[2]->uri, QStringLiteral("https://example.org/lumelo"));
    // An external entry leaves page and chapter at 0, which is also a real place in the book. Look
    // at isExternal before going to either.
    QCOMPARE(top[2]->page, 0);
    QCOMPARE(top[2]->chapter, 0);

    // Internal targets resolve back to their pages, through the document's own link syntax too.
    QCOMPARE(doc.resolvePageNo(chapter2->uri.toUtf8()), 3);
    // A page turned into the document's link and back must be the same page, tried at the first, a
    // middle and the last one.
    for (int n : {0, 4, 7})
        QCOMPARE(doc.resolvePageNo(doc.getPageUri(n)), n);
    // Numbers outside the book go to the nearest end: 100 becomes 7 in a book of 8 pages, and -5
    // becomes 0.
    QCOMPARE(doc.clampPage(100), 7);
    QCOMPARE(doc.clampPage(-5), 0);

    // A copy is deep and reloading rebuilds the same tree.
    folion::OutlineItem copy(*top[0]);
    QCOMPARE(copy.children.size(), 2);
    QVERIFY(copy.children[0] != top[0]->children[0]);
    // A copied child must point to the copy; left pointing at the original it would lead into a
    // tree with a life of its own.
    QCOMPARE(copy.children[0]->parent, &copy);
    // Builds the tree again, so the test asks the document anew and does not go on using `top`.
    doc.loadOutline();
    QCOMPARE(doc.outline().size(), 3);
}

// The same expectations for both kinds of table. %1 in the title stands for the entry's number,
// counted from 1.
void TestFolion::epubOutline_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<int>("entries");
    QTest::addColumn<QString>("title");
    QTest::newRow("NCX table") << "book2.epub" << 4 << "Chapter %1";
    // Only the navigation document, which the engine itself does not read.
    QTest::newRow("navigation document") << "book3.epub" << 4 << "Chapter %1";
    QTest::newRow("right to left, navigation document") << "rtl.epub" << 3 << QString::fromUtf8("فصل %1");
}

void TestFolion::epubOutline()
{
    QFETCH(QString, fixture);
    QFETCH(int, entries);
    QFETCH(QString, title);
    Folion doc;
    Opened opened;
    // Set before the open, so that the outline is read without the usual pause after it.
    doc.setOutlineDelay(0);
    QSignalSpy outlined(&doc, &Folion::outlineLoaded);
    auto file = enginetest::openFixture(doc, fixture, &opened);
    QVERIFY(opened.loaded);
    QVERIFY(outlined.count() == 1 || outlined.wait(10000));
    const QVector<folion::OutlineItem*>& top = doc.outline();
    QCOMPARE(top.size(), entries);
    for (int i = 0; i < top.size(); ++i) {
        // Entries count from 0 and the titles from 1: the entry at 0 is "Chapter 1".
        QCOMPARE(top[i]->title, title.arg(i + 1));
        QCOMPARE(top[i]->chapter, i);
        QCOMPARE(top[i]->page, 0);
        // Page 0 of the chapter is the same for each entry; the page in the whole book must rise,
        // which shows that the chapters before it were counted.
        if (i > 0)
            QVERIFY(top[i]->globalPage > top[i - 1]->globalPage);
    }
}

// Opening a second book in the same document replaces the pages but not the title when the new
// book has none. A caller that reuses a document has to expect the earlier title.
void TestFolion::titleKeptWhenMissing()
{
    Folion doc;
    Opened opened;
    // `first` is held to the end, so the first book's file is still open while the document turns
    // to the second.
    auto first = enginetest::openFixture(doc, "latin.pdf", &opened);
    QVERIFY(opened.loaded);
    auto second = enginetest::openFixture(doc, "outline.pdf", &opened);
    QVERIFY(opened.loaded);
    QCOMPARE(doc.pageCount(), 8);
    QCOMPARE(doc.title(), QStringLiteral("Latin Sample"));
}

void TestFolion::layoutAndStylesheet()
{
    Folion doc;
    Opened opened;
    auto file = enginetest::openFixture(doc, "book3.epub", &opened);
    QVERIFY(opened.loaded);
    common::Error error;
    doc.layoutDoc(error, 400, 600, 12);
    QVERIFY(!error.isError());
    // The same book and font size on two pages: 400 x 600 is 240000 square units and 800 x 1100 is
    // 880000, so the larger page must need fewer of them.
    const int small = doc.pageCount();
    doc.layoutDoc(error, 800, 1100, 12);
    QVERIFY(!error.isError());
    const int large = doc.pageCount();
    QVERIFY2(large < small, qPrintable(QStringLiteral("%1 vs %2").arg(large).arg(small)));

    QString css = QStringLiteral("body { font-size: 30pt; line-height: 2; }");
    // The test lays out again before it counts; with the page size unchanged, more pages can only
    // come from the larger type and the wider lines.
    doc.setStylesheet(error, css);
    QVERIFY(!error.isError());
    doc.layoutDoc(error, 800, 1100, 12);
    QVERIFY(doc.pageCount() > large);

    // A PDF does not lay out again; the call leaves it as it was.
    Folion pdf;
    auto pdfFile = enginetest::openFixture(pdf, "latin.pdf", &opened);
    // No error is asked for or ruled out here, just that the six pages are still there.
    pdf.layoutDoc(error, 300, 300, 20);
    QCOMPARE(pdf.pageCount(), 6);
}

void TestFolion::bookmarkSurvivesRelayout()
{
    Folion doc;
    Opened opened;
    auto file = enginetest::openFixture(doc, "book2.epub", &opened);
    QVERIFY(opened.loaded);
    common::Error error;
    doc.layoutDoc(error, 400, 600, 12);
    const int pagesA = doc.pageCount();
    // Two thirds into the book, far enough from the start that a mark falling back to the first
    // page would be noticed.
    const int page = pagesA * 2 / 3;
    const qint64 mark = doc.getPageBookmark(page);

    doc.layoutDoc(error, 700, 900, 14);
    const int pagesB = doc.pageCount();
    // Without a change in the count the checks below would prove nothing.
    QVERIFY(pagesB != pagesA);
    const int moved = doc.resolvePageNo(mark);
    QVERIFY(moved >= 0 && moved < pagesB);
    // The expected page is scaled to the new count: page 20 of 30 would be near 12 of 18. Two
    // pages either way are allowed, because the text does not spread evenly over them.
    QVERIFY2(qAbs(moved - page * pagesB / pagesA) <= 2,
             qPrintable(QStringLiteral("page %1 of %2 -> %3 of %4").arg(page).arg(pagesA).arg(moved).arg(pagesB)));

    doc.layoutDoc(error, 400, 600, 12);
    // Back in the first layout there is no such allowance: the mark must give the page it was
    // taken from.
    QCOMPARE(doc.resolvePageNo(mark), page);
}

// A position is text a program can keep between runs, unlike the bookmark above, which is tried
// within one open document.
void TestFolion::positionSurvivesReopen()
{
    QString kept;
    int page = 0;
    int pagesA = 0;
    {
        // This document is gone before the next one opens, so nothing but the text and the two
        // numbers gets across.
        Folion doc;
        Opened opened;
        auto file = enginetest::openFixture(doc, "book2.epub", &opened);
        QVERIFY(opened.loaded);
        common::Error error;
        doc.layoutDoc(error, 400, 600, 12);
        pagesA = doc.pageCount();
        page = pagesA * 2 / 3;
        kept = doc.getPagePosition(page);
        QVERIFY(!kept.isEmpty());
        // The count itself is one past the last page and has no position.
        QCOMPARE(doc.getPagePosition(pagesA), QString());
    }
    Folion doc;
    Opened opened;
    auto file = enginetest::openFixture(doc, "book2.epub", &opened);
    QVERIFY(opened.loaded);
    common::Error error;
    // The same layout as before, so the position must lead to the very same page.
    doc.layoutDoc(error, 400, 600, 12);
    QCOMPARE(doc.resolvePagePosition(kept), page);

    // Another layout: the same chapter, about as far into it.
    doc.layoutDoc(error, 700, 900, 14);
    const int moved = doc.resolvePagePosition(kept);
    const int pagesB = doc.pageCount();
    // Scaled and with the same allowance of two pages as for the bookmark.
    QVERIFY2(qAbs(moved - page * pagesB / pagesA) <= 2,
             qPrintable(QStringLiteral("page %1 of %2 -> %3 of %4").arg(page).arg(pagesA).arg(moved).arg(pagesB)));
}

// The page size stays within a row; the two font sizes make the two layouts the test goes between.
void TestFolion::placeSurvivesRelayout_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<float>("width");
    QTest::addColumn<float>("height");
    QTest::addColumn<float>("em");
    QTest::addColumn<float>("otherEm");
    QTest::newRow("long") << QStringLiteral("long.epub") << 344.f << 508.f << 14.f << 18.f;
    // Chapters of a page and a last line: on the line's page no paragraph begins.
    QTest::newRow("rtl, tails of chapters") << QStringLiteral("rtl.epub") << 344.f << 508.f << 12.f << 16.f;
}

// Every page keeps its place through another font size and back, pages on which nothing
// begins included; in the other layout it stays in its chapter.
void TestFolion::placeSurvivesRelayout()
{
    QFETCH(QString, fixture);
    QFETCH(float, width);
    QFETCH(float, height);
    QFETCH(float, em);
    QFETCH(float, otherEm);
    Folion doc;
    Opened opened;
    auto file = enginetest::openFixture(doc, fixture, &opened);
    QVERIFY(opened.loaded);
    common::Error error;
    doc.layoutDoc(error, width, height, em);
    const int pages = doc.pageCount();
    QVERIFY(pages > 2);
    QVector<Folion::Place> places;
    // Taken for the whole book before anything moves, as the layout they belong to is about to go.
    for (int n = 0; n < pages; ++n)
        places.append(doc.getPagePlace(n));
    // Copied, because the document's own counts change with the next layout and the checks need
    // both.
    const QVector<int> before = doc.chapterPageCounts();
    // The chapters' text, the same in every layout.
    const QVector<qint64> texts = doc.chapterTextLengths();
    QCOMPARE(texts.size(), before.size());
    qint64 total = 0;
    for (const qint64 t : texts)
        total += t;
    // The shares below are divided by this total.
    QVERIFY(total > 0);

    doc.layoutDoc(error, width, height, otherEm);
    const QVector<int> after = doc.chapterPageCounts();
    for (int n = 0; n < pages; ++n) {
        const int moved = doc.resolvePagePlace(places.at(n));
        QVERIFY2(moved >= 0, qPrintable(QString::number(n)));
        // Works from the counts alone: with chapters of 2 and 4 pages, page 3 is "1:1/4", the
        // second page of the second chapter.
        const QString was = Folion::pagePosition(before, n);
        const QString now = Folion::pagePosition(after, moved);
        // The part before the colon is the chapter. The page behind it may change with the font
        // size, the chapter may not.
        QVERIFY2(now.section(QLatin1Char(':'), 0, 0) == was.section(QLatin1Char(':'), 0, 0),
                 qPrintable(QStringLiteral("page %1 (%2) -> %3 (%4)").arg(n).arg(was).arg(moved).arg(now)));
        // How much is read stays with the text: it moves by less than a page of its chapter.
        const double shareWas = Folion::readShare(before, n, texts);
        const double shareNow = Folion::readShare(after, moved, texts);
        const int chapter = was.section(QLatin1Char(':'), 0, 0).toInt();
        const double chapterShare = double(texts.at(chapter)) / total;
        // A chapter with 100 of 400 characters is a share of 0.25. With 2 pages in one layout and
        // 3 in the other, the coarser one sets the limit, 0.125. The small amount added in the
        // check is for rounding.
        const double pageOfChapter = chapterShare / qMin(before.at(chapter), after.at(chapter));
        QVERIFY2(shareWas > 0 && qAbs(shareWas - shareNow) <= pageOfChapter + 1e-9,
                 qPrintable(QStringLiteral("page %1: %2 -> %3").arg(n).arg(shareWas).arg(shareNow)));
    }
    // The last page counts as read, so the share reaches exactly 1; the page after it does not
    // exist and gives -1.
    QCOMPARE(Folion::readShare(after, doc.pageCount() - 1, texts), 1.0);
    QCOMPARE(Folion::readShare(after, doc.pageCount(), texts), -1.0);

    doc.layoutDoc(error, width, height, em);
    // No allowance on the way back: each place must return to the page it was taken from, also
    // after a layout that put its text on another page.
    for (int n = 0; n < pages; ++n)
        QCOMPARE(doc.resolvePagePlace(places.at(n)), n);
    // A place that was never filled leads nowhere and not to the first page.
    QCOMPARE(doc.resolvePagePlace(Folion::Place()), -1);
}

void TestFolion::readShare_data()
{
    QTest::addColumn<QVector<int>>("pages");
    QTest::addColumn<QVector<qint64>>("texts");
    QTest::addColumn<int>("page");
    QTest::addColumn<double>("share");
    const QVector<int> pages{2, 4};
    // The page being shown counts as read, so the first of eight is already 1/8.
    QTest::newRow("a PDF's first page") << QVector<int>{8} << QVector<qint64>() << 0 << 0.125;
    QTest::newRow("a PDF's last page") << QVector<int>{8} << QVector<qint64>() << 7 << 1.0;
    QTest::newRow("no such page") << QVector<int>{8} << QVector<qint64>() << 8 << -1.0;
    QTest::newRow("before the first") << pages << QVector<qint64>{100, 300} << -1 << -1.0;
    // The short first chapter is a quarter of the text, though a third of the pages.
    QTest::newRow("half the first chapter") << pages << QVector<qint64>{100, 300} << 0 << 0.125;
    QTest::newRow("end of the first chapter") << pages << QVector<qint64>{100, 300} << 1 << 0.25;
    // The whole first chapter, 100 of 400, and one of the four pages of the second: 0.25 + 0.75 /
    // 4 = 0.4375.
    QTest::newRow("a page into the second") << pages << QVector<qint64>{100, 300} << 2 << 0.4375;
    QTest::newRow("the last page") << pages << QVector<qint64>{100, 300} << 5 << 1.0;
    // One length for two chapters does not fit, so the pages are counted instead: the third of six
    // is 0.5.
    QTest::newRow("texts of another book") << pages << QVector<qint64>{100} << 2 << 0.5;
    // Lengths that add up to nothing cannot be divided by; here too the pages decide.
    QTest::newRow("no text at all") << pages << QVector<qint64>{0, 0} << 2 << 0.5;
}

void TestFolion::readShare()
{
    QFETCH(QVector<int>, pages);
    QFETCH(QVector<qint64>, texts);
    QFETCH(int, page);
    QFETCH(double, share);
    // Called without a document: the share follows from the three values alone. QCOMPARE allows
    // doubles a tiny difference.
    QCOMPARE(Folion::readShare(pages, page, texts), share);
}

void TestFolion::positionOutsideTheBook_data()
{
    QTest::addColumn<QString>("position");
    QTest::newRow("empty") << QString();
    QTest::newRow("no chapter") << QStringLiteral("x:1/2");
    QTest::newRow("chapter past the end") << QStringLiteral("9999:0/1");
    // Pages count from 0, so the last of three would be 0:2/3.
    QTest::newRow("page past its count") << QStringLiteral("0:3/3");
    QTest::newRow("negative") << QStringLiteral("-1:0/1");
    QTest::newRow("no count") << QStringLiteral("0:0/0");
    // Cut off behind the slash, as a kept text might be.
    QTest::newRow("garbage") << QStringLiteral("0:0/");
}

void TestFolion::positionOutsideTheBook()
{
    QFETCH(QString, position);
    Folion doc;
    // Asked before a book is open, when there are no chapters to look the position up in.
    QCOMPARE(doc.resolvePagePosition(position), -1);
    Opened opened;
    auto file = enginetest::openFixture(doc, "latin.pdf", &opened);
    QVERIFY(opened.loaded);
    QCOMPARE(doc.resolvePagePosition(position), -1);
    // A fixed layout has one chapter: the page number within it.
    QCOMPARE(doc.getPagePosition(4), QStringLiteral("0:4/6"));
    // The text for page 4 leads back to page 4, so the refusals above are not simply the answer to
    // everything.
    QCOMPARE(doc.resolvePagePosition(QStringLiteral("0:4/6")), 4);
}

// A path without a file and a file that is not a font give the same error, so a caller cannot tell
// them apart by the code.
void TestFolion::fontFile()
{
    Folion doc;
    common::Error error;
    doc.setFontFamily(error, QStringLiteral("/no/such/font.ttf"));
    QCOMPARE(error.code(), 947189);
    QCOMPARE(error.message(), QStringLiteral("can not load font"));
    doc.setFontFamily(error, testsupport::fixturePath("latin.pdf"));
    QCOMPARE(error.code(), 947189);
    // The font comes from outside the fixtures. The two failures above are checked either way;
    // without a file to load the rest is skipped.
    const QString font = qEnvironmentVariable("FOLION_TEST_FONT");
    if (!QFile::exists(font))
        QSKIP("no font file to load");
    // `error` still holds the failure from above, so a font that loads has to clear it.
    doc.setFontFamily(error, font);
    QVERIFY2(!error.isError(), qPrintable(error.message()));
}

// `accelerated` tells whether the kept file was taken, not whether its contents were of use:
// several rows take a file the engine then does without.
void TestFolion::acceleratedReopen_data()
{
    QTest::addColumn<QString>("damage"); // done to the kept file before the book opens again
    QTest::addColumn<float>("em");       // of the layout the book opens at
    QTest::addColumn<bool>("accelerated");
    QTest::newRow("kept") << QString() << 14.f << true;
    QTest::newRow("cut short") << QStringLiteral("cut") << 14.f << false;
    QTest::newRow("a byte changed") << QStringLiteral("flip") << 14.f << false;
    QTest::newRow("empty") << QStringLiteral("empty") << 14.f << false;
    QTest::newRow("garbage") << QStringLiteral("garbage") << 14.f << false;
    // Without the first line and the checksum the bytes are refused, even though the engine wrote
    // them.
    QTest::newRow("the engine's bytes alone") << QStringLiteral("unframed") << 14.f << false;
    // Whole and checked, but not what the engine wrote: it reads the file and lays out anew.
    QTest::newRow("garbage in a sound frame") << QStringLiteral("framed garbage") << 14.f << true;
    QTest::newRow("the engine's bytes cut, in a sound frame") << QStringLiteral("framed cut") << 14.f << true;
    // The file is read, and the engine sees that its counts are for another layout.
    QTest::newRow("another font size") << QString() << 16.f << true;
}

// The page counts of a layout kept in a file: the book opens again at that layout from them,
// with the page count it would have without them; a file that does not check out is ignored
// and removed, and written again afterwards.
void TestFolion::acceleratedReopen()
{
    QFETCH(QString, damage);
    QFETCH(float, em);
    QFETCH(bool, accelerated);
    const float width = 344;
    const float height = 508;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("long.layout"));

    // The count to be met, from a document that was given no file and so had to lay out the book
    // itself.
    int expected = 0;
    {
        Folion doc;
        doc.setOpenLayout(width, height, em);
        Opened opened;
        auto file = enginetest::openFixture(doc, "long.epub", &opened);
        QVERIFY(opened.loaded);
        QVERIFY(!doc.isAccelerated());
        expected = doc.pageCount();
    }
    {
        Folion doc;
        // 14 in each row, and not `em`: this is what makes the last row a file for another layout.
        doc.setOpenLayout(width, height, 14);
        Opened opened;
        auto file = enginetest::openFixture(doc, "long.epub", &opened);
        QVERIFY(opened.loaded);
        common::Error error;
        doc.saveAccelerator(error, path);
        QVERIFY2(!error.isError(), qPrintable(error.message()));
        // The mask picks the bits for owner, group and others and leaves out those for the current
        // user, which repeat one of the three. Just reading and writing by the owner may remain.
        QCOMPARE(int(QFileInfo(path).permissions() & 0x7077), int(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        // Nothing else may be left in the directory, such as a half-written file under another
        // name.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("long.layout")});
    }

    QFile kept(path);
    QVERIFY(kept.open(QIODevice::ReadWrite));
    QByteArray bytes = kept.readAll();
    // Rows without damage pass through unchanged. "flip" turns a single bit in the fifth byte from
    // the end, so the length stays right and just the checksum can tell. "unframed" drops the
    // first line and the 32 bytes of checksum behind it.
    if (damage == QLatin1String("cut"))
        bytes.chop(bytes.size() / 3);
    else if (damage == QLatin1String("flip"))
        bytes[bytes.size() - 5] = char(bytes.at(bytes.size() - 5) ^ 0x10);
    else if (damage == QLatin1String("empty"))
        bytes.clear();
    else if (damage == QLatin1String("garbage"))
        bytes = QByteArray(bytes.size(), '\x7f');
    else if (damage == QLatin1String("unframed"))
        bytes = bytes.mid(bytes.indexOf('\n') + 1 + 32);
    else if (damage.startsWith(QLatin1String("framed"))) {
        // Length of the first line with its newline. If that were 20, the checksum would fill
        // bytes 20 to 51 and the engine's bytes would begin at 52.
        const int head = bytes.indexOf('\n') + 1;
        QByteArray inner = bytes.mid(head + 32);
        inner = damage.endsWith(QLatin1String("garbage")) ? QByteArray(64, '\x7f') : inner.left(inner.size() / 2);
        // The checksum is worked out again for the damaged bytes, so the frame holds and the
        // engine itself must cope with what is inside.
        bytes = bytes.left(head) + QCryptographicHash::hash(inner, QCryptographicHash::Sha256) + inner;
    }
    // Emptied first: after readAll() the position is at the end, and the new bytes would be added
    // to the old.
    kept.resize(0);
    kept.write(bytes);
    // Closed before the document opens the path, so that the bytes have left this object's buffer.
    kept.close();

    Folion doc;
    // Must be set before the open, which is when the file is looked at.
    doc.setOpenLayout(width, height, em, path);
    Opened opened;
    auto file = enginetest::openFixture(doc, "long.epub", &opened);
    QVERIFY2(opened.loaded, qPrintable(opened.error.message()));
    QCOMPARE(doc.isAccelerated(), accelerated);
    // The rule for all rows: a kept file may save time but must never change the number of pages.
    QCOMPARE(doc.pageCount(), expected);
    common::Error error;
    // Asking for the layout the book already has must not change the count, whether it came from
    // the file or from the engine.
    doc.layoutDoc(error, width, height, em);
    QCOMPARE(doc.pageCount(), expected);
    // The rest is for the rows whose file was refused.
    if (accelerated)
        return;
    // Removed by the document itself, so the same bad file is not tried at each open.
    QVERIFY(!QFile::exists(path));
    doc.saveAccelerator(error, path);
    QVERIFY(!error.isError());
    // The file just written must be good: a new document takes it and comes to the same count.
    Folion again;
    again.setOpenLayout(width, height, em, path);
    auto againFile = enginetest::openFixture(again, "long.epub", &opened);
    QVERIFY(opened.loaded);
    QVERIFY(again.isAccelerated());
    QCOMPARE(again.pageCount(), expected);
}

QTEST_GUILESS_MAIN(TestFolion)
#include "tst_folion.moc"
