/*
 * Starts a DevStore on a temporary directory and checks its answers, mostly through NetController,
 * so that server and client are tested together. init() builds a new directory, server and client
 * for each run of a test. call() turns the client's callbacks into one blocking step with an
 * Outcome, and signIn() chains two such steps into the ticket that the other requests need. The
 * download and cover tests use a plain QNetworkAccessManager instead, because they look at raw
 * replies and file bytes.
 */
#include "DemoLibrary.h"
#include "DevStore.h"

#include "data/BookData.h"
#include "data/BookData_Product.h"
#include "data/BookExtraData.h"
#include "data/UserData.h"
#include "store/LoginSMSData.h"
#include "store/LoginVerifyData.h"
#include "store/NetController.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QtTest>

#include <testsupport/TempFiles.h>

// The local store server, started in-process, driven through the real client.
class TestDevStore : public QObject
{
    Q_OBJECT

private:
    // What one client call came to. If neither callback ran in time, done is false and code stays
    // 0, which matches none of the expected codes. A failure code is an HTTP status or, when no
    // HTTP answer came, a QNetworkReply error number.
    struct Outcome
    {
        bool done = false;
        int code = 0;
        Response resp;
    };
    using Call = std::function<bool(NetController&, QObject*, NetController::SuccessCallback, NetController::FailureCallback)>;
    Outcome call(const Call& issue);
    QString signIn(const QString& username, NetController::LoginMethod method);

    testsupport::TempFiles* m_files = nullptr;
    DevStore* m_store = nullptr;
    NetController* m_net = nullptr;

private slots:
    // Qt Test finds the tests through these slots. It runs init() and cleanup() around each test
    // function, and around each row where a function of the same name with _data supplies rows.
    void init();
    void cleanup();
    void signInListAndDetails();
    void signInRules_data();
    void signInRules();
    void ticketRequired();
    void faults_data();
    void faults();
    void downloadWithRange();
    void stopRightAfterStart();
    void pipelinedRequestsGetTheirOwnFiles();
};

// Starts the request through issue, then waits up to 15 seconds for one of the two callbacks to
// fill the outcome. The callbacks write to locals of this function by reference, so they are only
// valid while it is still waiting. The bool from issue is not looked at: a call that starts
// nothing and reports nothing shows up as done == false.
TestDevStore::Outcome TestDevStore::call(const Call& issue)
{
    Outcome outcome;
    QObject context;
    issue(*m_net, &context,
          [&](const Response& r) {
              outcome.done = true;
              // The success callback carries no code, so 200 is filled in here to let tests
              // compare one field for both results.
              outcome.code = 200;
              outcome.resp = r;
          },
          [&](int code, const Response& r) {
              outcome.done = true;
              outcome.code = code;
              outcome.resp = r;
          });
    QElapsedTimer timer;
    timer.start();
    // qWait() runs the event loop, through which the client's network replies arrive; a plain
    // sleep would hold them back until the timeout.
    while (!outcome.done && timer.elapsed() < 15000)
        QTest::qWait(10);
    return outcome;
}

// Does the whole two-step sign-in: login makes the server issue a code, which is read straight
// from the server object and sent back with loginVerify. Returns an empty string if either step
// fails, so a caller that needs a ticket should check for that.
QString TestDevStore::signIn(const QString& username, NetController::LoginMethod method)
{
    const Outcome login = call([&](NetController& n, QObject* c, auto s, auto f) { return n.login(c, username, method, s, f); });
    if (login.code != 200)
        return QString();
    const Outcome verify = call([&](NetController& n, QObject* c, auto s, auto f) {
        return n.loginVerify(c, "device-1", username, m_store->lastCode(), s, f);
    });
    return verify.code == 200 ? verify.resp.data.value<LoginVerifyData>().ticket : QString();
}

void TestDevStore::init()
{
    // The order matters: the server works in the directory, and the client needs baseUrl(), which
    // is read after start() has succeeded.
    m_files = new testsupport::TempFiles;
    m_store = new DevStore(m_files->path());
    m_store->setQuiet(true);
    QString error;
    QVERIFY2(m_store->start(0, &error), qPrintable(error));
    m_net = new NetController;
    m_net->setBaseUrl(m_store->baseUrl());
}

void TestDevStore::cleanup()
{
    // Reverse order of init(): the client goes before the server it talks to, and the server
    // before the directory it uses.
    delete m_net;
    delete m_store;
    delete m_files;
}

// Follows one user from login to book details. The ticket from loginVerify is passed to every
// later call, so an early failure ends the test at once through QCOMPARE or QVERIFY.
void TestDevStore::signInListAndDetails()
{
    const Outcome login = call([](NetController& n, QObject* c, auto s, auto f) {
        return n.login(c, DemoLibrary::defaultMobile(), NetController::LoginMethod::SMS, s, f);
    });
    QCOMPARE(login.code, 200);
    QCOMPARE(login.resp.data.value<LoginSMSData>().code_length, DevStore::CodeLength);
    const QString code = m_store->lastCode();
    QCOMPARE(code.size(), DevStore::CodeLength);
    // The server also writes the code to a file in its directory; both sources have to agree,
    // apart from white space around the text.
    QFile codeFile(m_files->filePath("last-code.txt"));
    QVERIFY(codeFile.open(QIODevice::ReadOnly));
    QCOMPARE(codeFile.readAll().trimmed(), code.toUtf8());

    const Outcome verify = call([&](NetController& n, QObject* c, auto s, auto f) {
        return n.loginVerify(c, "device-1", DemoLibrary::defaultMobile(), code, s, f);
    });
    QCOMPARE(verify.code, 200);
    const LoginVerifyData session = verify.resp.data.value<LoginVerifyData>();
    QVERIFY(!session.ticket.isEmpty());
    QCOMPARE(session.user_id, qint64(5001));

    const Outcome user = call([&](NetController& n, QObject* c, auto s, auto f) { return n.checkToken(c, session.ticket, s, f); });
    QCOMPARE(user.code, 200);
    // value<UserData*>() gives null when the variant holds something else, so the pointer is
    // checked before use.
    auto* userData = user.resp.data.value<UserData*>();
    QVERIFY(userData);
    QCOMPARE(userData->mobile(), DemoLibrary::defaultMobile());
    QVERIFY(userData->createDate().isValid());
    QVERIFY(userData->avatarUrl().toString().startsWith(m_store->filesUrl()));

    // Two pages of ten; the book that is only printed is filtered out by the server.
    QList<qint64> ids;
    // With 12 visible books, skips of 0, 10 and 20 should give 10, 2 and 0 entries. The last
    // request also shows that a page past the end is a normal 200 with paging data, not an error.
    for (int skip : {0, 10, 20}) {
        const Outcome page = call([&](NetController& n, QObject* c, auto s, auto f) {
            return n.getBookList(c, session.ticket, QString(), skip, 10, s, f);
        });
        QCOMPARE(page.code, 200);
        QVERIFY(!page.resp.paging.isEmpty());
        for (BookData* book : page.resp.data.value<QList<BookData*>>())
            ids << book->bookId();
    }
    QCOMPARE(ids.size(), 12);
    QVERIFY(!ids.contains(199));

    // The search word is in lower case and the title is not, so this match depends on the server
    // ignoring case.
    const Outcome search = call([&](NetController& n, QObject* c, auto s, auto f) {
        return n.getBookList(c, session.ticket, QStringLiteral("harbour"), 0, 10, s, f);
    });
    const QList<BookData*> found = search.resp.data.value<QList<BookData*>>();
    QCOMPARE(found.size(), 1);
    QCOMPARE(found.at(0)->name(), QStringLiteral("The Quiet Harbour"));
    QCOMPARE(found.at(0)->rate()->avg(), 4.5f);
    QVERIFY(found.at(0)->coverLink().startsWith(m_store->filesUrl()));

    const Outcome details = call([&](NetController& n, QObject* c, auto s, auto f) {
        return n.getBook(c, session.ticket, 102, s, f);
    });
    QCOMPARE(details.code, 200);
    auto* extra = details.resp.data.value<BookExtraData*>();
    QVERIFY(extra);
    QVERIFY(!extra->productList().isEmpty());
    BookData_Product* pdf = extra->productList().at(0);
    QCOMPARE(pdf->formatId(), 5);
    QVERIFY(pdf->downloadLink().endsWith(".pdf"));
    QVERIFY(pdf->fileSize() > 0);

    // An id that is not in the store comes back through the failure callback as 404.
    const Outcome missing = call([&](NetController& n, QObject* c, auto s, auto f) {
        return n.getBook(c, session.ticket, 424242, s, f);
    });
    QCOMPARE(missing.code, 404);
}

// Each row gives a user name, a login method and the expected login code. The last row uses a
// known address with the wrong method and expects the same 406 as an unknown user. Methods are
// stored as int and cast back in the test.
void TestDevStore::signInRules_data()
{
    QTest::addColumn<QString>("username");
    QTest::addColumn<int>("method");
    QTest::addColumn<int>("loginCode");
    QTest::newRow("e-mail") << DemoLibrary::defaultEmail() << int(NetController::LoginMethod::EMail) << 200;
    QTest::newRow("fallback") << DemoLibrary::defaultMobile() << int(NetController::LoginMethod::SMSFallback) << 200;
    QTest::newRow("unknown user") << "09129999999" << int(NetController::LoginMethod::SMS) << 406;
    QTest::newRow("e-mail by sms") << DemoLibrary::defaultEmail() << int(NetController::LoginMethod::SMS) << 406;
}

void TestDevStore::signInRules()
{
    QFETCH(QString, username);
    QFETCH(int, method);
    QFETCH(int, loginCode);
    // Set before login, so that the code issued is known and 000000 is certain to be wrong.
    m_store->setFixedCode("654321");
    const auto loginMethod = static_cast<NetController::LoginMethod>(method);
    const Outcome login = call([&](NetController& n, QObject* c, auto s, auto f) { return n.login(c, username, loginMethod, s, f); });
    QCOMPARE(login.code, loginCode);
    if (loginCode != 200)
        return;
    // The wrong attempt comes first on purpose: the right code must still work after it, so a
    // failed try does not use the code up.
    const Outcome wrong = call([&](NetController& n, QObject* c, auto s, auto f) {
        return n.loginVerify(c, "d", username, "000000", s, f);
    });
    QCOMPARE(wrong.code, 400);
    const Outcome right = call([&](NetController& n, QObject* c, auto s, auto f) {
        return n.loginVerify(c, "d", username, "654321", s, f);
    });
    QCOMPARE(right.code, 200);
    // A code works once.
    const Outcome again = call([&](NetController& n, QObject* c, auto s, auto f) {
        return n.loginVerify(c, "d", username, "654321", s, f);
    });
    QCOMPARE(again.code, 400);
}

// An empty and an invented ticket must both get 401, from the user request as well as the book
// list. The second half takes a ticket that works and makes it invalid in two ways.
void TestDevStore::ticketRequired()
{
    for (const QString& ticket : {QString(), QStringLiteral("forged")}) {
        const Outcome user = call([&](NetController& n, QObject* c, auto s, auto f) { return n.checkToken(c, ticket, s, f); });
        QCOMPARE(user.code, 401);
        const Outcome list = call([&](NetController& n, QObject* c, auto s, auto f) {
            return n.getBookList(c, ticket, QString(), 0, 10, s, f);
        });
        QCOMPARE(list.code, 401);
    }
    // Sessions end when the server forgets or expires them.
    auto userCode = [this](const QString& ticket) {
        return call([&](NetController& n, QObject* c, auto s, auto f) { return n.checkToken(c, ticket, s, f); }).code;
    };
    QString ticket = signIn(DemoLibrary::defaultMobile(), NetController::LoginMethod::SMS);
    QCOMPARE(userCode(ticket), 200);
    // The client is not told, so it goes on sending the old ticket and the server has to refuse
    // it.
    m_store->forgetTickets();
    QCOMPARE(m_store->ticketCount(), 0);
    QCOMPARE(userCode(ticket), 401);
    ticket = signIn(DemoLibrary::defaultMobile(), NetController::LoginMethod::SMS);
    m_store->setTicketLifetimeMs(1);
    // The macro evaluates its expression again until it matches, so each try sends a new request
    // while the ticket grows older than 1 ms.
    QTRY_COMPARE_WITH_TIMEOUT(userCode(ticket), 401, 10000);
    // A lifetime of 0 turns expiry off. The ticket that just got 401 works again, which shows that
    // age is judged at each request and an expired ticket is not deleted.
    m_store->setTicketLifetimeMs(0);
    QCOMPARE(userCode(ticket), 200);
}

// The first two rows expect the HTTP status itself. With a dropped connection there is no status,
// so the expected code is Qt's own error number, RemoteHostClosedError, which is 2.
void TestDevStore::faults_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("drop");
    QTest::addColumn<int>("code");
    QTest::newRow("403") << 403 << false << 403;
    QTest::newRow("500") << 500 << false << 500;
    QTest::newRow("dropped") << 0 << true << int(QNetworkReply::RemoteHostClosedError);
}

void TestDevStore::faults()
{
    QFETCH(int, status);
    QFETCH(bool, drop);
    QFETCH(int, code);
    // Signing in happens before the fault is set, so the ticket is obtained from a server that
    // behaves normally.
    const QString ticket = signIn(DemoLibrary::defaultMobile(), NetController::LoginMethod::SMS);
    QVERIFY(!ticket.isEmpty());
    DevStore::Fault fault;
    fault.status = status;
    fault.drop = drop;
    fault.pathPart = "my_content";
    m_store->setFault(fault);
    const Outcome list = call([&](NetController& n, QObject* c, auto s, auto f) {
        return n.getBookList(c, ticket, QString(), 0, 10, s, f);
    });
    // Tells a failure that was reported from one that merely ran into the timeout of call().
    QVERIFY(list.done);
    QCOMPARE(list.code, code);
    // Other paths are unaffected.
    const Outcome user = call([&](NetController& n, QObject* c, auto s, auto f) { return n.checkToken(c, ticket, s, f); });
    QCOMPARE(user.code, 200);
}

void TestDevStore::downloadWithRange()
{
    QNetworkAccessManager manager;
    QNetworkRequest request(QUrl(m_store->filesUrl() + "books/101.pdf"));
    // Both ends of a byte range are included, so 0-7 asks for 8 bytes, exactly the length of
    // %PDF-1.4. A server that ignored the header would answer 200 with the whole file instead of
    // 206.
    request.setRawHeader("Range", "bytes=0-7");
    QScopedPointer<QNetworkReply> reply(manager.get(request));
    QSignalSpy finished(reply.data(), &QNetworkReply::finished);
    QVERIFY(finished.wait(10000));
    QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 206);
    QCOMPARE(reply->readAll(), QByteArray("%PDF-1.4"));
    QVERIFY(reply->rawHeader("Content-Range").startsWith("bytes 0-7/"));
}

// A stop that came before the server's loop ran used to leave its thread listening for ever.
void TestDevStore::stopRightAfterStart()
{
    // Whether stop() overtakes the server's loop depends on timing, so the start and stop pair is
    // repeated 30 times with no wait between. These servers run beside m_store on the same
    // directory.
    for (int i = 0; i < 30; ++i) {
        DevStore store(m_files->path());
        store.setQuiet(true);
        QString error;
        QVERIFY2(store.start(0, &error), qPrintable(error));
        QVERIFY(store.isRunning());
        store.stop();
        QVERIFY(!store.isRunning());
    }
}

// Qt Quick's image loader pipelines its requests; each cover must still come back as itself.
void TestDevStore::pipelinedRequestsGetTheirOwnFiles()
{
    QNetworkAccessManager manager;
    QList<QNetworkReply*> replies;
    const QStringList ids{"101", "102", "103", "104", "105", "106", "107", "108", "109", "110", "111", "112"};
    // All 36 requests, 12 covers in 3 rounds, are issued before any reply is read, so that many
    // are under way at once. Qt pipelines only requests that carry the attribute below.
    for (int round = 0; round < 3; ++round) {
        for (const QString& id : ids) {
            QNetworkRequest request(QUrl(m_store->filesUrl() + "covers/" + id + ".png"));
            request.setAttribute(QNetworkRequest::HttpPipeliningAllowedAttribute, true);
            replies << manager.get(request);
        }
    }
    for (int i = 0; i < replies.size(); ++i) {
        QNetworkReply* reply = replies.at(i);
        // Waiting for one reply also lets the others progress. A reply that has already finished
        // will not emit the signal again, so waiting for it would run into the timeout.
        if (!reply->isFinished())
            QVERIFY(QSignalSpy(reply, &QNetworkReply::finished).wait(10000));
        // Replies keep the order of the requests, so the remainder finds the cover: reply 13 gives
        // 13 % 12 = 1, which is 102. The bytes are compared with the file on disk.
        QFile file(m_files->path() + "/files/covers/" + ids.at(i % ids.size()) + ".png");
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(reply->readAll(), file.readAll());
    }
    qDeleteAll(replies);
}

// Without a GUI application the covers carry no text, which the tests do not need.
QTEST_GUILESS_MAIN(TestDevStore)
#include "tst_devstore.moc"
