/*
 * Runs the account controller against a local HTTP server, with settings and token file in a
 * temporary folder. The server picks its reply by the activation code, user name or ticket in the
 * request. Before each test init() wipes the stored state and the request log, and signIn() brings
 * a controller to the signed-in state that many tests begin with. The tests then compare the
 * signals sent, the controller's user data, the requests received and what is left on disk for a
 * next start.
 */
#include "account/UserController.h"

#include <httpserver/HttpTestServer.h>
#include <testsupport/TempFiles.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QSettings>
#include <QSignalSpy>
#include <QSysInfo>
#include <QtTest>

using testsupport::HttpTestServer;

namespace {

// The API address set in initTestCase() ends in /fa_IR/; the rest of each path is added by the
// controller.
const QString kLogin = QStringLiteral("/fa_IR/2/login");
const QString kUser = QStringLiteral("/fa_IR/3/user");

QByteArray json(const QJsonObject& object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// A file that can't be opened reads as empty. The tests compare the result with a non-empty token,
// so an absent file still fails them.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// False for an absent file as well, so a pass also shows that the file exists. The owner's own
// rights are not looked at.
bool ownerOnly(const QString& path)
{
    const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther
        | QFile::WriteOther | QFile::ExeOther;
    return QFileInfo::exists(path) && !(QFileInfo(path).permissions() & others);
}

// Records the order in which the controller's signals arrive.
class SignalLog : public QObject
{
public:
    // Puts a spy on each signal declared by the controller's own class. Counting begins here, so
    // create the log after any set-up whose signals should not count.
    explicit SignalLog(UserController* c)
    {
        const QMetaObject* meta = c->metaObject();
        // Starting at methodOffset() leaves out inherited signals such as destroyed.
        for (int i = meta->methodOffset(); i < meta->methodCount(); ++i) {
            const QMetaMethod method = meta->method(i);
            if (method.methodType() != QMetaMethod::Signal)
                continue;
            const QByteArray name = method.name();
            // The SIGNAL() macro puts a "2" before the signature; adding it by hand allows a
            // signature that is known only at run time.
            auto* spy = new QSignalSpy(c, QByteArray("2" + method.methodSignature()).constData());
            m_spies.append({name, spy});
        }
    }
    ~SignalLog() override
    {
        for (auto& entry : m_spies)
            delete entry.second;
    }
    int count(const QByteArray& name) const
    {
        for (const auto& entry : m_spies) {
            if (entry.first == name)
                return entry.second->count();
        }
        // Not 0, so a misspelt signal name fails even a test that expects no emission.
        return -1;
    }
    int arg(const QByteArray& name, int call = 0) const
    {
        for (const auto& entry : m_spies) {
            if (entry.first == name)
                return entry.second->at(call).at(0).toInt();
        }
        return -1;
    }

private:
    QList<QPair<QByteArray, QSignalSpy*>> m_spies;
};

} // namespace

class TestUserController : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void codeLengthChangesOnce();
    void verifyDropsPendingLogin();
    void verifyFailureKeepsDeviceId();
    void logOutClearsTheAccountOnly();
    void failedProfile_data();
    void failedProfile();
    void largeUserIdSurvives();
    void storedTokenLoads();
    void checkTokenInstallsNewUserData();
    void checkTokenWaitsForTheStoredToken();
    void plainTokenMovesOutOfSettings();
    void plainTokenStaysWhenTheStoreCannotWrite();
    void deviceId();

private:
    void signIn(UserController& controller);
    void routeQuickLogin();

    HttpTestServer m_server;
    testsupport::TempFiles m_home;
};

void TestUserController::initTestCase()
{
    // A private settings store and data folder; nothing here touches the user's own.
    qputenv("XDG_CONFIG_HOME", m_home.filePath(QStringLiteral("config")).toLocal8Bit());
    qputenv("XDG_DATA_HOME", m_home.filePath(QStringLiteral("data")).toLocal8Bit());
    QCoreApplication::setOrganizationName(QStringLiteral("LumeloTest"));
    QCoreApplication::setApplicationName(QStringLiteral("UserControllerTest"));
    // Set by whoever starts the test, not here. The tests read the token straight from
    // TokenStore::filePath(), so they depend on the file mode.
    QCOMPARE(qgetenv("LUMELO_TOKEN_STORE"), QByteArray("file"));
    QVERIFY(m_server.start());
    qputenv("LUMELO_API_URL", m_server.url(QStringLiteral("/fa_IR/")).toString().toLocal8Bit());

    routeQuickLogin();
    m_server.route("GET", kLogin, [](const HttpTestServer::Request& r) {
        // Only this code signs in; verifyFailureKeepsDeviceId() sends another one and expects the
        // 400.
        if (r.queryItem(QStringLiteral("activation_code")) != QLatin1String("123456"))
            return HttpTestServer::Reply::json(json({{"msg", "invalid verify code"}}), 400);
        // The larger user id is above 2147483647, the limit of a signed 32-bit integer, which
        // largeUserIdSurvives() needs. The space in the avatar address has to come out as %20 in
        // verifyDropsPendingLogin().
        return HttpTestServer::Reply::json(json({{"data", QJsonObject{{"avatar_url", "http://127.0.0.1/a b.jpg"},
                                                                      {"ticket", "TICKET-1"},
                                                                      {"type", 1},
                                                                      {"user_id", r.queryItem("username") == "09129999999"
                                                                                      ? 3000000000.0
                                                                                      : 42.0},
                                                                      {"username", r.queryItem("username")}}}}));
    });
    m_server.route("GET", kUser, [](const HttpTestServer::Request& r) {
        // The ticket decides the outcome: DOWN gives 500, BLOCKED gives 403, TICKET-1 gives the
        // profile, and another or an empty ticket gives 401. failedProfile() swaps the ticket to
        // reach these branches.
        if (r.header("ticket") == "DOWN")
            return HttpTestServer::Reply::json(json({{"msg", "general server error"}}), 500);
        if (r.header("ticket") == "BLOCKED")
            return HttpTestServer::Reply::json(json({{"msg", "forbidden"}}), 403);
        if (r.header("ticket") != "TICKET-1")
            return HttpTestServer::Reply::json(json({{"msg", "unauthorized"}}), 401);
        return HttpTestServer::Reply::json(json({{"data", QJsonObject{{"id", 42},
                                                                      {"first_name", "Sara"},
                                                                      {"last_name", "Karimi"},
                                                                      {"name", "Sara K"},
                                                                      {"gender", 1},
                                                                      {"admin_id", 7},
                                                                      {"user_name", "09120000000"}}}}));
    });
}

// Kept apart from initTestCase() so that verifyDropsPendingLogin() can put the quick reply back
// after using a slow one.
void TestUserController::routeQuickLogin()
{
    m_server.route("POST", kLogin, [](const HttpTestServer::Request&) {
        return HttpTestServer::Reply::json(json({{"msg", "sent"}, {"data", QJsonObject{{"code_length", 6}}}}));
    });
}

// Runs before each test function and also before each data row of failedProfile(), so no row sees
// the token or the settings that the row before it left.
void TestUserController::init()
{
    QSettings().clear();
    QSettings().sync();
    QFile::remove(TokenStore::filePath());
    m_server.clearRequests();
}

void TestUserController::signIn(UserController& controller)
{
    // The spy exists before the request is sent, so the signal can't be missed. A failing QVERIFY
    // here returns only from this helper: the test is marked as failed, but its caller goes on.
    QSignalSpy succeed(&controller, &UserController::verifySucceed);
    controller.verify(QStringLiteral("09120000000"), QStringLiteral("123456"));
    QVERIFY(succeed.wait(20000));
}

void TestUserController::codeLengthChangesOnce()
{
    UserController controller;
    QCOMPARE(controller.verifyCodeLength(), 0);
    SignalLog log(&controller);
    QSignalSpy succeed(&controller, &UserController::loginSucceed);
    controller.login(QStringLiteral("09120000000"), UserController::LoginMethod::SMS);
    QVERIFY(succeed.wait(20000));
    QCOMPARE(controller.verifyCodeLength(), 6);
    // The second answer brings the same length, 6, so the change signal must stay at one while the
    // other two reach two. wait() looks for a further emission, so the same spy can serve again.
    controller.login(QStringLiteral("09120000000"), UserController::LoginMethod::SMS);
    QVERIFY(succeed.wait(20000));
    QCOMPARE(log.count("loggingIn"), 2);
    QCOMPARE(log.count("loginSucceed"), 2);
    QCOMPARE(log.count("verifyCodeLengthChanged"), 1);
}

void TestUserController::verifyDropsPendingLogin()
{
    // The answer comes late and carries a length other than the initial 0, so handling it would
    // show up in both loginSucceed and verifyCodeLengthChanged.
    m_server.route("POST", kLogin, [](const HttpTestServer::Request&) {
        auto reply = HttpTestServer::Reply::json(json({{"data", QJsonObject{{"code_length", 5}}}}));
        reply.delayMs = 1500;
        return reply;
    });
    UserController controller;
    SignalLog log(&controller);
    controller.login(QStringLiteral("09120000000"), UserController::LoginMethod::SMS);
    signIn(controller);
    // Longer than the 1500 ms delay, so the late answer has had time to arrive before the counts
    // are checked.
    QTest::qWait(2000);
    QCOMPARE(log.count("loginSucceed"), 0);
    QCOMPARE(log.count("loginFailed"), 0);
    QCOMPARE(log.count("verifyCodeLengthChanged"), 0);
    QCOMPARE(log.count("verifySucceed"), 1);
    QCOMPARE(log.count("isTokenExistChanged"), 1);

    QVERIFY(controller.isTokenExist());
    QCOMPARE(controller.userData()->token(), QStringLiteral("TICKET-1"));
    QCOMPARE(controller.userData()->userId(), qint64(42));
    QCOMPARE(controller.userData()->avatarUrl(), QUrl(QStringLiteral("http://127.0.0.1/a%20b.jpg")));

    // The token is kept apart from the plain settings, readable by the user only.
    QSettings settings;
    QVERIFY(!settings.contains(QStringLiteral("token")));
    QCOMPARE(settings.value(QStringLiteral("user_id")).toLongLong(), qint64(42));
    QCOMPARE(readAll(TokenStore::filePath()), QByteArray("TICKET-1"));
    QVERIFY(ownerOnly(TokenStore::filePath()));
    QVERIFY(ownerOnly(settings.fileName()));

    // login() and verify() share this path and differ in the HTTP method; the verify was sent
    // second, so it is the last request.
    const auto verifies = m_server.requests(kLogin);
    QCOMPARE(verifies.last().queryItem(QStringLiteral("device_id")), controller.userData()->deviceId());

    routeQuickLogin();
}

void TestUserController::verifyFailureKeepsDeviceId()
{
    UserController controller;
    QSignalSpy failed(&controller, &UserController::verifyFailed);
    controller.verify(QStringLiteral("09120000000"), QStringLiteral("000000"));
    QVERIFY(failed.wait(20000));
    QCOMPARE(failed.at(0).at(0).toInt(), 400);
    QVERIFY(!controller.isTokenExist());
    // The device id is stored although the sign-in failed, and it is the one derived from the
    // machine's own id.
    QCOMPARE(QSettings().value(QStringLiteral("device_id")).toString(),
             UserController::deviceIdFor(QSysInfo::machineUniqueId()));
}

void TestUserController::logOutClearsTheAccountOnly()
{
    UserController controller;
    signIn(controller);
    // A setting that doesn't belong to the account; after logOut() it must be the only key left.
    QSettings().setValue(QStringLiteral("language"), QStringLiteral("fa"));
    QVERIFY(QFile::exists(TokenStore::filePath()));

    SignalLog log(&controller);
    controller.logOut();
    QCOMPARE(log.count("loggedOut"), 1);
    QCOMPARE(log.count("userDataChanged"), 1);
    QCOMPARE(log.count("isTokenExistChanged"), 1);
    QVERIFY(!controller.isTokenExist());
    const UserData* user = controller.userData();
    QVERIFY(user->token().isEmpty());
    // The device id is emptied too, unlike after a failed verify, where it stays in the settings.
    QVERIFY(user->deviceId().isEmpty());
    QCOMPARE(user->gender(), 0);
    QCOMPARE(user->userId(), qint64(0));
    QCOMPARE(user->adminId(), qint64(0));
    QCOMPARE(QSettings().allKeys(), QStringList{QStringLiteral("language")});
    QVERIFY(!QFile::exists(TokenStore::filePath()));
}

// A row gives the request to make, the address and ticket to use, the code expected in the failure
// signal and whether the stored sign-in should be gone. Codes 1 and 3 equal QNetworkReply's errors
// for a refused connection and a host not found; the others are HTTP statuses.
void TestUserController::failedProfile_data()
{
    QTest::addColumn<bool>("check");
    QTest::addColumn<QString>("baseUrl");
    QTest::addColumn<QString>("ticket"); // sent instead of the valid one; empty: the valid one
    QTest::addColumn<int>("code");
    QTest::addColumn<bool>("rejected");

    const QString api = m_server.url(QStringLiteral("/fa_IR/")).toString();
    // The .invalid domain is reserved for names that don't exist, so the lookup fails without
    // relying on a real host.
    const QString noHost = QStringLiteral("http://lumelo-test.invalid:7070/fa_IR/");
    // Offline or a failing server keeps the session for Retry and the next start.
    QTest::newRow("check token, host not found") << true << noHost << "" << 3 << false;
    QTest::newRow("check token, refused") << true << HttpTestServer::closedPortUrl("/fa_IR/").toString() << "" << 1
                                          << false;
    QTest::newRow("check token, 500") << true << api << "DOWN" << 500 << false;
    QTest::newRow("user data, host not found") << false << noHost << "" << 3 << false;
    // Only the server's rejection ends it, and only the sign-in goes.
    QTest::newRow("check token, 401") << true << api << "EXPIRED" << 401 << true;
    QTest::newRow("check token, 403") << true << api << "BLOCKED" << 403 << true;
    QTest::newRow("user data, 401") << false << api << "EXPIRED" << 401 << true;
}

void TestUserController::failedProfile()
{
    QFETCH(bool, check);
    QFETCH(QString, baseUrl);
    QFETCH(QString, ticket);
    QFETCH(int, code);
    QFETCH(bool, rejected);

    UserController controller;
    signIn(controller);
    QSettings().setValue(QStringLiteral("language"), QStringLiteral("fa"));
    QSettings().setValue(QStringLiteral("first_time"), QStringLiteral("8"));
    // The sign-in needed the working server and gave the valid ticket, so ticket and address are
    // swapped only afterwards.
    if (!ticket.isEmpty())
        controller.userData()->setToken(ticket);
    const QString tokenBefore = controller.userData()->token();
    controller.netController().setBaseUrl(baseUrl);
    SignalLog log(&controller);
    QSignalSpy failed(&controller, check ? &UserController::checkTokenFailed : &UserController::getUserDataFailed);
    if (check)
        controller.checkToken();
    else
        controller.getUserData();
    // The starting signal is sent before the call returns, so it is checked without waiting.
    QCOMPARE(log.count(check ? "checkingToken" : "gettingUserData"), 1);
    QVERIFY(failed.wait(20000));
    QCOMPARE(failed.at(0).at(0).toInt(), code);

    QSettings settings;
    QCOMPARE(settings.value(QStringLiteral("language")).toString(), QStringLiteral("fa"));
    QCOMPARE(settings.value(QStringLiteral("first_time")).toString(), QStringLiteral("8"));
    // The user name and the token file stand for the stored sign-in. Both go on a 401 or 403 and
    // both stay after other failures, while language and first_time survive in either case.
    QCOMPARE(settings.contains(QStringLiteral("username")), !rejected);
    QCOMPARE(QFile::exists(TokenStore::filePath()), !rejected);
    // In the row "check token, 401" the token file is gone, yet the user data still holds EXPIRED
    // and loggedOut stays at 0. In "user data, 401" loggedOut comes once and the controller has no
    // token.
    if (check) {
        // The intro page shows the sign-in itself; this run still holds its token.
        QCOMPARE(log.count("isTokenExistChanged"), 1);
        QCOMPARE(log.count("userDataChanged"), 1);
        QCOMPARE(log.count("loggedOut"), 0);
        QCOMPARE(controller.userData()->token(), tokenBefore);
    } else {
        // Signed in on the home page: back to the sign-in screens.
        QCOMPARE(log.count("loggedOut"), rejected ? 1 : 0);
        QCOMPARE(controller.isTokenExist(), !rejected);
    }
}

void TestUserController::largeUserIdSurvives()
{
    UserController controller;
    QSignalSpy succeed(&controller, &UserController::verifySucceed);
    controller.verify(QStringLiteral("09129999999"), QStringLiteral("123456"));
    QVERIFY(succeed.wait(20000));
    QCOMPARE(controller.userData()->userId(), qint64(3000000000));
    // A new controller has to read the id back from the settings, so this covers the stored form
    // as well as the parsed reply.
    UserController nextStart;
    QCOMPARE(nextStart.userData()->userId(), qint64(3000000000));
}

void TestUserController::storedTokenLoads()
{
    // Made while nothing is stored, so it stays signed out until loadUserData() reads what another
    // controller wrote.
    UserController controller;
    QVERIFY(!controller.isTokenExist());

    // What an earlier run left behind.
    {
        // Destroyed at the end of the block, so what is loaded afterwards comes from storage and
        // not from a live object.
        UserController earlier;
        signIn(earlier);
    }
    SignalLog log(&controller);
    controller.loadUserData();
    QVERIFY(controller.isTokenExist());
    QCOMPARE(controller.userData()->token(), QStringLiteral("TICKET-1"));
    QCOMPARE(controller.userData()->username(), QStringLiteral("09120000000"));
    QCOMPARE(log.count("isTokenExistChanged"), 1);
    QCOMPARE(log.count("userDataChanged"), 1);

    // A fresh controller reads it at construction.
    UserController next;
    QVERIFY(next.isTokenExist());
}

void TestUserController::checkTokenInstallsNewUserData()
{
    UserController controller;
    signIn(controller);
    const QString deviceId = controller.userData()->deviceId();
    QVERIFY(!deviceId.isEmpty());
    // Turns null when the object is deleted, which shows that the user data was replaced and not
    // changed in place.
    QPointer<UserData> previous = controller.userData();

    QList<QByteArray> order;
    // Both slots run directly at the emission, so the list holds the true order of the two
    // signals.
    connect(&controller, &UserController::checkTokenSucceed, this, [&] { order << "checkTokenSucceed"; });
    connect(&controller, &UserController::userDataChanged, this, [&] { order << "userDataChanged"; });
    QSignalSpy succeed(&controller, &UserController::checkTokenSucceed);
    controller.checkToken();
    // wait() returns once control is back in its event loop, so a signal sent in the same go as
    // checkTokenSucceed is already in the list.
    QVERIFY(succeed.wait(20000));
    QCOMPARE(order, (QList<QByteArray>{"checkTokenSucceed", "userDataChanged"}));

    QVERIFY(previous.isNull());
    // Fetched again, because the earlier object is gone. The profile reply holds neither ticket
    // nor device id, so both must be carried over from the old object, while the first name and
    // admin id come from the reply.
    UserData* user = controller.userData();
    QCOMPARE(user->parent(), &controller);
    QCOMPARE(user->token(), QStringLiteral("TICKET-1"));
    QCOMPARE(user->deviceId(), deviceId);
    QCOMPARE(user->firstName(), QStringLiteral("Sara"));
    QCOMPARE(user->adminId(), qint64(7));
    QCOMPARE(m_server.requests(kUser).last().header("ticket"), QByteArray("TICKET-1"));

    QSettings settings;
    QCOMPARE(settings.value(QStringLiteral("first_name")).toString(), QStringLiteral("Sara"));
    QCOMPARE(settings.value(QStringLiteral("gender")).toInt(), 1);
    QCOMPARE(readAll(TokenStore::filePath()), QByteArray("TICKET-1"));
}

void TestUserController::checkTokenWaitsForTheStoredToken()
{
    // A keychain that answers a while after the controller was made, as at start-up.
    TokenStore slowKeychain([](QObject* receiver, auto done) {
        // Answers after 300 ms. The timer is bound to the receiver, so no answer is delivered if
        // the receiver is destroyed first.
        QTimer::singleShot(300, receiver, [done] { done(0 /* no error */, QString(), QStringLiteral("TICKET-1")); });
    });
    UserController controller(std::move(slowKeychain));
    QVERIFY(!controller.isTokenExist());
    SignalLog log(&controller);
    QSignalSpy succeed(&controller, &UserController::checkTokenSucceed);
    // Called while the token is still being read: the starting signal comes at once, but the
    // request is held back and the server has seen none yet.
    controller.checkToken();
    QCOMPARE(log.count("checkingToken"), 1);
    QCOMPARE(m_server.requestCount(kUser), 0);
    // Sent once the token is known: an empty ticket would have ended the session.
    QVERIFY(succeed.wait(20000));
    // Exactly one request, carrying the token: nothing was sent early with an empty ticket, and
    // the waiting check was not sent twice.
    QCOMPARE(m_server.requests(kUser).size(), 1);
    QCOMPARE(m_server.requests(kUser).first().header("ticket"), QByteArray("TICKET-1"));
    QVERIFY(controller.isTokenExist());
    QCOMPARE(log.count("isTokenExistChanged"), 1);
    QCOMPARE(log.count("checkTokenFailed"), 0);
}

void TestUserController::plainTokenMovesOutOfSettings()
{
    {
        // Written before the controller exists, since its construction alone must move the token
        // to the token file. The block ends the settings object, which writes out its changes.
        QSettings settings;
        settings.setValue(QStringLiteral("token"), QStringLiteral("OLD-TICKET"));
        settings.setValue(QStringLiteral("username"), QStringLiteral("me@example.org"));
    }
    UserController controller;
    QCOMPARE(controller.userData()->token(), QStringLiteral("OLD-TICKET"));
    QCOMPARE(controller.userData()->username(), QStringLiteral("me@example.org"));
    QVERIFY(!QSettings().contains(QStringLiteral("token")));
    QCOMPARE(readAll(TokenStore::filePath()), QByteArray("OLD-TICKET"));
}

void TestUserController::plainTokenStaysWhenTheStoreCannotWrite()
{
    QFile::remove(TokenStore::filePath());
    // This blocks the write whoever runs the test, whereas file permissions would not stop root.
    QVERIFY(QDir().mkpath(TokenStore::filePath())); // a folder where the file should go
    {
        QSettings settings;
        settings.setValue(QStringLiteral("token"), QStringLiteral("OLD-TICKET"));
    }
    {
        // Destroyed before the settings are looked at, so anything it does at its end is covered
        // too.
        UserController controller;
        QCOMPARE(controller.userData()->token(), QStringLiteral("OLD-TICKET"));
    }
    // Kept in a variable and checked last: a failing QVERIFY returns at once and would leave the
    // folder behind, and init() removes only a file at that path.
    const bool kept = QSettings().contains(QStringLiteral("token"));
    QDir(TokenStore::filePath()).removeRecursively();
    QSettings().remove(QStringLiteral("token"));
    QVERIFY(kept);
}

void TestUserController::deviceId()
{
    // Each byte becomes two lower-case hex digits with the leading zero kept, so 01 and ab give
    // "01ab".
    QCOMPARE(UserController::deviceIdFor(QByteArray("\x01\xab", 2)), QStringLiteral("01ab"));
    // Without a machine id a UUID in braces is generated. fromString() returns a null UUID for
    // text it can't parse, so the last check covers the whole format.
    const QString generated = UserController::deviceIdFor(QByteArray());
    QVERIFY(generated.startsWith(QLatin1Char('{')) && generated.endsWith(QLatin1Char('}')));
    QVERIFY(!QUuid::fromString(generated).isNull());
}

// The .moc include below is needed because the Q_OBJECT test class is defined in a source file and
// not in a header.
QTEST_MAIN(TestUserController)
#include "tst_usercontroller.moc"
