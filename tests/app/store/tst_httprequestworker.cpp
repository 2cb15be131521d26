/*
 * Sends real requests with HttpRequestWorker to a RecordingServer and compares what arrived, down
 * to single bytes, with what HttpRequestParams asked for. run() does the sending and waiting; the
 * tests then read m_server->requests for the request side and the worker's getters for the result
 * side. init() makes a new server for each test and row, so the list starts empty and index 0 is
 * the test's own first request. The last two tests cover lifetime: a worker deleted in
 * mid-request, and the network manager that workers share.
 */
#include "RecordingServer.h"

#include "store/HttpRequestWorker.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QtTest>

#include <testsupport/TempFiles.h>

class TestHttpRequestWorker : public QObject
{
    Q_OBJECT

private:
    // Sends params through a fresh worker and waits for its one signal.
    bool run(const HttpRequestParams& params, HttpRequestWorker* worker = nullptr);
    RecordingServer* m_server = nullptr;

private slots:
    void init();
    void cleanup();
    void queryString_data();
    void queryString();
    void layoutByMethod_data();
    void layoutByMethod();
    void jsonBody();
    void urlEncodedBody();
    void multipartBody();
    void dispositionParameter_data();
    void dispositionParameter();
    void userAgent();
    void httpErrorStatus();
    void destroyedBeforeReply();
    void sharedManagerLifetime();
};

// Without a worker it creates one and deletes it on return; a worker passed in stays with the
// caller, who can then read its result. True means that the signal came exactly once and named
// this worker, not that the request succeeded: a 401 also gives true. False is also returned after
// 10 seconds of silence.
bool TestHttpRequestWorker::run(const HttpRequestParams& params, HttpRequestWorker* worker)
{
    QScopedPointer<HttpRequestWorker> owned(worker ? nullptr : new HttpRequestWorker);
    HttpRequestWorker* w = worker ? worker : owned.data();
    // The spy has to be connected before execute(), or an early signal would be missed.
    QSignalSpy spy(w, &HttpRequestWorker::on_execution_finished);
    w->execute(params);
    if (!spy.wait(10000))
        return false;
    // Leaves a moment for a second, unwanted signal, which the count below would then reveal.
    QTest::qWait(20);
    return spy.count() == 1 && spy.at(0).at(0).value<HttpRequestWorker*>() == w;
}

void TestHttpRequestWorker::init()
{
    m_server = new RecordingServer(this);
}

void TestHttpRequestWorker::cleanup()
{
    // The parent is the test object, which outlives the single tests, so the server and its
    // records are removed here by hand.
    delete m_server;
    m_server = nullptr;
}

void TestHttpRequestWorker::queryString_data()
{
    QTest::addColumn<QVariantMap>("variables");
    QTest::addColumn<QByteArray>("target");
    QTest::newRow("sorted, space encoded") << QVariantMap{{"b", 2}, {"a", "x y"}} << QByteArray("/q?a=x%20y&b=2");
    QTest::newRow("no variables, no ?") << QVariantMap() << QByteArray("/q");
    // Each of the four Arabic-script letters is two bytes in UTF-8 and so becomes two escapes. The
    // slash is escaped too, while the tilde is an unreserved character and stays.
    QTest::newRow("reserved and utf-8") << QVariantMap{{"filter", "a||b"}, {"s", QStringLiteral("کتاب/~")}}
                                        << QByteArray("/q?filter=a%7C%7Cb&s=%DA%A9%D8%AA%D8%A7%D8%A8%2F~");
    // An empty value keeps its name and equals sign; the variable is not dropped.
    QTest::newRow("empty value") << QVariantMap{{"search", ""}} << QByteArray("/q?search=");
}

void TestHttpRequestWorker::queryString()
{
    QFETCH(QVariantMap, variables);
    QFETCH(QByteArray, target);
    HttpRequestParams params(m_server->url("/q"), HttpMethod::Get);
    for (auto it = variables.cbegin(); it != variables.cend(); ++it)
        params.addVariable(it.key(), it.value());
    QVERIFY(run(params));
    // Checked before at(0), which must not be called on an empty list; it also shows that nothing
    // was sent twice.
    QCOMPARE(m_server->requests.size(), 1);
    QCOMPARE(m_server->requests.at(0).target, target);
    QVERIFY(m_server->requests.at(0).body.isEmpty());
    QVERIFY(!m_server->requests.at(0).headers.contains("content-type"));
}

// GET and HEAD carry their variables in the query, the other methods in the body.
void TestHttpRequestWorker::layoutByMethod_data()
{
    QTest::addColumn<int>("method");
    QTest::addColumn<QByteArray>("verb");
    QTest::addColumn<bool>("query");
    QTest::newRow("GET") << int(HttpMethod::Get) << QByteArray("GET") << true;
    QTest::newRow("HEAD") << int(HttpMethod::Head) << QByteArray("HEAD") << true;
    QTest::newRow("POST") << int(HttpMethod::Post) << QByteArray("POST") << false;
    QTest::newRow("PUT") << int(HttpMethod::Put) << QByteArray("PUT") << false;
    QTest::newRow("PATCH") << int(HttpMethod::Patch) << QByteArray("PATCH") << false;
    QTest::newRow("DELETE") << int(HttpMethod::Delete) << QByteArray("DELETE") << false;
    // 17 is cast to HttpMethod without being one of the values used above; the worker is expected
    // to fall back to GET, query layout included.
    QTest::newRow("out of range is GET") << 17 << QByteArray("GET") << true;
}

void TestHttpRequestWorker::layoutByMethod()
{
    QFETCH(int, method);
    QFETCH(QByteArray, verb);
    QFETCH(bool, query);
    HttpRequestParams params(m_server->url("/m"), static_cast<HttpMethod>(method));
    params.addVariable("k", "v");
    QVERIFY(run(params));
    QCOMPARE(m_server->requests.size(), 1);
    // A reference into the server's list, good only as long as no further request is recorded.
    const RecordingServer::Request& r = m_server->requests.at(0);
    QCOMPARE(r.method, verb);
    if (query) {
        QCOMPARE(r.target, QByteArray("/m?k=v"));
        QVERIFY(r.body.isEmpty());
    } else {
        QCOMPARE(r.target, QByteArray("/m"));
        // Holds for DELETE as well, although its body is empty.
        QCOMPARE(r.headers.value("content-type"), QByteArray("application/json"));
        // Qt sends no body with DELETE.
        QCOMPARE(r.body, verb == "DELETE" ? QByteArray() : QByteArray(R"({"k":"v"})"));
    }
}

// Values keep their type in JSON: the number 2 and true are written bare, while the text "1" keeps
// its quotes. Keys come out sorted and without spaces, whatever order they were added in, which
// lets the body be compared as one string.
void TestHttpRequestWorker::jsonBody()
{
    HttpRequestParams params(m_server->url("/j"), HttpMethod::Post);
    params.addVariable("viewer_id", 2);
    params.addVariable("terms_accepted", "0");
    params.addVariable("terms_accepted", "1"); // the last value wins
    params.addVariable("ratio", 0.5);
    params.addVariable("flag", true);
    QVERIFY(run(params));
    const RecordingServer::Request& r = m_server->requests.at(0);
    QCOMPARE(r.body, QByteArray(R"({"flag":true,"ratio":0.5,"terms_accepted":"1","viewer_id":2})"));
    QCOMPARE(r.headers.value("content-type"), QByteArray("application/json"));
}

// name is added first, yet id leads the body, so variables are sorted by key here too. A space
// becomes %20, not a plus sign, and the ampersand becomes %26 so that it cannot be read as the
// start of another variable.
void TestHttpRequestWorker::urlEncodedBody()
{
    HttpRequestParams params(m_server->url("/u"), HttpMethod::Post, BodyLayout::UrlEncoded);
    params.addVariable("name", "a b&c");
    params.addVariable("id", 5);
    QVERIFY(run(params));
    const RecordingServer::Request& r = m_server->requests.at(0);
    QCOMPARE(r.target, QByteArray("/u"));
    QCOMPARE(r.body, QByteArray("id=5&name=a%20b%26c"));
    QCOMPARE(r.headers.value("content-type"), QByteArray("application/x-www-form-urlencoded"));
}

// Adding files switches the body to multipart even though Json was asked for. Four file parts are
// given but only two are sent: the one whose file does not exist and the one with an empty field
// name are left out without failing the request.
void TestHttpRequestWorker::multipartBody()
{
    testsupport::TempFiles files;
    const QString text = files.write("notes.txt", "hello\r\nworld");
    // The explicit length is needed because the data begins with a zero byte, where a C string
    // would end.
    const QString image = files.write("pic.bin", QByteArray("\x00\x01\x02", 3));
    HttpRequestParams params(m_server->url("/upload"), HttpMethod::Put, BodyLayout::Json);
    params.addVariable("title", QStringLiteral("My \"book\""));
    // The third argument replaces the name on disk, so notes.txt is sent as a/b.txt. The pic part
    // gives neither name nor type: it goes out as pic.bin and has no Content-Type line.
    params.files << HttpFilePart("doc", text, "a/b.txt", "text/plain")
                 << HttpFilePart("missing", files.filePath("nope.txt"))
                 << HttpFilePart("", text)
                 << HttpFilePart("pic", image);
    QVERIFY(run(params));
    const RecordingServer::Request& r = m_server->requests.at(0);

    // The boundary differs between requests, so only its shape is fixed: two underscores, 23
    // dashes and 11 to 20 digits. The captured text is then used to build the expected body.
    const QRegularExpression contentType(R"(^multipart/form-data; boundary=(__-{23}\d{10}\d{1,10})$)");
    const QRegularExpressionMatch match = contentType.match(QString::fromLatin1(r.headers.value("content-type")));
    QVERIFY2(match.hasMatch(), r.headers.value("content-type"));
    const QByteArray b = match.captured(1).toLatin1();

    // Each part opens with two dashes and the boundary; the closing line adds two more dashes and
    // has no line break after it. The quotes in the title stay as they are, since they are in the
    // content and not in a header.
    const QByteArray expected = "--" + b + "\r\n"
                                "Content-Disposition: form-data; name=\"title\"\r\n"
                                "Content-Type: text/plain\r\n\r\n"
                                "My \"book\"\r\n"
                                "--" + b + "\r\n"
                                "Content-Disposition: form-data; name=\"doc\"; filename=\"ab.txt\"; filename*=utf-8''a%2Fb%2Etxt\r\n"
                                "Content-Type: text/plain\r\n"
                                "Content-Transfer-Encoding: binary\r\n\r\n"
                                "hello\r\nworld\r\n"
                                "--" + b + "\r\n"
                                "Content-Disposition: form-data; name=\"pic\"; filename=\"pic.bin\"\r\n"
                                "Content-Transfer-Encoding: binary\r\n\r\n"
                                + QByteArray("\x00\x01\x02", 3) + "\r\n"
                                "--" + b + "--";
    QCOMPARE(r.body, expected);
}

// A value that fits goes out only in the quoted form, with inner quotes escaped. Otherwise the
// quoted form keeps just the characters that fit and a second, percent-encoded form carries the
// full value: a/b.txt gives ab.txt and a%2Fb%2Etxt. An empty value also gets both forms.
void TestHttpRequestWorker::dispositionParameter_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("expected");
    QTest::newRow("plain") << "name" << "title" << R"(name="title")";
    QTest::newRow("slash") << "filename" << "a/b.txt" << R"(filename="ab.txt"; filename*=utf-8''a%2Fb%2Etxt)";
    QTest::newRow("quote escaped") << "name" << R"(say "hi")" << R"(name="say \"hi\"")";
    QTest::newRow("only non-ascii") << "filename" << QStringLiteral("کتاب")
                                    << R"(filename=""; filename*=utf-8''%DA%A9%D8%AA%D8%A7%D8%A8)";
    QTest::newRow("empty") << "filename" << "" << R"(filename=""; filename*=utf-8'')";
}

void TestHttpRequestWorker::dispositionParameter()
{
    QFETCH(QString, name);
    QFETCH(QString, value);
    QFETCH(QString, expected);
    QCOMPARE(HttpRequestWorker::dispositionParameter(name, value), expected);
}

// A default agent is sent unless the caller sets one, which then replaces it. Both requests go to
// the same server, so the second is at index 1, and its names are looked up in lower case because
// the server stores them that way.
void TestHttpRequestWorker::userAgent()
{
    HttpRequestParams plain(m_server->url("/a"), HttpMethod::Get);
    QVERIFY(run(plain));
    QCOMPARE(m_server->requests.at(0).headers.value("user-agent"), QByteArray("http worker"));

    HttpRequestParams own(m_server->url("/a"), HttpMethod::Get);
    own.addHeader("User-Agent", "reader/2");
    own.addHeader("ticket", QStringLiteral("t-1"));
    QVERIFY(run(own));
    QCOMPARE(m_server->requests.at(1).headers.value("user-agent"), QByteArray("reader/2"));
    QCOMPARE(m_server->requests.at(1).headers.value("ticket"), QByteArray("t-1"));
}

void TestHttpRequestWorker::httpErrorStatus()
{
    m_server->setReply("/secret", {401, R"({"msg":"invalid ticket"})", false});
    // Kept outside run() so that its result can be read afterwards and the same worker used again.
    HttpRequestWorker worker;
    // Before any request there is no status, which is reported as -1.
    QCOMPARE(worker.httpStatus(), QVariant(-1));
    QVERIFY(run(HttpRequestParams(m_server->url("/secret"), HttpMethod::Get), &worker));
    QCOMPARE(worker.errorType(), int(QNetworkReply::AuthenticationRequiredError));
    // 204 is the number behind the Qt constant above, not an HTTP status; the server's 401 is
    // found in httpStatus(). Comparing the plain number pins the value that callers of errorType()
    // see.
    QCOMPARE(worker.errorType(), 204);
    QCOMPARE(worker.httpStatus().toInt(), 401);
    QCOMPARE(worker.response(), QByteArray(R"({"msg":"invalid ticket"})"));
    QVERIFY(!worker.errorString().isEmpty());

    // The next request on the same worker starts from a clean outcome.
    QVERIFY(run(HttpRequestParams(m_server->url("/fine"), HttpMethod::Get), &worker));
    QCOMPARE(worker.errorType(), 0);
    QCOMPARE(worker.httpStatus().toInt(), 200);
    QVERIFY(worker.errorString().isEmpty());
}

// The server takes the request and never answers, so the worker is certain to be deleted while its
// request is open.
void TestHttpRequestWorker::destroyedBeforeReply()
{
    m_server->setReply("/hold", {200, "{}", true});
    auto* worker = new HttpRequestWorker;
    QSignalSpy finished(worker, &HttpRequestWorker::on_execution_finished);
    QSignalSpy arrived(m_server, &RecordingServer::requestReceived);
    worker->execute(HttpRequestParams(m_server->url("/hold"), HttpMethod::Get));
    // Without this wait the worker could be deleted before anything was sent, and the test would
    // not cover a request under way.
    QVERIFY(arrived.wait(10000));
    delete worker;
    // Gives a late signal time to show up; the spy can still be read after the worker is gone.
    QTest::qWait(100);
    QCOMPARE(finished.count(), 0);
}

// The manager exists only while at least one worker does. It is there once the first worker is
// made, is the same object for the second, and goes with the last one.
void TestHttpRequestWorker::sharedManagerLifetime()
{
    // Relies on the earlier tests having left no worker behind, as the count covers the whole
    // process.
    QCOMPARE(HttpRequestWorker::liveWorkers(), 0);
    QVERIFY(HttpRequestWorker::sharedManager() == nullptr);
    auto* a = new HttpRequestWorker;
    QNetworkAccessManager* manager = HttpRequestWorker::sharedManager();
    QVERIFY(manager != nullptr);
    auto* b = new HttpRequestWorker;
    QCOMPARE(HttpRequestWorker::sharedManager(), manager);
    QCOMPARE(HttpRequestWorker::liveWorkers(), 2);
    // Deleting the first worker must not take the manager along, since the second one still uses
    // it.
    delete a;
    QCOMPARE(HttpRequestWorker::sharedManager(), manager);
    delete b;
    QCOMPARE(HttpRequestWorker::liveWorkers(), 0);
    QVERIFY(HttpRequestWorker::sharedManager() == nullptr);
}

// Networking needs a running event loop but no window, so an application object without a GUI is
// enough.
QTEST_GUILESS_MAIN(TestHttpRequestWorker)
#include "tst_httprequestworker.moc"
