// The book session from a book's address to its first page, as the readers use it: local and
// remote books, a container, the link that expires mid-download, the failures a reader can
// meet, and closing while the road is busy.
#include "reader/BookSession.h"

#include "Document.h"
#include "Page.h"
#include "RenderWatcher.h"

#include "ContainerWriter.h"
#include "HeavyPdf.h"

#include "filereader/KeptBooks.h"

#include <common/DeviceThread.h>
#include <folion/Folion.h>
#include <httpserver/HttpTestServer.h>
#include <testsupport/TempFiles.h>

#include <QElapsedTimer>
#include <QFile>
#include <QSemaphore>
#include <QSignalSpy>
#include <QtTest>

#include <atomic>
#include <memory>

using folionqml::Document;
using testsupport::HttpFileOptions;
using testsupport::HttpTestServer;

namespace {

constexpr int WaitMs = 30000; // a hang guard, not a speed check
// Closing hands everything over and returns; the product's bound is one frame (16 ms). The
// check is generous, for loaded and sanitized machines: a close that waited for the blocked
// engine would take BlockMs.
constexpr qint64 CloseBoundMs = 250;
constexpr int BlockMs = 3000;

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The file a fresh link may lead to instead: another book.
QByteArray otherPdf()
{
    return fileBytes(testsupport::fixturePath("outline.pdf"));
}

QByteArray container(const QByteArray& pdf)
{
    zelpack::ContainerContents contents;
    contents.title = QStringLiteral("Session");
    contents.properties = {{QStringLiteral("view-type"), QStringLiteral("application/pdf")}};
    return zelpack::ContainerWriter::container(contents, pdf);
}

// A session shown by a Document, as the reader screens have them: the Document takes the
// content when it comes and opens it.
struct Reader
{
    BookSession session;
    std::unique_ptr<Document> doc = std::make_unique<Document>();

    explicit Reader(const QUrl& url)
    {
        doc->setWidth(400);
        doc->setHeight(600);
        doc->setFontSize(12);
        doc->setAutoLoad(true);
        doc->setSession(&session);
        session.setUrl(url);
    }

    bool settled() const { return session.state() == BookSession::Failed || (session.state() == BookSession::Ready && doc->pageCount() > 0); }

    bool open()
    {
        session.open();
        return QTest::qWaitFor([&] { return settled(); }, WaitMs);
    }

    // Page 0 loaded and rendered.
    bool firstPage()
    {
        folionqml::Page* page = doc->getPage(0);
        if (!page)
            return false;
        page->loadContent();
        if (!QTest::qWaitFor([&] { return page->isContentLoaded(); }, WaitMs))
            return false;
        std::unique_ptr<folionqml::RenderWatcher> watcher(page->requestRender(QSize(300, 400), 1, 1));
        bool done = watcher->cachedResult() != nullptr;
        QObject::connect(watcher.get(), &folionqml::RenderWatcher::finished, [&] { done = true; });
        return QTest::qWaitFor([&] { return done; }, WaitMs);
    }
};

// The engine's thread held up by a job of its own, as by a long engine call.
class EngineBlock
{
public:
    explicit EngineBlock(folion::Folion* engine)
    {
        QMetaObject::invokeMethod(engine, [this] {
            m_entered.release();
            m_release.tryAcquire(1, BlockMs);
        }, Qt::QueuedConnection);
        m_held = m_entered.tryAcquire(1, WaitMs);
    }
    ~EngineBlock() { m_release.release(); }
    bool held() const { return m_held; }

private:
    QSemaphore m_entered;
    QSemaphore m_release;
    bool m_held = false;
};

} // namespace

class tst_BookSession : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void books_data();
    void books();
    void expiredLink_data();
    void expiredLink();
    void retryAfterExpiredKeepsBytes();
    void closeWhileBusy_data();
    void closeWhileBusy();
    void reasons();
    void damagedKeptCopy_data();
    void damagedKeptCopy();

private:
    HttpTestServer m_server;
    testsupport::TempFiles m_files;
};

void tst_BookSession::initTestCase()
{
    QVERIFY(m_server.start());
}

// A book's thread that still logs while the next case starts races QtTest's own logging.
void tst_BookSession::cleanup()
{
    QTRY_COMPARE_WITH_TIMEOUT(common::DeviceThread::runningCount(), 0, 10000);
}

void tst_BookSession::books_data()
{
    QTest::addColumn<QUrl>("url");
    QTest::addColumn<int>("failure"); // NoFailure: the first page shows
    const QByteArray pdf = fileBytes(testsupport::fixturePath("latin.pdf"));
    QVERIFY(!pdf.isEmpty());
    m_server.serveBytes("/book.zel", container(pdf));
    m_server.serveBytes("/book.pdf", pdf);
    m_server.serveStatus("/gone.pdf", 404);
    const auto local = [](const QString& name) { return QUrl::fromLocalFile(testsupport::fixturePath(name)); };
    QTest::newRow("local pdf") << local("outline.pdf") << int(BookSession::NoFailure);
    QTest::newRow("local epub") << local("one.epub") << int(BookSession::NoFailure);
    QTest::newRow("remote pdf") << m_server.url("/book.pdf") << int(BookSession::NoFailure);
    QTest::newRow("remote container with a pdf") << m_server.url("/book.zel") << int(BookSession::NoFailure);
    QTest::newRow("not a book, named pdf") << QUrl::fromLocalFile(m_files.write("notes.pdf", "not a book at all"))
                                         << int(BookSession::NotABook);
    QTest::newRow("not a book type") << QUrl::fromLocalFile(m_files.write("notes.txt", "not a book")) << int(BookSession::NotABook);
    QTest::newRow("password pdf") << local("password.pdf") << int(BookSession::Password);
    QTest::newRow("truncated pdf") << local("truncated.pdf") << int(BookSession::DamagedFile);
    QTest::newRow("missing file") << QUrl::fromLocalFile(m_files.filePath("none.pdf")) << int(BookSession::MissingFile);
    QTest::newRow("not on the server") << m_server.url("/gone.pdf") << int(BookSession::Network);
}

// Each book gives its first page, or its named failure with the text for it.
void tst_BookSession::books()
{
    QFETCH(QUrl, url);
    QFETCH(int, failure);
    Reader reader(url);
    QVERIFY2(reader.open(), "the session settles");
    QCOMPARE(int(reader.session.failure()), failure);
    if (failure == BookSession::NoFailure) {
        QCOMPARE(reader.session.state(), BookSession::Ready);
        QVERIFY(reader.session.reason().isEmpty());
        QVERIFY(reader.firstPage());
    } else {
        QCOMPARE(reader.session.state(), BookSession::Failed);
        QCOMPARE(reader.session.reason(), BookSession::reasonText(BookSession::Failure(failure)));
        QVERIFY(!reader.session.reason().isEmpty());
    }
}

void tst_BookSession::expiredLink_data()
{
    QTest::addColumn<QString>("fresh"); // "same": the same file at a fresh link; "other": another file; "": none
    QTest::addColumn<int>("failure");
    QTest::newRow("fresh link, same file") << "same" << int(BookSession::NoFailure);
    QTest::newRow("fresh link, another file") << "other" << int(BookSession::NoFailure);
    QTest::newRow("no fresh link") << "" << int(BookSession::ExpiredLink);
}

// A 403 on a later range is an expired link: the hook is asked once; a fresh link to the same
// file goes on, one to another file starts over, and without one the reason says so.
void tst_BookSession::expiredLink()
{
    QFETCH(QString, fresh);
    QFETCH(int, failure);
    const QString path = testsupport::fixturePath("large.pdf");
    const QString name = QStringLiteral("/expiring-%1.pdf").arg(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('-'));
    HttpFileOptions expiring;
    expiring.faultStatus = 403;
    expiring.faultAfterRequests = 1; // the first range is served, every later one refused
    m_server.serveFile(name, path, expiring);
    m_server.serveBytes(name + ".other", otherPdf());
    Reader reader(m_server.url(name));
    int asked = 0;
    reader.session.setFreshLinkHook([&](const QUrl& expired, const std::function<void(const QUrl&)>& answer) {
        ++asked;
        QCOMPARE(expired.path(), name);
        if (fresh.isEmpty()) {
            answer(QUrl());
            return;
        }
        if (fresh == QLatin1String("same")) {
            m_server.serveFile(name, path); // the store's fresh ticket works
            QUrl url = m_server.url(name);
            url.setQuery(QStringLiteral("ticket=fresh"));
            answer(url);
        } else {
            answer(m_server.url(name + ".other"));
        }
    });
    QVERIFY(reader.open());
    QCOMPARE(asked, 1);
    QCOMPARE(int(reader.session.failure()), failure);
    if (failure == BookSession::NoFailure) {
        QVERIFY(reader.firstPage());
        if (fresh == QLatin1String("same")) {
            // Went on from the bytes it had: the fresh link was never asked for byte 0.
            for (const auto& request : m_server.requests(name)) {
                if (request.queryItem(QStringLiteral("ticket")) == QLatin1String("fresh"))
                    QVERIFY2(!request.header("Range").startsWith("bytes=0-"), request.header("Range").constData());
            }
            QCOMPARE(reader.session.totalBytes(), QFileInfo(path).size());
        } else {
            QCOMPARE(reader.session.totalBytes(), qint64(otherPdf().size()));
        }
    } else {
        QCOMPARE(reader.session.reason(), BookSession::reasonText(BookSession::ExpiredLink));
    }
}

// Retry after the expired-link reason asks for a fresh link again and keeps what arrived.
void tst_BookSession::retryAfterExpiredKeepsBytes()
{
    const QString path = testsupport::fixturePath("large.pdf");
    HttpFileOptions expiring;
    expiring.faultStatus = 403;
    expiring.faultAfterRequests = 1;
    m_server.serveFile("/retry.pdf", path, expiring);
    Reader reader(m_server.url("/retry.pdf"));
    bool storeAnswers = false;
    reader.session.setFreshLinkHook([&](const QUrl&, const std::function<void(const QUrl&)>& answer) {
        if (!storeAnswers) {
            answer(QUrl());
            return;
        }
        m_server.serveFile("/retry.pdf", path);
        QUrl url = m_server.url("/retry.pdf");
        url.setQuery(QStringLiteral("ticket=again"));
        answer(url);
    });
    QVERIFY(reader.open());
    QCOMPARE(reader.session.failure(), BookSession::ExpiredLink);
    const qint64 kept = reader.session.receivedBytes();
    QVERIFY(kept > 0);
    m_server.clearRequests();
    storeAnswers = true;
    reader.session.retry();
    QVERIFY(QTest::qWaitFor([&] { return reader.settled(); }, WaitMs));
    QCOMPARE(reader.session.state(), BookSession::Ready);
    QVERIFY(reader.firstPage());
    QVERIFY(reader.session.receivedBytes() >= kept);
    for (const auto& request : m_server.requests("/retry.pdf"))
        QVERIFY2(!request.header("Range").startsWith("bytes=0-"), request.header("Range").constData());
}

void tst_BookSession::closeWhileBusy_data()
{
    QTest::addColumn<QString>("stage");
    QTest::newRow("opening") << "opening";
    QTest::newRow("rendering") << "rendering";
    QTest::newRow("container header arriving") << "header";
}

// Closing while the road is busy, with the engine's thread held up: the close returns at once
// and everything is freed behind it, in order (the sanitizer build checks that).
void tst_BookSession::closeWhileBusy()
{
    QFETCH(QString, stage);
    const QByteArray pdf = stage == QLatin1String("rendering") ? enginetest::heavyPdf(3000) : fileBytes(testsupport::fixturePath("large.pdf"));
    HttpFileOptions stalling;
    QString name = QStringLiteral("/busy-%1.pdf").arg(stage);
    if (stage == QLatin1String("opening")) {
        stalling.stallAtByte = pdf.size() - 2000; // the cross-reference table never comes
        m_server.serveBytes(name, pdf, stalling);
    } else if (stage == QLatin1String("header")) {
        name = QStringLiteral("/busy.zel");
        stalling.stallAtByte = 1000; // the container's header never comes whole
        m_server.serveBytes(name, container(pdf), stalling);
    } else {
        m_server.serveBytes(name, pdf);
    }
    auto reader = std::make_unique<Reader>(m_server.url(name));
    reader->session.open();
    std::unique_ptr<folionqml::RenderWatcher> watcher;
    if (stage == QLatin1String("rendering")) {
        QVERIFY(QTest::qWaitFor([&] { return reader->doc->pageCount() > 0; }, WaitMs));
        folionqml::Page* page = reader->doc->getPage(0);
        page->loadContent();
        QVERIFY(QTest::qWaitFor([&] { return page->isContentLoaded(); }, WaitMs));
        // A render of seconds, on the pool.
        watcher.reset(page->requestRender(QSize(3000, 4000), 1, 1));
        QVERIFY(!page->isIdle());
    } else if (stage == QLatin1String("opening")) {
        // The engine has the content and waits for bytes that do not come.
        QVERIFY(QTest::qWaitFor([&] { return reader->session.hasContent(); }, WaitMs));
    } else {
        // The file is there; its header is still arriving.
        QVERIFY(QTest::qWaitFor([&] { return reader->session.receivedBytes() > 0; }, WaitMs));
        QVERIFY(!reader->session.hasContent());
    }
    QVERIFY(reader->session.state() != BookSession::Failed);

    // The engine's thread, where the file reader's devices and the container live too.
    folion::Folion* engine = reader->session.roadEngine();
    std::atomic<bool> engineGone{false};
    std::unique_ptr<EngineBlock> block;
    if (engine) {
        QObject::connect(engine, &QObject::destroyed, engine, [&engineGone] { engineGone = true; }, Qt::DirectConnection);
        block = std::make_unique<EngineBlock>(engine);
        QVERIFY(block->held());
    }
    QElapsedTimer clock;
    clock.start();
    reader->session.close();
    const qint64 closeMs = clock.elapsed();
    QCOMPARE(reader->session.state(), BookSession::Idle);
    clock.restart();
    watcher.reset();
    reader.reset(); // the Document goes too, as the reader screen does
    const qint64 goneMs = clock.elapsed();
    qInfo().noquote() << QStringLiteral("%1: close %2 ms, screen gone %3 ms").arg(stage).arg(closeMs).arg(goneMs);
    QVERIFY2(closeMs < CloseBoundMs, qPrintable(QStringLiteral("close took %1 ms").arg(closeMs)));
    QVERIFY2(goneMs < CloseBoundMs, qPrintable(QStringLiteral("destroying took %1 ms").arg(goneMs)));
    block.reset();
    if (engine)
        QVERIFY2(QTest::qWaitFor([&] { return engineGone.load(); }, WaitMs), "the engine is freed on its thread");
}

// Every kind has its own readable text; no reason carries a code.
void tst_BookSession::reasons()
{
    QSet<QString> texts;
    const QMetaEnum kinds = QMetaEnum::fromType<BookSession::Failure>();
    for (int i = 0; i < kinds.keyCount(); ++i) {
        const auto kind = BookSession::Failure(kinds.value(i));
        const QString text = BookSession::reasonText(kind);
        if (kind == BookSession::NoFailure) {
            QVERIFY(text.isEmpty());
            continue;
        }
        QVERIFY2(!text.isEmpty() && !text.contains(QRegularExpression(QStringLiteral("[0-9]"))), kinds.key(i));
        texts.insert(text);
    }
    QCOMPARE(texts.size(), kinds.keyCount() - 1);
}

QTEST_MAIN(tst_BookSession)

void tst_BookSession::damagedKeptCopy_data()
{
    QTest::addColumn<bool>("storeUp");
    // In place (size and time kept): only the engine finds out. Else the copy's record does.
    QTest::addColumn<bool>("inPlace");
    QTest::newRow("in place, downloaded again") << true << true;
    QTest::newRow("in place, the store can not be reached") << false << true;
    QTest::newRow("touched, the store can not be reached") << false << false;
}

void tst_BookSession::damagedKeptCopy()
{
    QFETCH(bool, storeUp);
    QFETCH(bool, inPlace);
    const QByteArray pdf = fileBytes(testsupport::fixturePath("latin.pdf"));
    m_server.serveBytes("/kept.pdf", pdf);
    testsupport::TempFiles dir;
    const QString folder = dir.filePath("books");
    const auto keptReader = [&](const QUrl& url) {
        auto reader = std::make_unique<Reader>(url);
        reader->session.setProperty("keptFolder", folder);
        reader->session.setProperty("keptKey", QStringLiteral("3-4"));
        reader->session.setProperty("checkKept", false);
        return reader;
    };
    {
        auto first = keptReader(m_server.url("/kept.pdf"));
        QSignalSpy kept(&first->session, &BookSession::kept);
        QVERIFY(first->open());
        QCOMPARE(first->session.state(), BookSession::Ready);
        QVERIFY(QTest::qWaitFor([&] { return kept.count() == 1; }, WaitMs));
    }
    // Changed behind the program's back, in place: same size, same time.
    const KeptBooks::Copy copy = KeptBooks(folder).find(QStringLiteral("3-4"));
    QVERIFY(copy.isValid());
    {
        QFile file(copy.path);
        const QDateTime time = QFileInfo(file).lastModified();
        QVERIFY(file.open(QIODevice::ReadWrite));
        file.write(QByteArray(pdf.size(), 'x'));
        file.flush();
        if (inPlace)
            QVERIFY(file.setFileTime(time, QFileDevice::FileModificationTime));
    }
    m_server.clearRequests();
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QLatin1String(inPlace ? "31BS14" : "KB-CH")));
    auto reader = keptReader(storeUp ? m_server.url("/kept.pdf") : HttpTestServer::closedPortUrl("/kept.pdf"));
    QVERIFY(reader->open());
    if (storeUp) {
        QCOMPARE(reader->session.state(), BookSession::Ready);
        QVERIFY(!reader->session.keptCopy());
        QVERIFY(m_server.requestCount("/kept.pdf") > 0);
        QVERIFY(reader->firstPage());
    } else {
        QCOMPARE(reader->session.failure(), BookSession::DamagedCopy);
        QCOMPARE(reader->session.reason(), BookSession::reasonText(BookSession::DamagedCopy));
        QVERIFY(!KeptBooks(folder).find(QStringLiteral("3-4")).isValid());
    }
}

#include "tst_booksession.moc"
