// NetFile against a real HTTP server on 127.0.0.1.
#include <common/NetFile.h>

#include <httpserver/HttpTestServer.h>
#include <testsupport/TempFiles.h>

#include <QNetworkReply>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

#include <memory>

using common::NetFile;
using testsupport::HttpTestServer;

namespace {

constexpr int WaitMs = 20000; // a hang guard, not a speed check

// Reads [offset, offset + length) whatever the order the bytes arrive in; false on -1 or time-out.
bool readAt(NetFile& file, qint64 offset, qint64 length, QByteArray& out)
{
    out.clear();
    bool failed = false;
    const bool done = QTest::qWaitFor([&] {
        if (!file.seek(offset + out.size())) {
            failed = true;
            return true;
        }
        QByteArray chunk(int(length - out.size()), Qt::Uninitialized);
        const qint64 got = file.read(chunk.data(), chunk.size());
        if (got < 0) {
            failed = true;
            return true;
        }
        out += chunk.left(int(got));
        return out.size() == length;
    }, WaitMs);
    return done && !failed && out.size() == length;
}

bool waitForHead(NetFile& file)
{
    return QTest::qWaitFor([&] { return file.isHeadCaptured() || file.hasFailed(); }, WaitMs) && file.isHeadCaptured();
}

QByteArray readAll(NetFile& file)
{
    QByteArray all;
    readAt(file, 0, file.size(), all);
    return all;
}

bool hasRangeFrom(const QList<testsupport::HttpRequest>& requests, qint64 start)
{
    const QByteArray prefix = "bytes=" + QByteArray::number(start) + "-";
    for (const auto& r : requests) {
        if (r.header("Range").startsWith(prefix))
            return true;
    }
    return false;
}

// Counts Qt's warnings while it lives (they still reach the test log).
class WarningCounter
{
public:
    WarningCounter() { s_previous = qInstallMessageHandler(&WarningCounter::handle); }
    ~WarningCounter() { qInstallMessageHandler(s_previous); }
    int count() const { return s_count; }

private:
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& message)
    {
        if (type == QtWarningMsg)
            ++s_count;
        s_previous(type, context, message);
    }
    static inline QtMessageHandler s_previous = nullptr;
    static inline int s_count = 0;
};

} // namespace

class TestNetFile : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void randomReadsWhileDownloading_data();
    void randomReadsWhileDownloading();
    void tailArrivesBeforeTheRest();
    void resumesAfterDrop_data();
    void resumesAfterDrop();
    void givesUpWithoutProgress_data();
    void givesUpWithoutProgress();
    void changedFileFails_data();
    void changedFileFails();
    void captureFailure_data();
    void captureFailure();
    void emptyFile();
    void deletedWhileDownloading();

private:
    HttpTestServer m_server;
};

void TestNetFile::initTestCase()
{
    QVERIFY(m_server.start());
}

void TestNetFile::randomReadsWhileDownloading_data()
{
    QTest::addColumn<bool>("ranges");
    QTest::addColumn<bool>("redirect");
    QTest::addColumn<int>("headerDelayMs");
    QTest::addColumn<bool>("validators");

    QTest::newRow("ranges") << true << false << 0 << true;
    QTest::newRow("ranges, slow headers") << true << false << 300 << true;
    QTest::newRow("ranges, redirected") << true << true << 0 << true;
    QTest::newRow("ranges, no validators") << true << false << 0 << false;
    QTest::newRow("Range ignored") << false << false << 0 << true;
    QTest::newRow("Range ignored, redirected") << false << true << 0 << true;
}

void TestNetFile::randomReadsWhileDownloading()
{
    QFETCH(bool, ranges);
    QFETCH(bool, redirect);
    QFETCH(int, headerDelayMs);
    QFETCH(bool, validators);

    const QByteArray bytes = testsupport::randomBytes(3 * 1024 * 1024 + 4321, 7);
    HttpTestServer::FileOptions options;
    options.ranges = ranges;
    options.bytesPerSecond = 4 * 1024 * 1024;
    options.headerDelayMs = headerDelayMs;
    options.validators = validators;
    const QString path = QStringLiteral("/reads-%1.bin").arg(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('-'));
    m_server.serveBytes(path, bytes, options);
    QString asked = path;
    if (redirect) {
        asked = path + QStringLiteral(".old");
        m_server.serveRedirect(asked, m_server.url(path).toString());
    }
    m_server.clearRequests();

    NetFile file(m_server.url(asked));
    QSignalSpy head(&file, &NetFile::headCaptured);
    QSignalSpy finished(&file, &NetFile::finished);
    QSignalSpy captureFailed(&file, &NetFile::_captureFailed);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Nothing is known yet and nothing waits.
    QCOMPARE(file.size(), 0);
    QVERIFY(!file.atEnd());
    char c;
    QCOMPARE(file.read(&c, 1), 0);

    // The event loop keeps turning while the file downloads.
    int ticks = 0;
    QTimer ticker;
    connect(&ticker, &QTimer::timeout, this, [&] { ++ticks; });
    ticker.start(5);

    QVERIFY(waitForHead(file));
    QCOMPARE(head.count(), 1);
    QCOMPARE(file.size(), qint64(bytes.size()));
    QCOMPARE(file.rangesSupported(), ranges);

    QRandomGenerator random(11);
    for (int i = 0; i < 12; ++i) {
        const int length = 1 + random.bounded(200000);
        const int offset = random.bounded(bytes.size() - length + 1);
        QByteArray got;
        QVERIFY2(readAt(file, offset, length, got), qPrintable(file.errorString()));
        QVERIFY2(got == bytes.mid(offset, length), qPrintable(QStringLiteral("bytes at %1").arg(offset)));
    }
    QVERIFY(QTest::qWaitFor([&] { return finished.count() > 0 || file.hasFailed(); }, WaitMs));
    QCOMPARE(finished.count(), 1);
    QVERIFY(file.isComplete());
    QVERIFY(readAll(file) == bytes);
    QVERIFY(file.atEnd());
    QCOMPARE(captureFailed.count(), 0);
    QVERIFY(ticks > 0);

    const auto requests = m_server.requests(path);
    if (ranges) {
        // Reads far ahead were asked for on their own.
        QVERIFY(requests.size() > 1);
    } else {
        QCOMPARE(requests.size(), 1); // one sequential download
    }
    for (const auto& r : requests)
        QCOMPARE(r.header("Accept-Encoding"), QByteArray("identity"));
}

void TestNetFile::tailArrivesBeforeTheRest()
{
    const QByteArray bytes = testsupport::randomBytes(4 * 1024 * 1024, 3);
    HttpTestServer::FileOptions options;
    options.bytesPerSecond = 512 * 1024; // the whole file takes 8 s
    m_server.serveBytes(QStringLiteral("/tail.bin"), bytes, options);

    NetFile file(m_server.url(QStringLiteral("/tail.bin")));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(waitForHead(file));
    const qint64 tail = 64 * 1024;
    QByteArray got;
    QVERIFY(readAt(file, file.size() - tail, tail, got));
    QVERIFY(got == bytes.right(int(tail)));
    QVERIFY(!file.isComplete());
    QVERIFY(file.receivedBytes() < file.size() / 2);
    QVERIFY(hasRangeFrom(m_server.requests(QStringLiteral("/tail.bin")), file.size() - tail));
}

void TestNetFile::resumesAfterDrop_data()
{
    QTest::addColumn<bool>("ranges");
    QTest::addColumn<int>("drops");
    QTest::addColumn<int>("faultStatus");
    QTest::newRow("ranges, dropped twice") << true << 2 << 0;
    QTest::newRow("Range ignored, dropped once") << false << 1 << 0;
    QTest::newRow("503 to the first request") << true << 0 << 503;
}

void TestNetFile::resumesAfterDrop()
{
    QFETCH(bool, ranges);
    QFETCH(int, drops);
    QFETCH(int, faultStatus);
    const QByteArray bytes = testsupport::randomBytes(600000, 5);
    HttpTestServer::FileOptions options;
    options.ranges = ranges;
    options.dropAfterBytes = drops > 0 ? 100000 : -1;
    options.dropResponses = drops;
    options.faultStatus = faultStatus;
    options.faultRequests = 1;
    const QString path = QStringLiteral("/drop-%1-%2.bin").arg(ranges).arg(faultStatus);
    m_server.serveBytes(path, bytes, options);
    m_server.clearRequests();

    NetFile file(m_server.url(path));
    file.setRetryPolicy(4, 10);
    QSignalSpy finished(&file, &NetFile::finished);
    QSignalSpy failed(&file, &NetFile::failed);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(finished.wait(WaitMs));
    QCOMPARE(failed.count(), 0);
    QVERIFY(readAll(file) == bytes);
    // Qt may send a request once more by itself when the server closed the connection
    // under it (and the server counts that one as a drop too), so count at least, and
    // check that every request starts at 0 or where an answer stopped.
    const auto requests = m_server.requests(path);
    QVERIFY(requests.size() >= drops + 1);
    if (ranges && drops > 0) {
        QVERIFY(hasRangeFrom(requests, 100000)); // where the first answer stopped
        for (const auto& request : requests) {
            const QByteArray range = request.header("Range");
            QVERIFY2(range == "bytes=0-" || range.startsWith("bytes=100000-") || range.startsWith("bytes=200000-"),
                     range.constData());
        }
    }
}

void TestNetFile::givesUpWithoutProgress_data()
{
    QTest::addColumn<bool>("ranges");
    QTest::addColumn<qint64>("dropAfter");
    QTest::addColumn<qint64>("stallAt");
    QTest::addColumn<int>("faultStatus");
    QTest::addColumn<QString>("why");

    QTest::newRow("Range ignored, every answer dropped") << false << qint64(300000) << qint64(-1) << 0 << "";
    QTest::newRow("ranges, stalled") << true << qint64(-1) << qint64(300000) << 0 << "nothing arrived";
    QTest::newRow("Range ignored, stalled") << false << qint64(-1) << qint64(300000) << 0 << "nothing arrived";
    QTest::newRow("ranges, 503 to every range") << true << qint64(-1) << qint64(-1) << 503 << "HTTP status 503";
}

void TestNetFile::givesUpWithoutProgress()
{
    QFETCH(bool, ranges);
    QFETCH(qint64, dropAfter);
    QFETCH(qint64, stallAt);
    QFETCH(int, faultStatus);
    QFETCH(QString, why);
    constexpr int Attempts = 2;
    const QByteArray bytes = testsupport::randomBytes(2 * 1024 * 1024, 13);
    HttpTestServer::FileOptions options;
    options.ranges = ranges;
    options.dropAfterBytes = dropAfter;
    options.dropResponses = -1;
    options.stallAtByte = stallAt;
    options.faultStatus = faultStatus;
    options.faultAfterRequests = 1; // the first answer goes on, slowly
    if (faultStatus > 0)
        options.bytesPerSecond = 256 * 1024;
    const QString path = QStringLiteral("/gives-up-%1.bin").arg(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('-'));
    m_server.serveBytes(path, bytes, options);
    m_server.clearRequests();

    const WarningCounter warnings;
    const int warningsBefore = warnings.count();
    NetFile file(m_server.url(path));
    file.setRetryPolicy(Attempts, 100); // long enough for a reader to ask many times meanwhile
    file.setTransferTimeout(300);
    QSignalSpy failed(&file, &NetFile::failed);
    QSignalSpy finished(&file, &NetFile::finished);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(waitForHead(file));
    // A reader that keeps asking for the end, as a document engine does.
    QByteArray got;
    QVERIFY(!readAt(file, file.size() - 1000, 1000, got));
    QVERIFY(QTest::qWaitFor([&] { return failed.count() > 0; }, WaitMs));
    QCOMPARE(finished.count(), 0);
    QVERIFY2(file.errorString().contains(why), qPrintable(file.errorString()));
    // The in-order download and the reader's request each have their blocks' budget:
    // the attempts, and the one that used it up.
    const int requests = m_server.requestCount(path);
    QVERIFY2(requests <= 2 * (Attempts + 1), qPrintable(QString::number(requests)));
    QTest::qWait(200);
    QCOMPARE(m_server.requestCount(path), requests);
    // Replies that ended by themselves are not aborted again, nor read once Qt closed them.
    QCOMPARE(warnings.count(), warningsBefore);
}

void TestNetFile::changedFileFails_data()
{
    QTest::addColumn<bool>("sameSize");
    QTest::addColumn<bool>("validatorsVanish");
    QTest::addColumn<bool>("ifRange");
    QTest::newRow("new ETag") << true << false << true;
    QTest::newRow("new ETag, If-Range ignored") << true << false << false;
    QTest::newRow("validators vanish") << true << true << true;
    QTest::newRow("validators vanish, If-Range ignored") << true << true << false;
    QTest::newRow("new size") << false << false << true;
}

void TestNetFile::changedFileFails()
{
    QFETCH(bool, sameSize);
    QFETCH(bool, validatorsVanish);
    QFETCH(bool, ifRange);
    const QByteArray bytes = testsupport::randomBytes(2 * 1024 * 1024, 9);
    HttpTestServer::FileOptions options;
    options.bytesPerSecond = 256 * 1024;
    options.changeDropsValidators = validatorsVanish;
    options.ifRange = ifRange;
    const QString path = QStringLiteral("/changing-%1.bin").arg(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('-'));
    if (sameSize)
        options.changeAfterRequests = 1; // every answer after the first is the new version
    m_server.serveBytes(path, bytes, options);
    m_server.clearRequests();

    NetFile file(m_server.url(path));
    QSignalSpy failed(&file, &NetFile::failed);
    QSignalSpy finished(&file, &NetFile::finished);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(waitForHead(file));
    if (!sameSize)
        m_server.replaceBytes(path, testsupport::randomBytes(bytes.size() + 10, 10));

    // The tail is not there yet: it comes from a second answer, of the new version.
    QByteArray got;
    QVERIFY(!readAt(file, bytes.size() - 1000, 1000, got));
    QVERIFY(file.hasFailed());
    QCOMPARE(failed.count(), 1);
    QVERIFY(file.errorString().contains(QStringLiteral("changed")));
    QCOMPARE(finished.count(), 0);
    // What did arrive from the first version stays readable; the rest fails at once.
    QVERIFY(file.seek(0));
    QCOMPARE(file.read(1), bytes.left(1));
    QVERIFY(file.seek(bytes.size() - 1000));
    QCOMPARE(file.read(got.data(), 1), qint64(-1));
    // Not one byte of the new version was taken.
    for (qint64 at = 0; at < bytes.size(); at += 4096) {
        QVERIFY(file.seek(at));
        const QByteArray held = file.read(file.bytesAvailable());
        QVERIFY2(held == bytes.mid(int(at), held.size()), qPrintable(QStringLiteral("bytes at %1").arg(at)));
    }
    // Range requests name the version they belong to.
    const auto requests = m_server.requests(path);
    QVERIFY(requests.size() > 1);
    QVERIFY(!requests.first().hasHeader("If-Range"));
    for (int i = 1; i < requests.size(); ++i)
        QVERIFY(!requests.at(i).header("If-Range").isEmpty());
}

void TestNetFile::captureFailure_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("closedPort");
    QTest::addColumn<uint>("httpStatus");
    QTest::addColumn<int>("requests"); // -1: not counted

    // Failures that may pass are tried again, the others not.
    QTest::newRow("unreachable") << QString() << true << 0u << -1;
    QTest::newRow("404") << QStringLiteral("/missing.bin") << false << 404u << 1;
    QTest::newRow("500") << QStringLiteral("/broken") << false << 500u << 3;
    QTest::newRow("wrong Content-Range") << QStringLiteral("/wrong-range.bin") << false << 206u << 1;
}

void TestNetFile::captureFailure()
{
    QFETCH(QString, path);
    QFETCH(bool, closedPort);
    QFETCH(uint, httpStatus);
    QFETCH(int, requests);
    m_server.clearRequests();

    m_server.serveStatus(QStringLiteral("/broken"), 500, "oops");
    HttpTestServer::FileOptions wrong;
    wrong.wrongContentRange = true;
    m_server.serveBytes(QStringLiteral("/wrong-range.bin"), testsupport::randomBytes(5000), wrong);

    const QUrl url = closedPort ? HttpTestServer::closedPortUrl(QStringLiteral("/book.pdf")) : m_server.url(path);
    NetFile file(url);
    file.setRetryPolicy(2, 10);
    QSignalSpy captureFailed(&file, &NetFile::_captureFailed);
    QSignalSpy head(&file, &NetFile::headCaptured);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(captureFailed.wait(WaitMs));
    if (requests >= 0)
        QCOMPARE(m_server.requestCount(path), requests);
    QCOMPARE(captureFailed.count(), 1);
    QCOMPARE(captureFailed.at(0).at(0).toUrl(), url);
    QCOMPARE(captureFailed.at(0).at(2).toUInt(), httpStatus);
    if (closedPort)
        QCOMPARE(captureFailed.at(0).at(1).toUInt(), uint(QNetworkReply::ConnectionRefusedError));
    QCOMPARE(head.count(), 0);
    QVERIFY(file.hasFailed());
    char c;
    QCOMPARE(file.read(&c, 1), qint64(-1));
    QVERIFY(!file.errorString().isEmpty());
}

void TestNetFile::emptyFile()
{
    m_server.serveBytes(QStringLiteral("/empty.bin"), QByteArray());
    NetFile file(m_server.url(QStringLiteral("/empty.bin")));
    QSignalSpy head(&file, &NetFile::headCaptured);
    QSignalSpy finished(&file, &NetFile::finished);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(QTest::qWaitFor([&] { return finished.count() > 0 || file.hasFailed(); }, WaitMs));
    QCOMPARE(head.count(), 1);
    QCOMPARE(finished.count(), 1);
    QCOMPARE(file.size(), 0);
    QVERIFY(file.atEnd());
}

void TestNetFile::deletedWhileDownloading()
{
    HttpTestServer::FileOptions options;
    options.bytesPerSecond = 256 * 1024;
    m_server.serveBytes(QStringLiteral("/deleted.bin"), testsupport::randomBytes(1024 * 1024), options);
    auto file = std::make_unique<NetFile>(m_server.url(QStringLiteral("/deleted.bin")));
    QVERIFY(file->open(QIODevice::ReadOnly));
    QVERIFY(waitForHead(*file));
    QVERIFY(file->seek(file->size() - 10));
    file->read(10);
    QTest::qWait(50);
    // Closing and deleting with answers on their way: nothing may arrive afterwards.
    bool signalled = false;
    connect(file.get(), &QIODevice::readyRead, this, [&] { signalled = true; });
    file->close();
    QCOMPARE(file->size(), 0);
    QTest::qWait(100);
    QVERIFY(!signalled);
    QVERIFY(file->open(QIODevice::ReadOnly)); // starts over
    QTest::qWait(50);
    file.reset();
    QTest::qWait(100);
}

QTEST_GUILESS_MAIN(TestNetFile)
#include "tst_netfile.moc"
