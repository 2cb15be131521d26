// The test server as its users see it: routes, the record of requests, ranges and faults.
#include <httpserver/HttpTestServer.h>
#include <testsupport/TempFiles.h>

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QtTest>

using testsupport::HttpTestServer;

namespace {

// The outcome of one request, copied out of the network reply so that it outlives it.
struct Answer
{
    int status = 0;
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    QByteArray body;
    QNetworkReply* reply = nullptr;
    // Lower-cases the name because send() stores the keys in lower case.
    QByteArray header(const QByteArray& name) const { return headers.value(name.toLower()); }
    QHash<QByteArray, QByteArray> headers;
};

// Makes the asynchronous request look synchronous by spinning a local event loop until the reply
// finishes or ten seconds pass. After a timeout without headers the status is 0, so status
// comparisons fail instead of hanging.
Answer send(QNetworkAccessManager& manager, const QByteArray& method, const QUrl& url,
            const QList<QPair<QByteArray, QByteArray>>& headers = {}, const QByteArray& body = {})
{
    QNetworkRequest request(url);
    // Without this the network manager asks for compression and unpacks bodies itself; the tests
    // compare exact bytes and lengths.
    request.setRawHeader("Accept-Encoding", "identity");
    for (const auto& h : headers)
        request.setRawHeader(h.first, h.second);
    QNetworkReply* reply = manager.sendCustomRequest(request, method, body);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    loop.exec();
    Answer a;
    a.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    a.error = reply->error();
    a.body = reply->readAll();
    // If a header name occurs twice, the later pair overwrites the earlier one.
    for (const auto& pair : reply->rawHeaderPairs())
        a.headers.insert(pair.first.toLower(), pair.second);
    reply->deleteLater();
    return a;
}

} // namespace

// All cases share one server and one manager, so files, routes and the record carry over between
// them. Each case uses its own paths to stay independent.
class TestHttpTestServer : public QObject
{
    Q_OBJECT

private slots:
    // Port 0 or a fixed one is left to the default of start(); if starting fails here, the test
    // framework skips the remaining cases.
    void initTestCase() { QVERIFY(m_server.start()); }
    void routes();
    void files_data();
    void files();
    void faults();

private:
    HttpTestServer m_server;
    QNetworkAccessManager m_manager;
};

void TestHttpTestServer::routes()
{
    // The handler runs on a server thread and captures nothing, so it needs no locking.
    m_server.route("POST", QStringLiteral("/api/login"), [](const testsupport::HttpRequest& r) {
        return testsupport::HttpReply::json("{\"got\":" + r.body + "}", r.header("ticket") == "t1" ? 200 : 401);
    });
    m_server.route("GET", QStringLiteral("/api/*"), [](const testsupport::HttpRequest& r) {
        return testsupport::HttpReply::text(r.path.toUtf8() + "?" + r.queryItem(QStringLiteral("q")).toUtf8());
    });
    // The record is shared by the whole class, and the count of 4 below holds only from a clean
    // start.
    m_server.clearRequests();

    const Answer posted = send(m_manager, "POST", m_server.url(QStringLiteral("/api/login")),
                               {{"ticket", "t1"}, {"Content-Type", "application/json"}}, "{\"a\":1}");
    QCOMPARE(posted.status, 200);
    QCOMPARE(posted.body, QByteArray("{\"got\":{\"a\":1}}"));
    QCOMPARE(posted.header("Content-Type"), QByteArray("application/json"));
    // The same route without the ticket header: header() returns an empty value, which leads to
    // 401.
    QCOMPARE(send(m_manager, "POST", m_server.url(QStringLiteral("/api/login"))).status, 401);

    const Answer got = send(m_manager, "GET", m_server.url(QStringLiteral("/api/list?q=a%20b")));
    QCOMPARE(got.status, 200);
    QCOMPARE(got.body, QByteArray("/api/list?a b"));
    QCOMPARE(send(m_manager, "GET", m_server.url(QStringLiteral("/elsewhere"))).status, 404);

    const auto record = m_server.requests();
    // Two POSTs, the GET and the unmatched request: a 404 is recorded as well.
    QCOMPARE(record.size(), 4);
    QCOMPARE(record.at(0).method, QByteArray("POST"));
    QCOMPARE(record.at(0).body, QByteArray("{\"a\":1}"));
    QCOMPARE(record.at(0).header("TICKET"), QByteArray("t1"));
    // The record keeps the query as sent, still encoded, unlike queryItem in the handler above.
    QCOMPARE(record.at(2).query, QByteArray("q=a%20b"));
}

void TestHttpTestServer::files_data()
{
    // first and length describe the slice of the 1000-byte file expected as the body, not the
    // requested range.
    QTest::addColumn<bool>("ranges");
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QByteArray>("range");
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("length");

    QTest::newRow("GET") << true << QByteArray("GET") << QByteArray() << 200 << 0 << 1000;
    QTest::newRow("HEAD") << true << QByteArray("HEAD") << QByteArray() << 200 << 0 << 0;
    QTest::newRow("range") << true << QByteArray("GET") << QByteArray("bytes=10-19") << 206 << 10 << 10;
    QTest::newRow("open range") << true << QByteArray("GET") << QByteArray("bytes=990-") << 206 << 990 << 10;
    // The last 5 of 1000 bytes start at 995.
    QTest::newRow("suffix") << true << QByteArray("GET") << QByteArray("bytes=-5") << 206 << 995 << 5;
    // Valid positions end at 999, so 1000 is the smallest start that cannot be satisfied.
    QTest::newRow("past the end") << true << QByteArray("GET") << QByteArray("bytes=1000-") << 416 << 0 << 0;
    // With ranges off the header has no effect, and the whole file comes with status 200.
    QTest::newRow("ranges ignored") << false << QByteArray("GET") << QByteArray("bytes=10-19") << 200 << 0 << 1000;
}

void TestHttpTestServer::files()
{
    QFETCH(bool, ranges);
    QFETCH(QByteArray, method);
    QFETCH(QByteArray, range);
    QFETCH(int, status);
    QFETCH(int, first);
    QFETCH(int, length);

    const QByteArray bytes = testsupport::randomBytes(1000, 4);
    testsupport::HttpFileOptions options;
    options.ranges = ranges;
    // Each row registers the path anew, which resets the counters and applies that row's options.
    m_server.serveBytes(QStringLiteral("/f.bin"), bytes, options);
    QList<QPair<QByteArray, QByteArray>> headers;
    if (!range.isEmpty())
        headers.append({"Range", range});
    const Answer a = send(m_manager, method, m_server.url(QStringLiteral("/f.bin")), headers);
    QCOMPARE(a.status, status);
    // For HEAD and 416 the length is 0, so this checks that the body is empty.
    QCOMPARE(a.body, bytes.mid(first, length));
    QCOMPARE(a.header("Accept-Ranges"), ranges ? QByteArray("bytes") : QByteArray("none"));
    // The end position is inclusive: first 10 and length 10 give "bytes 10-19/1000".
    if (status == 206)
        QCOMPARE(a.header("Content-Range"), QStringLiteral("bytes %1-%2/1000").arg(first).arg(first + length - 1).toLatin1());
    if (status != 416) {
        QVERIFY(!a.header("ETag").isEmpty());
        // HEAD has to announce the size of the file although it sends no body.
        QCOMPARE(a.header("Content-Length").toInt(), method == "HEAD" ? 1000 : length);
    }
}

void TestHttpTestServer::faults()
{
    const QByteArray bytes = testsupport::randomBytes(5000, 6);
    testsupport::HttpFileOptions options;
    // Two effects in one sequence: the first GET is cut after 1234 bytes, and from the third
    // request on the content is changed. The second is the only intact one, which relies on the
    // default number of dropped responses.
    options.dropAfterBytes = 1234;
    options.changeAfterRequests = 2;
    m_server.serveBytes(QStringLiteral("/faulty.bin"), bytes, options);
    const QUrl url = m_server.url(QStringLiteral("/faulty.bin"));

    const Answer dropped = send(m_manager, "GET", url);
    QCOMPARE(dropped.error, QNetworkReply::RemoteHostClosedError);
    // Bytes received before the connection broke must be kept and correct, as a resuming client
    // would build on them.
    QCOMPARE(dropped.body, bytes.left(1234));
    const Answer second = send(m_manager, "GET", url);
    QCOMPARE(second.body, bytes);
    const Answer changed = send(m_manager, "GET", url);
    // The change inverts bytes without altering the size, so a client cannot notice it by length;
    // only the content and the ETag differ.
    QCOMPARE(changed.body.size(), bytes.size());
    QVERIFY(changed.body != bytes);
    QVERIFY(changed.header("ETag") != second.header("ETag"));

    m_server.serveRedirect(QStringLiteral("/moved"), QStringLiteral("/faulty.bin"), 301);
    // The redirect answer itself is checked, so the manager must hand it over instead of following
    // it.
    const Answer moved = send(m_manager, "GET", m_server.url(QStringLiteral("/moved")));
    QCOMPARE(moved.status, 301);
    QCOMPARE(moved.header("Location"), QByteArray("/faulty.bin"));
    m_server.serveStatus(QStringLiteral("/teapot"), 418, "short and stout");
    const Answer teapot = send(m_manager, "GET", m_server.url(QStringLiteral("/teapot")));
    QCOMPARE(teapot.status, 418);
    QCOMPARE(teapot.body, QByteArray("short and stout"));
}

// Networking needs an event loop but no display, so an application without a GUI is enough.
QTEST_GUILESS_MAIN(TestHttpTestServer)
#include "tst_httptestserver.moc"
