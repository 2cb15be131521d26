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
    // The predicate is called again and again while the event loop runs, and out keeps what
    // earlier passes got. For 2000 bytes of which 1200 are there, the first pass takes 1200 and a
    // later one seeks to offset + 1200 and asks for the other 800. A read of 0 bytes just means
    // another pass.
    out.clear();
    bool failed = false;
    const bool done = QTest::qWaitFor([&] {
        // Seeking on each pass makes the helper independent of where the last read left the
        // position.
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
    // done is also true when the predicate stopped early because of a failure, so it is not enough
    // on its own.
    return done && !failed && out.size() == length;
}

bool waitForHead(NetFile& file)
{
    // A failure ends the wait at once instead of using up the whole time limit, but the result is
    // true only if the head was captured.
    return QTest::qWaitFor([&] { return file.isHeadCaptured() || file.hasFailed(); }, WaitMs) && file.isHeadCaptured();
}

QByteArray readAll(NetFile& file)
{
    QByteArray all;
    // The result of readAt is dropped on purpose of the comparison: after a failure the array is
    // shorter than the file, so the caller's check against the expected bytes fails.
    readAt(file, 0, file.size(), all);
    return all;
}

// "bytes=FIRST-LAST" or "bytes=FIRST-" (last is then -1).
bool rangeOf(const testsupport::HttpRequest& request, qint64& first, qint64& last)
{
    const QByteArray range = request.header("Range");
    const int dash = range.indexOf('-');
    if (!range.startsWith("bytes=") || dash < 0)
        return false;
    bool ok = false;
    first = range.mid(6, dash - 6).toLongLong(&ok);
    // In "bytes=0-262143" the dash is at index 7, so first is the one character from index 6 and
    // last is what follows index 7. Only first decides whether parsing succeeded.
    last = dash + 1 < range.size() ? range.mid(dash + 1).toLongLong() : -1;
    return ok;
}

bool hasRangeFrom(const QList<testsupport::HttpRequest>& requests, qint64 start)
{
    // The closing dash makes the match exact: a search for 10 must not accept "bytes=100-".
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
    // Qt takes a plain function as handler, so the state is static. Only one counter may live at a
    // time: a second would store handle itself as the previous handler, which would then call
    // itself without end. The count is not reset either, so users compare it with a value taken
    // earlier.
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
    void tailAskedOnceTheSizeIsKnown();
    void followingMissesGrowTheWindow();
    void scatteredMissesStaySmall_data();
    void scatteredMissesStaySmall();
    void resumesAfterDrop_data();
    void resumesAfterDrop();
    void givesUpWithoutProgress_data();
    void givesUpWithoutProgress();
    void changedFileFails_data();
    void changedFileFails();
    void captureFailure_data();
    void captureFailure();
    void expiredLink_data();
    void expiredLink();
    void emptyFile();
    void rangePastTheEndEchoed();
    void deletedWhileDownloading();

private:
    // One server serves all tests. Each test, and each data row that sets file options, uses a
    // path of its own, so options and recorded requests do not mix.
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

    // The size is 3150049 bytes, not a round number, so the last piece is a short one. At 4 MiB/s
    // the download takes about three quarters of a second, long enough for the reads below to run
    // ahead of it.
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
        // The old address only redirects. Requests are later looked up under the final path, so
        // the redirecting request is not among those counted.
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
    // Size 0 here means unknown, not empty. A reader that saw atEnd() now would take the file for
    // finished before the first answer.
    QVERIFY(!file.atEnd());
    char c;
    // 0 means that nothing is there yet; -1 is kept for failure.
    QCOMPARE(file.read(&c, 1), 0);

    // The event loop keeps turning while the file downloads.
    int ticks = 0;
    // This timer fires only while the event loop runs. If opening or reading blocked the thread
    // until the data came, ticks would stay at 0.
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
        // The + 1 makes up for the excluded upper limit, so a read may end exactly at the last
        // byte of the file.
        const int offset = random.bounded(bytes.size() - length + 1);
        QByteArray got;
        QVERIFY2(readAt(file, offset, length, got), qPrintable(file.errorString()));
        QVERIFY2(got == bytes.mid(offset, length), qPrintable(QStringLiteral("bytes at %1").arg(offset)));
    }
    // The download may be over before this line, and QSignalSpy::wait() would then wait for a
    // second signal. Polling the count works in both cases.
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
    // Offsets must count the bytes of the file itself. A compressed body would have other lengths,
    // and ranges could not be put together.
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
    // Shows that the tail came out of order: in sequence, the last 64 KiB would arrive only after
    // nearly all of the 4 MiB.
    QVERIFY(file.receivedBytes() < file.size() / 2);
    // Asked for as soon as the size was known, or when the read missed it.
    const auto requests = m_server.requests(QStringLiteral("/tail.bin"));
    // For 4194304 bytes the two accepted starts are 3932160 and 4128768.
    QVERIFY(hasRangeFrom(requests, file.size() - 256 * 1024) || hasRangeFrom(requests, file.size() - tail));
}

// Readers of PDF and ZIP start at the end: it is asked for before anyone reads.
void TestNetFile::tailAskedOnceTheSizeIsKnown()
{
    const QByteArray bytes = testsupport::randomBytes(4 * 1024 * 1024, 4);
    HttpTestServer::FileOptions options;
    options.bytesPerSecond = 512 * 1024;
    m_server.serveBytes(QStringLiteral("/tail-first.bin"), bytes, options);

    NetFile file(m_server.url(QStringLiteral("/tail-first.bin")));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(waitForHead(file));
    // No read has been made so far, so a request from 4128768, the last 64 KiB, can only come from
    // NetFile itself. It may go out a little after the head is captured, hence the polling.
    QTRY_VERIFY_WITH_TIMEOUT(hasRangeFrom(m_server.requests(QStringLiteral("/tail-first.bin")), file.size() - 64 * 1024),
                             WaitMs);
    QByteArray got;
    QVERIFY(readAt(file, file.size() - 1024, 1024, got));
    QVERIFY(got == bytes.right(1024));
}

// A reader going through a long run of bytes away from the in-order download: each miss
// that follows the last demand doubles the window, so a few requests cover megabytes.
void TestNetFile::followingMissesGrowTheWindow()
{
    const QByteArray bytes = testsupport::randomBytes(16 * 1024 * 1024, 5);
    HttpTestServer::FileOptions options;
    options.bytesPerSecond = 8 * 1024 * 1024;
    m_server.serveBytes(QStringLiteral("/run.bin"), bytes, options);

    NetFile file(m_server.url(QStringLiteral("/run.bin")));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(waitForHead(file));
    // The run starts 8 MiB in, which the in-order download would need about a second to reach at
    // this speed, so the first reads miss.
    const qint64 from = 8 * 1024 * 1024, length = 4 * 1024 * 1024;
    QByteArray got;
    // 64 reads of 64 KiB, each starting where the one before ended, which is what makes a miss
    // count as following.
    for (qint64 at = from; at < from + length; at += 64 * 1024) {
        QByteArray chunk;
        QVERIFY(readAt(file, at, 64 * 1024, chunk));
        got += chunk;
    }
    QVERIFY(got == bytes.mid(int(from), int(length)));
    qint64 widest = 0;
    int inRun = 0;
    for (const auto& r : m_server.requests(QStringLiteral("/run.bin"))) {
        const QByteArray range = r.header("Range").mid(6);
        const qint64 first = range.left(range.indexOf('-')).toLongLong();
        // A range without an end gives last = 0 here, so its width comes out negative and cannot
        // raise widest.
        const qint64 last = range.mid(range.indexOf('-') + 1).toLongLong();
        if (first >= from && first < from + length) {
            ++inRun;
            widest = qMax(widest, last + 1 - first);
        }
    }
    QVERIFY2(widest >= 1024 * 1024, qPrintable(QString::number(widest)));
    // With a window that stayed at one read's size, the run could cost 64 requests. At most 6 are
    // possible only if the window grows.
    QVERIFY2(inRun <= 6, qPrintable(QString::number(inRun)));
}

void TestNetFile::scatteredMissesStaySmall_data()
{
    QTest::addColumn<QList<qint64>>("offsets");
    const qint64 mib = 1024 * 1024;
    QTest::newRow("forwards") << QList<qint64>{1 * mib + 4321, 3 * mib + 17, 5 * mib + 60000, 7 * mib};
    QTest::newRow("backwards") << QList<qint64>{7 * mib, 5 * mib + 60000, 3 * mib + 17, 1 * mib + 4321};
    // The jumps are at least 300000 bytes, more than four blocks of 64 KiB, so being near each
    // other must not pass for one continuous run.
    QTest::newRow("back and forth near each other") << QList<qint64>{4 * mib, 4 * mib - 300000, 4 * mib + 300000, 4 * mib - 600000};
}

// A parser jumping between objects: each miss asks for about a block around it, however
// many came before, and the in-order download of the rest waits until the reader is idle.
void TestNetFile::scatteredMissesStaySmall()
{
    QFETCH(QList<qint64>, offsets);
    const QByteArray bytes = testsupport::randomBytes(8 * 1024 * 1024, 6);
    HttpTestServer::FileOptions options;
    options.bytesPerSecond = 4 * 1024 * 1024;
    const QString path = QStringLiteral("/scattered-%1.bin").arg(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('-'));
    m_server.serveBytes(path, bytes, options);
    m_server.clearRequests();

    NetFile file(m_server.url(path));
    QSignalSpy finished(&file, &NetFile::finished);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(waitForHead(file));
    for (qint64 offset : offsets) {
        QByteArray got;
        QVERIFY(readAt(file, offset, 2000, got));
        QVERIFY(got == bytes.mid(int(offset), 2000));
    }
    const auto requests = m_server.requests(path);
    // The first request begins the in-order download, so the byte after its range is where that
    // download would go on. A request starting there while reads are still being made means the
    // rest was fetched too early.
    qint64 firstEnd = 0;
    for (int i = 0; i < requests.size(); ++i) {
        qint64 first = 0, last = 0;
        QVERIFY(rangeOf(requests[i], first, last));
        if (i == 0) {
            firstEnd = last + 1;
            continue;
        }
        QVERIFY2(first != firstEnd, "the rest was asked for while the reader waited");
        // The tail is asked for on its own; a block and the rest of the next one around each miss.
        if (last + 1 != bytes.size())
            QVERIFY2(last + 1 - first <= 2 * 64 * 1024, requests[i].header("Range").constData());
    }
    // With the reads over, the reader is idle. The held-back download must now start by itself,
    // from firstEnd, and complete the file.
    QVERIFY(finished.wait(WaitMs));
    QVERIFY(hasRangeFrom(m_server.requests(path), firstEnd));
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
    // The 503 row has no drops, so its limit is switched off with -1. There the check is that the
    // file completes at all, since the first request is refused.
    options.dropAfterBytes = drops > 0 ? 100000 : -1;
    options.dropResponses = drops;
    options.faultStatus = faultStatus;
    options.faultRequests = 1;
    const QString path = QStringLiteral("/drop-%1-%2.bin").arg(ranges).arg(faultStatus);
    m_server.serveBytes(path, bytes, options);
    m_server.clearRequests();

    NetFile file(m_server.url(path));
    // The first number is how many more tries are allowed, here more than the two drops; the
    // second is the pause between them in milliseconds, kept short for the test.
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
        // Where an earlier answer was dropped, or where its range ended, or the same again.
        QList<qint64> starts{0};
        for (const auto& request : requests) {
            qint64 first = 0, last = 0;
            QVERIFY2(rangeOf(request, first, last), request.header("Range").constData());
            QVERIFY2(starts.contains(first), request.header("Range").constData());
            starts << first + 100000;
            if (last >= 0)
                starts << last + 1;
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
    // Sets no limit on the number of dropped answers, so trying again cannot get past dropAfter.
    // It has no effect in the rows where dropAfter is -1.
    options.dropResponses = -1;
    options.stallAtByte = stallAt;
    options.faultStatus = faultStatus;
    options.faultAfterRequests = 1; // the first answer goes on, slowly
    // At 256 KiB/s the 2 MiB take 8 seconds, so the first answer is still running while the range
    // requests of the reader are being refused.
    if (faultStatus > 0)
        options.bytesPerSecond = 256 * 1024;
    const QString path = QStringLiteral("/gives-up-%1.bin").arg(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('-'));
    m_server.serveBytes(path, bytes, options);
    m_server.clearRequests();

    const WarningCounter warnings;
    const int warningsBefore = warnings.count();
    NetFile file(m_server.url(path));
    file.setRetryPolicy(Attempts, 100); // long enough for a reader to ask many times meanwhile
    // Turns a stalled answer into a failed attempt after 300 ms without data; otherwise the
    // stalled rows would run into the time limit of the test.
    file.setTransferTimeout(300);
    QSignalSpy failed(&file, &NetFile::failed);
    QSignalSpy finished(&file, &NetFile::finished);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(waitForHead(file));
    // A reader that keeps asking for the end, as a document engine does.
    QByteArray got;
    // The end lies far behind the 300000 bytes at which answers stop in the drop and stall rows,
    // so the read has to end in failure, not in data.
    QVERIFY(!readAt(file, file.size() - 1000, 1000, got));
    QVERIFY(QTest::qWaitFor([&] { return failed.count() > 0; }, WaitMs));
    QCOMPARE(finished.count(), 0);
    QVERIFY2(file.errorString().contains(why), qPrintable(file.errorString()));
    // The in-order download and the reader's request each have their blocks' budget:
    // the attempts, and the one that used it up.
    const int requests = m_server.requestCount(path);
    // Two budgets of 2 + 1 requests make 6. The reader asks on every pass of readAt, so a request
    // for each ask, or a budget that starts again, would go well past this.
    QVERIFY2(requests <= 2 * (Attempts + 1), qPrintable(QString::number(requests)));
    // Twice the retry pause of 100 ms, so a retry still scheduled after the failure would show up
    // as one more request.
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
    // The first answer takes 8 seconds in full, so it is still under way, with the tail missing,
    // when the version changes.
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
    // A failure does not throw away what has been received: position 0 still reads, while the
    // missing tail gives -1 at once.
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
    // The first request cannot name a version because no answer has been seen yet. The later ones
    // must, even when the new version has no validators, since the value comes from the first
    // answer.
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
    // With a policy of 2, the first request and two retries make 3. The 404 above is final and
    // stays at 1.
    QTest::newRow("500") << QStringLiteral("/broken") << false << 500u << 3;
    // The status 206 looks like success, but a range that does not fit what was asked for makes
    // the answer unusable, and asking again is not tried.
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
    // The signal's arguments are the address asked for, the network error and the HTTP status, in
    // that order.
    QCOMPARE(captureFailed.at(0).at(0).toUrl(), url);
    QCOMPARE(captureFailed.at(0).at(2).toUInt(), httpStatus);
    if (closedPort)
        QCOMPARE(captureFailed.at(0).at(1).toUInt(), uint(QNetworkReply::ConnectionRefusedError));
    QCOMPARE(head.count(), 0);
    QVERIFY(file.hasFailed());
    char c;
    // After a failed capture a read gives -1, not the 0 of a file still on its way, so a polling
    // reader knows to stop.
    QCOMPARE(file.read(&c, 1), qint64(-1));
    QVERIFY(!file.errorString().isEmpty());
}

void TestNetFile::expiredLink_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("fresh"); // "same": the same file at a fresh link; "other": another file
    QTest::newRow("403, same file") << 403 << "same";
    QTest::newRow("401, same file") << 401 << "same";
    QTest::newRow("410, another file") << 410 << "other";
}

// A refused range after the size is known is an expired link, not a failure: reads wait,
// the bytes stay, and a fresh link to the same file goes on from them; one to another file
// fails as a changed file without taking its bytes.
void TestNetFile::expiredLink()
{
    QFETCH(int, status);
    QFETCH(QString, fresh);
    const QByteArray bytes = testsupport::randomBytes(2 * 1024 * 1024, 21);
    const QString path = QStringLiteral("/expiring-%1.bin").arg(status);
    HttpTestServer::FileOptions expiring;
    expiring.faultStatus = status;
    expiring.faultAfterRequests = 1;
    m_server.serveBytes(path, bytes, expiring);
    m_server.serveBytes(path + ".other", testsupport::randomBytes(bytes.size(), 22));

    NetFile file(m_server.url(path));
    QSignalSpy expired(&file, &NetFile::linkExpired);
    QSignalSpy failed(&file, &NetFile::failed);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(waitForHead(file));
    QVERIFY(expired.wait(WaitMs));
    QCOMPARE(file.failure(), NetFile::LinkExpired);
    QCOMPARE(file.httpStatus(), status);
    QVERIFY(!file.hasFailed());
    const qint64 held = file.receivedBytes();
    QVERIFY(held > 0 && held < bytes.size());
    // Waiting, not failed: a read of a missing byte gives nothing yet.
    char c;
    QVERIFY(file.seek(bytes.size() - 1));
    QCOMPARE(file.read(&c, 1), qint64(0));

    m_server.clearRequests();
    if (fresh == QLatin1String("same")) {
        m_server.serveBytes(path, bytes);
        QUrl url = m_server.url(path);
        url.setQuery(QStringLiteral("ticket=fresh"));
        QVERIFY(file.relink(url));
        QCOMPARE(readAll(file), bytes);
        QCOMPARE(failed.count(), 0);
        for (const auto& request : m_server.requests(path))
            QVERIFY2(!request.header("Range").startsWith("bytes=0-"), request.header("Range").constData());
    } else {
        QVERIFY(file.relink(m_server.url(path + ".other")));
        QByteArray got;
        QVERIFY(!readAt(file, bytes.size() - 1000, 1000, got));
        QCOMPARE(file.failure(), NetFile::FileChanged);
        QCOMPARE(failed.count(), 1);
    }
    QVERIFY(!file.relink(m_server.url(path)));
}

void TestNetFile::emptyFile()
{
    m_server.serveBytes(QStringLiteral("/empty.bin"), QByteArray());
    NetFile file(m_server.url(QStringLiteral("/empty.bin")));
    QSignalSpy head(&file, &NetFile::headCaptured);
    QSignalSpy finished(&file, &NetFile::finished);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(QTest::qWaitFor([&] { return finished.count() > 0 || file.hasFailed(); }, WaitMs));
    // A file with no bytes still goes through both steps, head and finish, once each. Size 0 now
    // comes with atEnd() true, unlike right after open(), when the size is merely unknown.
    QCOMPARE(head.count(), 1);
    QCOMPARE(finished.count(), 1);
    QCOMPARE(file.size(), 0);
    QVERIFY(file.atEnd());
}

// A server that answers "bytes 0-262143/1000" for a 1000-byte file: the file is the 1000 bytes.
void TestNetFile::rangePastTheEndEchoed()
{
    const QByteArray bytes = testsupport::randomBytes(1000, 8);
    m_server.route("GET", QStringLiteral("/echo.bin"), [bytes](const testsupport::HttpRequest& request) {
        testsupport::HttpReply reply;
        reply.contentType = "application/octet-stream";
        const QByteArray range = request.header("Range");
        const int dash = range.indexOf('-');
        // The reply repeats the asked last byte unchanged, even past the end, but the body stops
        // at byte 999. NetFile must take the size from the total after the slash, and must not
        // wait for bytes up to the echoed end.
        const int first = range.mid(6, dash - 6).toInt();
        reply.status = 206;
        reply.headers << qMakePair(QByteArray("Content-Range"),
                                   "bytes " + QByteArray::number(first) + "-" + range.mid(dash + 1) + "/1000");
        reply.body = bytes.mid(first);
        return reply;
    });
    NetFile file(m_server.url(QStringLiteral("/echo.bin")));
    QSignalSpy finished(&file, &NetFile::finished);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(waitForHead(file));
    QCOMPARE(file.size(), qint64(1000));
    // Such a small file may be finished before waitForHead returns, so the count is looked at
    // first; wait() alone would miss a signal already sent.
    QVERIFY(finished.count() > 0 || finished.wait(WaitMs));
    QVERIFY(readAll(file) == bytes);
}

void TestNetFile::deletedWhileDownloading()
{
    HttpTestServer::FileOptions options;
    options.bytesPerSecond = 256 * 1024;
    m_server.serveBytes(QStringLiteral("/deleted.bin"), testsupport::randomBytes(1024 * 1024), options);
    auto file = std::make_unique<NetFile>(m_server.url(QStringLiteral("/deleted.bin")));
    QVERIFY(file->open(QIODevice::ReadOnly));
    QVERIFY(waitForHead(*file));
    // Asking for the last 10 bytes, far ahead of the slow download, is meant to have a range
    // request under way as well as the first one when the file is closed.
    QVERIFY(file->seek(file->size() - 10));
    file->read(10);
    QTest::qWait(50);
    // Closing and deleting with answers on their way: nothing may arrive afterwards.
    bool signalled = false;
    connect(file.get(), &QIODevice::readyRead, this, [&] { signalled = true; });
    file->close();
    // Closing forgets the captured size, so the next open() starts from the unknown state again.
    QCOMPARE(file->size(), 0);
    QTest::qWait(100);
    QVERIFY(!signalled);
    QVERIFY(file->open(QIODevice::ReadOnly)); // starts over
    QTest::qWait(50);
    // This time the object is deleted while open, without close(). The wait after it lets the
    // event loop deliver whatever was still queued, so an answer handled by the dead object would
    // show here.
    file.reset();
    QTest::qWait(100);
}

// No window system is needed, but the core application object is: network replies, timers and
// qWaitFor depend on its event loop.
QTEST_GUILESS_MAIN(TestNetFile)
#include "tst_netfile.moc"
