/*
 * Checks the store's network client against servers on this machine: the exact bytes it sends, and
 * what its callbacks and signals report for good, broken, missing, late and oversized answers. The
 * table operationCases() holds the calls and their expected requests, and several tests pick rows
 * from it by index. Most tests set a canned reply on RecordingServer, issue a call with a context
 * object and turn the event loop until a callback has set a local variable. Client and
 * RecordingServer share that loop, so nothing moves until the test waits. Timeouts are shortened
 * through environment variables, which have to be set before the request is issued.
 */
#include "RecordingServer.h"

#include "data/UserData.h"
#include "store/LoginSMSData.h"
#include "store/LoginSMSFallbackData.h"
#include "store/NetController.h"
#include "store/HttpRequestWorker.h"
#include "store/ServerSettings.h"

#include "DevStore.h"

#include <testsupport/TempFiles.h>

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTcpServer>

#include <QtTest>

#include <functional>

namespace {

using Issue = std::function<bool(NetController&, QObject*, NetController::SuccessCallback, NetController::FailureCallback)>;

// One call to the client together with the request it must produce, compared byte for byte.
struct OperationCase
{
    // Names the test row, and operations() also looks for one of these names to give that case its
    // own reply.
    const char* name;
    // Issues the call on the given controller with a context and the two callbacks, and returns
    // whether the request was accepted.
    Issue issue;
    QByteArray method;
    QByteArray target; // after the base path
    QByteArray body;
    QByteArray ticket; // expected "ticket" header; empty: none
};

// Built once and handed out by reference. brokenAnswer_data() and timeout_data() address rows by
// position, for example 4 for verify and 8 for the book details, so a new case belongs at the end.
const std::vector<OperationCase>& operationCases()
{
    using M = NetController::LoginMethod;
    // The JSON keys and the query parameters stand in alphabetical order, the order in which they
    // are sent. %7C is an encoded '|', so the filter reads product_format||not_in||8. The book id
    // 9007199254740993 is 2^53 + 1, which a double cannot hold: passing through one would change
    // the last digit.
    static const std::vector<OperationCase> cases = {
        {"login sms", [](NetController& n, QObject* c, auto s, auto f) { return n.login(c, "0912", M::SMS, s, f); },
         "POST", "2/login", R"({"send_code_via_sms":"1","terms_accepted":"1","username":"0912","viewer_id":2})", ""},
        {"login fallback",
         [](NetController& n, QObject* c, auto s, auto f) { return n.login(c, "0912", M::SMSFallback, s, f); }, "POST",
         "2/login", R"({"get_code_to_be_sent_by_user":"1","terms_accepted":"1","username":"0912","viewer_id":2})", ""},
        {"login email",
         [](NetController& n, QObject* c, auto s, auto f) { return n.login(c, "a@b.c", M::EMail, s, f); }, "POST",
         "2/login", R"({"send_code_via_email":"1","terms_accepted":"1","username":"a@b.c","viewer_id":2})", ""},
        {"login unknown method",
         [](NetController& n, QObject* c, auto s, auto f) { return n.login(c, "u", static_cast<M>(7), s, f); },
         "POST", "2/login", R"({"terms_accepted":"1","username":"u","viewer_id":2})", ""},
        {"verify",
         [](NetController& n, QObject* c, auto s, auto f) { return n.loginVerify(c, "dev 1", "0912", "123456", s, f); },
         "GET", "2/login?activation_code=123456&device_id=dev%201&username=0912&viewer_id=2", "", ""},
        {"check token", [](NetController& n, QObject* c, auto s, auto f) { return n.checkToken(c, "tk", s, f); },
         "GET", "3/user", "", "tk"},
        {"book list",
         [](NetController& n, QObject* c, auto s, auto f) { return n.getBookList(c, "tk", "", 0, 10, s, f); }, "GET",
         "1/my_content?filter=product_format%7C%7Cnot_in%7C%7C8&kind=cloud&search=&skip=0&top=10&viewer_id=2", "",
         "tk"},
        {"book list search",
         [](NetController& n, QObject* c, auto s, auto f) { return n.getBookList(c, "tk", "a b", 20, 10, s, f); },
         "GET", "1/my_content?filter=product_format%7C%7Cnot_in%7C%7C8&kind=cloud&search=a%20b&skip=20&top=10&viewer_id=2",
         "", "tk"},
        {"book details",
         [](NetController& n, QObject* c, auto s, auto f) { return n.getBook(c, "tk", 9007199254740993LL, s, f); },
         "GET", "1/my_content?id=9007199254740993&shop_id=1", "", "tk"},
    };
    return cases;
}

} // namespace

class TestNetController : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void operations_data();
    void operations();
    void loginPayloads();
    void failureCode_data();
    void failureCode();
    void successSignal();
    void contextDeletionCancels();
    void noContext();
    void requestJson_data();
    void requestJson();
    void brokenAnswer_data();
    void brokenAnswer();
    void timeout_data();
    void timeout();
    void boundedAnswer_data();
    void boundedAnswer();

private:
    // A new server for each test row, made in init() and deleted in cleanup().
    RecordingServer* m_server = nullptr;
};

// QtTest calls this before each data row too, so the list of requests starts empty and the canned
// replies of one row do not reach the next.
void TestNetController::init()
{
    m_server = new RecordingServer(this);
}

void TestNetController::cleanup()
{
    delete m_server;
}

// The column carries the index and not the case itself, which would need its type registered with
// Qt's meta-type system.
void TestNetController::operations_data()
{
    QTest::addColumn<int>("index");
    for (int i = 0; i < int(operationCases().size()); ++i)
        QTest::newRow(operationCases()[size_t(i)].name) << i;
}

// Looks at the request and not at the outcome. Apart from the unknown login method the server
// sends its default "{}", so either callback may end the wait.
void TestNetController::operations()
{
    QFETCH(int, index);
    const OperationCase& c = operationCases()[size_t(index)];
    // The method value 7 is outside the known ones. The request still goes out, without a key that
    // says how to send the code, and the critical message is expected once the answer is in.
    if (QByteArray(c.name) == "login unknown method") {
        m_server->setReply("/fa_IR/2/login", {200, R"({"data":{}})"});
        QTest::ignoreMessage(QtCriticalMsg, "this login type is not implemented");
    }
    NetController net;
    net.setBaseUrl(m_server->url("/fa_IR/"));
    QObject context;
    bool done = false;
    // The callbacks refer to local variables. That holds because the test waits for one of them
    // before it goes on.
    QVERIFY(c.issue(net, &context, [&](const Response&) { done = true; }, [&](int, const Response&) { done = true; }));
    QTRY_VERIFY_WITH_TIMEOUT(done, 10000);
    QCOMPARE(m_server->requests.size(), 1);
    const RecordingServer::Request& r = m_server->requests.at(0);
    QCOMPARE(r.method, c.method);
    QCOMPARE(r.target, "/fa_IR/" + c.target);
    QCOMPARE(r.body, c.body);
    QCOMPARE(r.headers.value("ticket"), c.ticket);
    // value() gives an empty array for a header that is not there, so this line tells a missing
    // ticket from one sent empty.
    QCOMPARE(r.headers.contains("ticket"), !c.ticket.isEmpty());
    QCOMPARE(r.headers.value("user-agent"), QByteArray("http worker"));
}

// The type inside Response::data follows the login method: a fallback login gives
// LoginSMSFallbackData, an SMS login LoginSMSData.
void TestNetController::loginPayloads()
{
    NetController net;
    net.setBaseUrl(m_server->url("/fa_IR/"));
    QObject context;
    m_server->setReply("/fa_IR/2/login", {200, R"({"msg":"success","data":{"code":"42","sms_number":"3000"}})"});
    Response got;
    bool done = false;
    // The failure callback is left empty, so a failed login shows as done staying false until the
    // 10 seconds are over.
    net.login(&context, "0912", NetController::LoginMethod::SMSFallback, [&](const Response& r) { got = r; done = true; },
              {});
    QTRY_VERIFY_WITH_TIMEOUT(done, 10000);
    QVERIFY(got.data.canConvert<LoginSMSFallbackData>());
    QCOMPARE(got.data.value<LoginSMSFallbackData>().sms_number, QStringLiteral("3000"));
    QCOMPARE(got.msg, QStringLiteral("success"));

    m_server->setReply("/fa_IR/2/login", {200, R"({"data":{}})"});
    done = false;
    net.login(&context, "0912", NetController::LoginMethod::SMS, [&](const Response& r) { got = r; done = true; }, {});
    QTRY_VERIFY_WITH_TIMEOUT(done, 10000);
    // An empty data object is still a success here, and the missing code_length reads as 0.
    QCOMPARE(got.data.value<LoginSMSData>().code_length, 0);
}

// With an HTTP answer the code is the status. Without one it is Qt's own error number: 1 is
// QNetworkReply::ConnectionRefusedError and 3 is HostNotFoundError.
void TestNetController::failureCode_data()
{
    QTest::addColumn<QString>("base");
    QTest::addColumn<int>("status"); // server reply; 0: no server
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("msg");
    QTest::newRow("401") << "" << 401 << 401 << "invalid ticket";
    QTest::newRow("403") << "" << 403 << 403 << "invalid ticket";
    QTest::newRow("500") << "" << 500 << 500 << "invalid ticket";
    QTest::newRow("refused") << "closed" << 0 << 1 << "";
    QTest::newRow("host not found") << "http://nonexistent.invalid/fa_IR/" << 0 << 3 << "";
}

void TestNetController::failureCode()
{
    QFETCH(QString, base);
    QFETCH(int, status);
    QFETCH(int, code);
    QFETCH(QString, msg);
    if (base == "closed") {
        // Listening once makes the system pick a free port. The probe closes at the end of this
        // block, so the later connection to that port is refused.
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
        base = QStringLiteral("http://127.0.0.1:%1/fa_IR/").arg(probe.serverPort());
    } else if (base.isEmpty()) {
        base = m_server->url("/fa_IR/");
        // The reply carries a data object on purpose: the checks below want the message kept and
        // the data left out of a failed Response.
        m_server->setReply("/fa_IR/3/user", {status, R"({"msg":"invalid ticket","data":{"id":1}})"});
    }
    NetController net;
    net.setBaseUrl(base);
    QSignalSpy failed(&net, &NetController::checkTokenFailed);
    QSignalSpy succeed(&net, &NetController::checkTokenSucceed);
    QObject context;
    int got = -1;
    Response resp;
    // Records which callback ran and how many signals had been counted by then. The expected
    // "failure", "0" means that the signal had not yet been emitted when the callback ran.
    QStringList order;
    net.checkToken(&context, "tk", [&](const Response&) { order << "success"; },
                   [&](int c, const Response& r) {
                       got = c;
                       resp = r;
                       order << "failure" << QString::number(failed.count());
                   });
    QTRY_VERIFY_WITH_TIMEOUT(!order.isEmpty(), 20000);
    QCOMPARE(got, code);
    QCOMPARE(resp.msg, msg);
    QVERIFY(!resp.data.isValid());
    // The callback comes first, then the signal with the same code.
    QCOMPARE(order, (QStringList{"failure", "0"}));
    QCOMPARE(failed.count(), 1);
    QCOMPARE(failed.at(0).at(0).toInt(), code);
    QCOMPARE(succeed.count(), 0);
}

void TestNetController::successSignal()
{
    m_server->setReply("/fa_IR/3/user", {200, R"({"msg":"success","data":{"id":5,"first_name":"S"}})"});
    NetController net;
    net.setBaseUrl(m_server->url("/fa_IR/"));
    QSignalSpy succeed(&net, &NetController::checkTokenSucceed);
    QObject context;
    UserData* user = nullptr;
    // The user object belongs to the controller, as the parent check below shows, so the test must
    // not delete it or use it after net is gone.
    net.checkToken(&context, "tk", [&](const Response& r) { user = r.data.value<UserData*>(); }, {});
    // Waiting for the signal is enough, because the callback that sets user runs before it.
    QVERIFY(succeed.wait(10000));
    QVERIFY(user);
    QCOMPARE(user->userId(), qint64(5));
    QCOMPARE(user->parent(), &net);
    // The signal carries the same pointer as the callback, not a second object made from the
    // answer.
    QCOMPARE(succeed.at(0).at(0).value<Response>().data.value<UserData*>(), user);
}

void TestNetController::contextDeletionCancels()
{
    // The third field holds the answer back, so the request is still open when the context goes.
    m_server->setReply("/fa_IR/1/my_content", {200, "{}", true});
    NetController net;
    net.setBaseUrl(m_server->url("/fa_IR/"));
    QSignalSpy succeed(&net, &NetController::getBookListSucceed);
    QSignalSpy failed(&net, &NetController::getBookListFailed);
    QSignalSpy arrived(m_server, &RecordingServer::requestReceived);
    // The context is a child of the controller, but deleting it early is fine: a QObject takes
    // itself out of its parent's list.
    auto* context = new QObject(&net);
    int callbacks = 0;
    net.getBookList(context, "tk", "", 0, 10, [&](const Response&) { ++callbacks; }, [&](int, const Response&) { ++callbacks; });
    // Waits until the request has reached the server. Deleting the context sooner would test a
    // request that had not been sent yet.
    QVERIFY(arrived.wait(10000));
    delete context;
    // Leaves time for a late callback or signal to turn up before the counts are compared with
    // zero.
    QTest::qWait(200);
    QCOMPARE(callbacks, 0);
    QCOMPARE(succeed.count() + failed.count(), 0);
}

// The context decides how long a request lives, so a call without one is refused at once: it
// returns false and logs. No base URL is set, as nothing is to be sent.
void TestNetController::noContext()
{
    NetController net;
    QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("no context"));
    QVERIFY(!net.checkToken(nullptr, "tk", {}, {}));
}

// On success the callback gets the "data" object. On failure it gets the first entry of "errors"
// if the status is 200 and there is one, otherwise an empty object: the 500 and 401 rows do carry
// an error, yet "{}" is expected.
void TestNetController::requestJson_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("outcome"); // "success", "failure" or "none"
    QTest::addColumn<QString>("object");  // compact JSON the callback got
    QTest::newRow("data") << 200 << QByteArray(R"({"success":true,"data":{"releases":[]}})") << "success"
                          << R"({"releases":[]})";
    QTest::newRow("first error") << 200 << QByteArray(R"({"success":false,"errors":[{"code":1},{"code":2}]})")
                                 << "failure" << R"({"code":1})";
    QTest::newRow("no data") << 200 << QByteArray(R"({"success":true})") << "failure" << "{}";
    QTest::newRow("empty errors") << 200 << QByteArray(R"({"errors":[]})") << "failure" << "{}";
    QTest::newRow("not json") << 200 << QByteArray("<html>") << "failure" << "{}";
    QTest::newRow("server error") << 500 << QByteArray(R"({"errors":[{"code":1}]})") << "failure" << "{}";
    // The caller must learn that the check ended.
    QTest::newRow("401") << 401 << QByteArray(R"({"errors":[{"code":1}]})") << "failure" << "{}";
}

void TestNetController::requestJson()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, outcome);
    QFETCH(QString, object);
    m_server->setReply("/repo/versions", {status, body});
    // Given as a plain string, the expected message must match the whole text. It is announced for
    // this status alone, because an expected message that does not come fails the test.
    if (status == 401)
        QTest::ignoreMessage(QtWarningMsg, "authentication required [8617873RI]");
    QObject context;
    QString got = "none";
    QJsonObject received;
    // A static call, so no controller and no ticket take part. The parameters go in as b, a and
    // must arrive sorted and encoded, as a=x%20y&b=2.
    QVERIFY(NetController::requestJson(m_server->url("/repo/"), "versions", {{"b", "2"}, {"a", "x y"}}, &context,
                                       [&](const QJsonObject& o) { got = "success"; received = o; },
                                       [&](const QJsonObject& o) { got = "failure"; received = o; }));
    // Connecting the spy after the call is early enough: the server lives in this thread and
    // cannot see the request before wait() runs the event loop.
    QSignalSpy arrived(m_server, &RecordingServer::requestReceived);
    QVERIFY(arrived.wait(10000));
    QTRY_COMPARE_WITH_TIMEOUT(got, outcome, 5000);
    // Gives a second callback time to come. If the other one also ran, got would change and the
    // comparison below would fail.
    QTest::qWait(50);
    QCOMPARE(got, outcome);
    QCOMPARE(m_server->requests.at(0).target, QByteArray("/repo/versions?a=x%20y&b=2"));
    if (outcome != "none")
        QCOMPARE(QString::fromUtf8(QJsonDocument(received).toJson(QJsonDocument::Compact)), object);
}

// An answer whose body cannot be used gives one common code, whether it is empty, cut off, not
// JSON or without the expected data. The 302 row keeps its status as the code, and the 201 row
// shows that success is not tied to status 200.
void TestNetController::brokenAnswer_data()
{
    QTest::addColumn<int>("index"); // into operationCases()
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("code"); // 0: success
    // Positions in operationCases(), counted from 0. They have to be changed together with the
    // table's order.
    const int login = 0, verify = 4, user = 5, list = 6, details = 8;
    const int malformed = Response::malformedAnswerCode;
    QTest::newRow("list, empty body") << list << 200 << QByteArray() << malformed;
    QTest::newRow("list, 204") << list << 204 << QByteArray() << malformed;
    QTest::newRow("list, 302") << list << 302 << QByteArray() << 302;
    QTest::newRow("list, truncated") << list << 200 << QByteArray(R"({"data":[{"id":1})") << malformed;
    QTest::newRow("list, proxy page") << list << 200 << QByteArray("<html><body>Bad gateway</body></html>")
                                      << malformed;
    QTest::newRow("list, no data") << list << 200 << QByteArray(R"({"msg":"success"})") << malformed;
    QTest::newRow("list, 201 with data") << list << 201 << QByteArray(R"({"data":[{"id":1}]})") << 0;
    QTest::newRow("user, data not an object") << user << 200 << QByteArray(R"({"data":[1]})") << malformed;
    QTest::newRow("user, empty body") << user << 200 << QByteArray() << malformed;
    QTest::newRow("verify, no ticket") << verify << 200 << QByteArray(R"({"data":{"user_id":1}})") << malformed;
    QTest::newRow("login, no data") << login << 200 << QByteArray(R"({"msg":"sent"})") << malformed;
    QTest::newRow("details, not json") << details << 200 << QByteArray("OK") << malformed;
}

void TestNetController::brokenAnswer()
{
    QFETCH(int, index);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(int, code);
    const OperationCase& c = operationCases()[size_t(index)];
    // Replies are looked up by path, so the query is cut off:
    // "1/my_content?id=9007199254740993&shop_id=1" becomes "/fa_IR/1/my_content".
    m_server->setReply("/fa_IR/" + c.target.split('?').value(0), {status, body});
    NetController net;
    net.setBaseUrl(m_server->url("/fa_IR/"));
    QObject context;
    // Stays -1 until a callback runs. A success with data gives 0 and one without gives -2; a
    // failure gives its code, or -3 if it wrongly brings data along. A single comparison at the
    // end thus covers the callback, the code and the data.
    int got = -1;
    // The failing rows must also log one of two tagged warnings, 6219NC or 6220NC. The row that
    // succeeds must not announce one, since it would not come.
    if (code != 0)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("\\[62(19|20)NC\\]"));
    QVERIFY(c.issue(net, &context, [&](const Response& r) { got = r.data.isValid() ? 0 : -2; },
                    [&](int failure, const Response& r) { got = r.data.isValid() ? -3 : failure; }));
    QTRY_VERIFY_WITH_TIMEOUT(got != -1, 10000);
    QCOMPARE(got, code);
}

void TestNetController::timeout_data()
{
    QTest::addColumn<int>("index");
    // One row per kind of operation: 1 to 3 are logins like 0, and 7 is the book list of 6 with a
    // search text.
    for (int i : {0, 4, 5, 6, 8})
        QTest::newRow(operationCases()[size_t(i)].name) << i;
    // Has no entry in operationCases(), because it is static and its callbacks take a JSON object.
    // The -1 selects the branch for it in timeout().
    QTest::newRow("requestJson") << -1;
}

void TestNetController::timeout()
{
    QFETCH(int, index);
    // Accepted, never answered.
    for (const char* path : {"/fa_IR/2/login", "/fa_IR/3/user", "/fa_IR/1/my_content", "/repo/versions"})
        m_server->setReply(path, {200, "{}", true});
    // One second for the client, against the 20 that the test waits below, so a request that does
    // not time out shows as got still being -1.
    qputenv("LUMELO_NETWORK_TIMEOUT_MS", "1000");
    NetController net;
    net.setBaseUrl(m_server->url("/fa_IR/"));
    QObject context;
    int got = -1;
    if (index < 0) {
        // The failure callback of requestJson() brings no code, so this one fills in the expected
        // value itself. For this row the test proves that the failure callback ran, not which
        // error it was.
        NetController::requestJson(m_server->url("/repo/"), "versions", {}, &context, [&](const QJsonObject&) { got = 0; },
                                   [&](const QJsonObject&) { got = ServerSettings::timeoutErrorCode; });
    } else {
        operationCases()[size_t(index)].issue(net, &context, [&](const Response&) { got = 0; },
                                              [&](int code, const Response&) { got = code; });
    }
    QTRY_VERIFY_WITH_TIMEOUT(got != -1, 20000);
    qunsetenv("LUMELO_NETWORK_TIMEOUT_MS");
    QCOMPARE(got, ServerSettings::timeoutErrorCode);
}

namespace {


} // namespace

// Each row is too much in its own way: without end, a fixed 400 MiB, one byte more than the cap,
// and a stream slowed by pauses of 200 ms. The first three must stop at the cap and the last at
// the deadline.
void TestNetController::boundedAnswer_data()
{
    QTest::addColumn<qint64>("bytes"); // -1: endless
    QTest::addColumn<int>("pauseMs");
    QTest::addColumn<int>("code");
    const int tooLarge = HttpRequestWorker::answerTooLargeCode;
    QTest::newRow("endless") << qint64(-1) << 0 << tooLarge;
    QTest::newRow("400 MB") << qint64(400) * 1024 * 1024 << 0 << tooLarge;
    QTest::newRow("just over the cap") << HttpRequestWorker::maxAnswerBytes + 1 << 0 << tooLarge;
    // Bytes keep coming, so only the overall deadline ends it.
    QTest::newRow("endless trickle") << qint64(-1) << 200 << ServerSettings::timeoutErrorCode;
}

// Uses DevStore in place of RecordingServer because its fault settings can stream an answer of a
// given length and pace.
void TestNetController::boundedAnswer()
{
    QFETCH(qint64, bytes);
    QFETCH(int, pauseMs);
    QFETCH(int, code);
    testsupport::TempFiles data;
    DevStore store(data.path());
    store.setQuiet(true);
    QVERIFY(store.start());
    DevStore::Fault fault;
    fault.streamBytes = bytes;
    fault.streamPauseMs = pauseMs;
    // Matches the path that getBookList() asks for, 1/my_content, so the fault applies to the
    // request below.
    fault.pathPart = QStringLiteral("my_content");
    store.setFault(fault);
    const int deadlineMs = 3000;
    // Limits the request as a whole, however steadily bytes arrive. It is set before the request
    // is issued, and 3 seconds keep the trickle row short.
    qputenv("LUMELO_REQUEST_DEADLINE_MS", QByteArray::number(deadlineMs));
    NetController net;
    net.setBaseUrl(store.baseUrl());
    QObject context;
    int got = -1;
    QElapsedTimer clock;
    clock.start();
    // The warning is expected in all four rows, whether the size or the time ended the request.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("\\[6221HW\\]"));
    QVERIFY(net.getBookList(&context, "tk", "", 0, 10, [&](const Response&) { got = 0; },
                            [&](int failure, const Response&) { got = failure; }));
    // The limit is 12 seconds, twice what the check on the clock allows. A request that ends late
    // but within it fails there instead, with the time it took.
    QTRY_VERIFY_WITH_TIMEOUT(got != -1, 4 * deadlineMs);
    qunsetenv("LUMELO_REQUEST_DEADLINE_MS");
    QCOMPARE(got, code);
    // Six seconds for a deadline of three: the slack is for a slow machine, while a request that
    // ran on past its deadline would still be noticed.
    QVERIFY2(clock.elapsed() < 2 * deadlineMs, qPrintable(QString::number(clock.elapsed())));
    store.stop();
#ifndef __SANITIZE_ADDRESS__
    // The sanitizer's shadow and quarantine make the figure its own; the plain build measures.
    const qint64 peak = testsupport::peakRssMiB();
    qInfo("failed after %lld ms; peak resident size %lld MiB", qint64(clock.elapsed()), peak);
    // An answer of 400 MiB kept whole in memory would by itself reach the limit, so staying under
    // it shows that the client stopped reading early. A reading of 0 is refused, so that a
    // measurement that failed does not pass as a small one.
    QVERIFY2(peak > 0 && peak < 400, qPrintable(QString::number(peak)));
#endif
}

// Runs on a QCoreApplication, which has the event loop that the network code needs and asks for no
// display.
QTEST_GUILESS_MAIN(TestNetController)
#include "tst_netcontroller.moc"
