/*
 * Runs the client's controllers against a DevStore inside this process: sign-in by code, the
 * library and its details, the update feed, and the same requests while the store misbehaves. For
 * a fault, the data functions write table rows, fetchRow() puts a row together again, and apply()
 * hands it to the store. That happens after any sign-in and list the test needs, because the fault
 * may strike those requests too. The store serves all the tests, so init() clears its fault, the
 * settings and the saved token before each function and row.
 */
#include "account/UserController.h"
#include "library/BookController.h"
#include "updates/UpdateController.h"

#include <DemoLibrary.h>
#include <DevStore.h>
#include <testsupport/TempFiles.h>

#include "account/TokenStore.h"
#include "store/ServerSettings.h"

#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QSignalSpy>
#include <QtTest>

class TestStoreFlow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void signInReadLibraryAndSignOut();
    void updateCheckAgainstFeed();
    void tokenCheckFaults_data();
    void tokenCheckFaults();
    void libraryFaults_data();
    void libraryFaults();
    void feedFaults_data();
    void feedFaults();
    void restartKeepsTickets();
    void generatedBooksInTheirScript_data();
    void generatedBooksInTheirScript();

private:
    // Returns false at the first step that does not succeed, so callers wrap it in QVERIFY to stop
    // there.
    bool signIn(UserController& user);
    UpdateController::Options updateOptions() const;

    testsupport::TempFiles m_home;
    // Replaced during restartKeepsTickets(), so its address is asked for when needed and not kept
    // in the tests.
    DevStore* m_store = nullptr;
};

namespace {

// How the store misbehaves in a row of the tables below.
enum class Misbehaviour { None, Status, Drop, Stall, Body, ForgetTickets, Offline };

// A table column holds one value, so the enum travels as an int and the struct is split into three
// columns. Status 0 means that the row asks for no particular status.
struct FaultRow
{
    Misbehaviour kind = Misbehaviour::None;
    int status = 0;
    QByteArray body;
};

// Far shorter than the 8000 ms of a stalled answer, so the client gives up first, and well within
// the 20000 ms for which the tests wait for a signal.
const int kTimeoutMs = 1000;
const int kMalformed = Response::malformedAnswerCode;

// Starts from a fresh Fault each time, so nothing of an earlier one remains. Offline sets nothing
// in the store; the test itself has to point the client elsewhere.
void apply(DevStore& store, const FaultRow& row, const QString& pathPart)
{
    DevStore::Fault fault;
    fault.pathPart = pathPart;
    switch (row.kind) {
    case Misbehaviour::Status:
        fault.status = row.status;
        break;
    case Misbehaviour::Drop:
        fault.drop = true;
        break;
    case Misbehaviour::Stall:
        // Well past the client's transfer timeout.
        fault.delayMs = 8000;
        break;
    case Misbehaviour::Body:
        fault.hasBody = true;
        // The status goes along with the body, as the "204" row needs both: status 204 and an
        // empty body that still counts as given.
        fault.status = row.status;
        fault.body = row.body;
        break;
    case Misbehaviour::ForgetTickets:
        // Changes the store's own state instead of one answer: a ticket handed out before is
        // unknown from here on, whatever path is asked for.
        store.forgetTickets();
        break;
    case Misbehaviour::None:
    case Misbehaviour::Offline:
        break;
    }
    store.setFault(fault);
}

// What every request kind must survive; pathPart picks the requests that meet it.
void addBrokenRows(const QString& prefix, const QString& pathPart)
{
    // The values go in by position, so their order has to match addColumns(): kind, status, body,
    // code, pathPart.
    auto row = [&](const char* name, FaultRow fault, int code) {
        QTest::newRow(qPrintable(prefix + QLatin1String(name)))
            << int(fault.kind) << fault.status << fault.body << code << pathPart;
    };
    row("stall", {Misbehaviour::Stall, 0, {}}, ServerSettings::timeoutErrorCode);
    row("proxy page", {Misbehaviour::Body, 0, "<html><body>502 Bad Gateway</body></html>"}, kMalformed);
    row("empty 200", {Misbehaviour::Body, 0, ""}, kMalformed);
    row("204", {Misbehaviour::Body, 204, ""}, kMalformed);
    // Cut off inside the "data" object, so it is not valid JSON. The next row is valid JSON that
    // merely lacks "data"; both have to end in the same code.
    row("truncated", {Misbehaviour::Body, 0, R"({"msg":"success","data":{)"}, kMalformed);
    row("no data", {Misbehaviour::Body, 0, R"({"msg":"success"})"}, kMalformed);
    // The redirect is expected to surface as a failure with its own code, not to be followed.
    row("302", {Misbehaviour::Status, 302, {}}, 302);
    row("500", {Misbehaviour::Status, 500, {}}, 500);
}

// Called before a table adds columns of its own, so that these five come first in each row.
void addColumns()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("pathPart");
}

// QFETCH finds a column by the variable's name, so these names have to equal those in
// addColumns(). It reads the current row, which is why this works only while a test is running.
FaultRow fetchRow()
{
    QFETCH(int, kind);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    return FaultRow{static_cast<Misbehaviour>(kind), status, body};
}

} // namespace


void TestStoreFlow::initTestCase()
{
    qputenv("XDG_CONFIG_HOME", m_home.filePath(QStringLiteral("config")).toLocal8Bit());
    qputenv("XDG_DATA_HOME", m_home.filePath(QStringLiteral("data")).toLocal8Bit());
    QCoreApplication::setOrganizationName(QStringLiteral("LumeloTest"));
    QCoreApplication::setApplicationName(QStringLiteral("StoreFlowTest"));
    m_store = new DevStore(m_home.filePath(QStringLiteral("store")));
    m_store->setQuiet(true);
    // With a fixed code, signIn() can send "123456" without reading the message the store would
    // send.
    m_store->setFixedCode(QStringLiteral("123456"));
    QString error;
    QVERIFY2(m_store->start(0, &error), qPrintable(error));
    // Read after start(), once the port is settled. Controllers that are given no base URL, as in
    // signInReadLibraryAndSignOut(), depend on this variable.
    qputenv("LUMELO_API_URL", m_store->baseUrl().toLocal8Bit());
    // Stalls end quickly here; a healthy answer of the local store comes far sooner.
    qputenv("LUMELO_NETWORK_TIMEOUT_MS", QByteArray::number(kTimeoutMs));
}

void TestStoreFlow::init()
{
    m_store->clearFault();
    QSettings().clear();
    // A setting that has nothing to do with the session. The fault tests look for it afterwards,
    // to show that a lost sign-in does not wipe the rest.
    QSettings().setValue(QStringLiteral("language"), QStringLiteral("fa"));
    QSettings().sync();
    // The token has a file of its own, which clearing QSettings does not touch. Left behind, it
    // would make the next UserController start signed in.
    QFile::remove(TokenStore::filePath());
}

// Goes through login, verification and token check in that order, as each needs the result of the
// one before. The last step brings the user's name, which shows that the account's data has
// arrived.
bool TestStoreFlow::signIn(UserController& user)
{
    user.netController().setBaseUrl(m_store->baseUrl());
    // Each spy is made before its request, so a signal cannot slip by unseen.
    QSignalSpy loginSucceed(&user, &UserController::loginSucceed);
    user.login(DemoLibrary::defaultMobile(), UserController::LoginMethod::SMS);
    if (!loginSucceed.wait(20000))
        return false;
    QSignalSpy verifySucceed(&user, &UserController::verifySucceed);
    user.verify(DemoLibrary::defaultMobile(), QStringLiteral("123456"));
    if (!verifySucceed.wait(20000))
        return false;
    QSignalSpy checkSucceed(&user, &UserController::checkTokenSucceed);
    user.checkToken();
    return checkSucceed.wait(20000) && user.userData()->firstName() == QLatin1String("Sara");
}

UpdateController::Options TestStoreFlow::updateOptions() const
{
    UpdateController::Options options;
    options.toolPath = QStringLiteral(MAINTENANCE_TOOL);
    options.executableName = QStringLiteral("lumelo");
    options.scriptDirectory = m_home.filePath(QStringLiteral("updater"));
    // Taken from the running store at each call, because the address can change when the store is
    // restarted.
    options.feedBaseUrl = m_store->updateUrl();
    return options;
}

void TestStoreFlow::tokenCheckFaults_data()
{
    addColumns();
    // A sixth column after the five shared ones; the lambda below writes its value last for the
    // same reason.
    QTest::addColumn<bool>("signedOut");
    auto row = [](const char* name, FaultRow fault, int code, bool signedOut) {
        QTest::newRow(name) << int(fault.kind) << fault.status << fault.body << code << QStringLiteral("3/user")
                            << signedOut;
    };
    // Offline or a failing server: the session stays for Retry and the next start.
    row("offline", {Misbehaviour::Offline, 0, {}}, 1, false);
    row("500", {Misbehaviour::Status, 500, {}}, 500, false);
    // No HTTP status arrives when the connection is dropped, so the code expected is a plain 2,
    // just as it is 1 for offline.
    row("drop", {Misbehaviour::Drop, 0, {}}, 2, false);
    row("stall", {Misbehaviour::Stall, 0, {}}, ServerSettings::timeoutErrorCode, false);
    row("proxy page", {Misbehaviour::Body, 0, "<html>proxy</html>"}, kMalformed, false);
    row("204", {Misbehaviour::Body, 204, ""}, kMalformed, false);
    row("no data", {Misbehaviour::Body, 0, R"({"msg":"success"})"}, kMalformed, false);
    // The server rejects the ticket: only the sign-in goes.
    row("ticket forgotten", {Misbehaviour::ForgetTickets, 0, {}}, 401, true);
    // 401 and 403 are the two answers that end the session; a 500, a timeout or a malformed answer
    // leaves it in place.
    row("403", {Misbehaviour::Status, 403, {}}, 403, true);
}

void TestStoreFlow::tokenCheckFaults()
{
    const FaultRow fault = fetchRow();
    QFETCH(int, code);
    QFETCH(bool, signedOut);
    UserController user;
    // Signing in ends with a token check of its own, on the path these faults strike, so it has to
    // be finished before apply().
    QVERIFY(signIn(user));
    const QString token = user.userData()->token();
    QFETCH(QString, pathPart);
    apply(*m_store, fault, pathPart);
    // Being offline is played by the client's side: its base URL is turned to a port where the
    // store does not listen.
    if (fault.kind == Misbehaviour::Offline)
        user.netController().setBaseUrl(QStringLiteral("http://127.0.0.1:1/fa_IR/"));

    QSignalSpy failed(&user, &UserController::checkTokenFailed);
    QSignalSpy loggedOut(&user, &UserController::loggedOut);
    user.checkToken();
    QVERIFY(failed.wait(20000));
    QCOMPARE(failed.at(0).at(0).toInt(), code);
    // This run keeps what it showed; the next start finds the session unless it was rejected.
    QCOMPARE(user.userData()->token(), token);
    QCOMPARE(user.userData()->firstName(), QStringLiteral("Sara"));
    // Even a rejected ticket sends no loggedOut from a token check; the caller learns of it from
    // checkTokenFailed and its code. A library request that meets a 401 does send it, as
    // libraryFaults() shows.
    QCOMPARE(loggedOut.count(), 0);
    QCOMPARE(QFile::exists(TokenStore::filePath()), !signedOut);
    // The user name in the settings goes and stays together with the token file.
    QCOMPARE(QSettings().contains(QStringLiteral("username")), !signedOut);
    QCOMPARE(QSettings().value(QStringLiteral("language")).toString(), QStringLiteral("fa"));
    // A second controller knows only what was written to disk, so it stands for the next start of
    // the program.
    UserController nextStart;
    QCOMPARE(nextStart.isTokenExist(), !signedOut);
}

void TestStoreFlow::libraryFaults_data()
{
    addColumns();
    addBrokenRows(QStringLiteral("list, "), QStringLiteral("my_content"));
    // Expects 401 as the one row in this table that ends the session; the test branches on that
    // code.
    QTest::newRow("list, session expired") << int(Misbehaviour::ForgetTickets) << 0 << QByteArray() << 401
                                           << QStringLiteral("my_content");
    // Only the details: the path with its query tells them from the list.
    addBrokenRows(QStringLiteral("details, "), QStringLiteral("my_content?id="));
}

void TestStoreFlow::libraryFaults()
{
    const FaultRow fault = fetchRow();
    QFETCH(int, code);
    QFETCH(QString, pathPart);
    const bool details = pathPart.contains(QLatin1String("id="));
    UserController user;
    QVERIFY(signIn(user));
    BookController books;
    books.setUserController(&user);
    // This first list is fetched while the store is well, so that there are shelves which the
    // failure could damage.
    QSignalSpy listSucceed(&books, &BookController::getBookListSucceed);
    books.getBookList();
    QVERIFY(listSucceed.wait(20000));
    const QVector<BookData*> shelves = books.books();
    QVERIFY(!shelves.isEmpty());

    // Details kept from an earlier answer would stand in for the store's failure.
    books.keptLibrary().keepDetailsOnly({});
    apply(*m_store, fault, pathPart);
    QSignalSpy listFailed(&books, &BookController::getBookListFailed);
    QSignalSpy detailsFailed(&books, &BookController::getBookExtraDataFailed);
    QSignalSpy loggedOut(&user, &UserController::loggedOut);
    if (details)
        books.getBookExtraData(shelves.first());
    else
        books.getBookList();
    // Both spies exist before the request, and the reference picks the one that belongs to it, so
    // the checks below serve list and details alike.
    QSignalSpy& failed = details ? detailsFailed : listFailed;
    QVERIFY(failed.wait(20000));
    QCOMPARE(failed.at(0).at(0).toInt(), code);
    // Still the one success from before the fault: a failed request must not report success as
    // well.
    QCOMPARE(listSucceed.count(), 1);
    const bool expired = code == 401;
    // The shelves stay, unless the session ended: then they are no one's.
    QCOMPARE(books.books(), expired ? QVector<BookData*>() : shelves);
    QCOMPARE(books.bookModel()->rowCount(), expired ? 0 : shelves.size());
    // The book is looked at only while the shelves stand. A failed request for details must not
    // mark it as having them.
    if (!expired)
        QVERIFY(!shelves.first()->extraDataPresent());
    // An expired session leads back to the sign-in; the language stays.
    QCOMPARE(loggedOut.count(), expired ? 1 : 0);
    QCOMPARE(user.isTokenExist(), !expired);
    QCOMPARE(QFile::exists(TokenStore::filePath()), !expired);
    QCOMPARE(QSettings().value(QStringLiteral("language")).toString(), QStringLiteral("fa"));
    if (details) {
        // The fault is still set, but its path part "my_content?id=" does not occur in a list
        // request. The list therefore has to work while the details fail.
        books.getBookList();
        QVERIFY(listSucceed.wait(20000));
    }
}

void TestStoreFlow::feedFaults_data()
{
    addColumns();
    // The code column is filled for these rows but not read by feedFaults(): whatever goes wrong
    // with the feed, the controller reports FeedFailed.
    addBrokenRows(QString(), QStringLiteral("versions"));
    QTest::newRow("401") << int(Misbehaviour::Status) << 401 << QByteArray() << 401 << QStringLiteral("versions");
}

void TestStoreFlow::feedFaults()
{
    const FaultRow fault = fetchRow();
    QFETCH(QString, pathPart);
    apply(*m_store, fault, pathPart);
    // Set up before the check starts. QtTest fails a test whose announced message does not appear,
    // so this is limited to the row that causes the warning.
    if (fault.status == 401)
        QTest::ignoreMessage(QtWarningMsg, "authentication required [8617873RI]");
    UpdateController controller(updateOptions());
    QSignalSpy failed(&controller, &UpdateController::updateCheckFailed);
    QSignalSpy done(&controller, &UpdateController::updateCheckDone);
    controller.checkForUpdate();
    QVERIFY(failed.wait(20000));
    QCOMPARE(failed.at(0).at(0).toInt(), int(UpdateController::FeedFailed));
    QCOMPARE(done.count(), 0);
}

void TestStoreFlow::restartKeepsTickets()
{
    // Earlier tests leave tickets in the shared store. Without them the sign-in below creates
    // exactly one, the number expected after the restart.
    m_store->forgetTickets();
    UserController user;
    QVERIFY(signIn(user));
    // Copied out before the store is deleted; the new store has to open the same folder to find
    // the ticket.
    const QString dir = m_store->dataDir();
    delete m_store;
    m_store = new DevStore(dir);
    m_store->setQuiet(true);
    m_store->setFixedCode(QStringLiteral("123456"));
    QVERIFY(m_store->start());
    QCOMPARE(m_store->ticketCount(), 1);
    // The new store may listen at another address, so both the variable for later controllers and
    // the controller already signed in are told.
    qputenv("LUMELO_API_URL", m_store->baseUrl().toLocal8Bit());
    user.netController().setBaseUrl(m_store->baseUrl());
    QSignalSpy checkSucceed(&user, &UserController::checkTokenSucceed);
    // No new sign-in takes place: the token given by the old store has to be accepted by the new
    // one.
    user.checkToken();
    QVERIFY(checkSucceed.wait(20000));
#ifdef Q_OS_UNIX
    // Qt's permission flags are hexadecimal digits, so 0x0077 covers read, write and execute for
    // group (0x0070) and others (0x0007). Nothing may be left after the mask.
    for (const char* name : {"/tickets.json", "/last-code.txt"})
        QCOMPARE(QFileInfo(dir + name).permissions() & 0x0077, QFileDevice::Permissions());
#endif
}

void TestStoreFlow::signInReadLibraryAndSignOut()
{
    UserController user;
    QSignalSpy loginSucceed(&user, &UserController::loginSucceed);
    user.login(DemoLibrary::defaultMobile(), UserController::LoginMethod::SMS);
    QVERIFY(loginSucceed.wait(20000));
    // The length comes to the client with the answer to login(), so it is known before a code is
    // typed.
    QCOMPARE(user.verifyCodeLength(), int(DevStore::CodeLength));

    QSignalSpy verifySucceed(&user, &UserController::verifySucceed);
    user.verify(DemoLibrary::defaultMobile(), QStringLiteral("123456"));
    QVERIFY(verifySucceed.wait(20000));
    QVERIFY(user.isTokenExist());
    const QString token = user.userData()->token();

    QSignalSpy checkSucceed(&user, &UserController::checkTokenSucceed);
    user.checkToken();
    QVERIFY(checkSucceed.wait(20000));
    QCOMPARE(user.userData()->firstName(), QStringLiteral("Sara"));
    // Checking the token fills in the user's data but must not replace the token itself.
    QCOMPARE(user.userData()->token(), token);

    BookController books;
    books.setUserController(&user);
    QSignalSpy listSucceed(&books, &BookController::getBookListSucceed);
    books.getBookList();
    QVERIFY(listSucceed.wait(20000));
    QVERIFY(!books.books().isEmpty());
    for (const BookData* book : books.books())
        QVERIFY(book->name() != QLatin1String("Printed Only"));

    BookData* first = books.books().first();
    QSignalSpy detailsSucceed(&books, &BookController::getBookExtraDataSucceed);
    // The details are loaded into the same BookData object, so first can be read again once the
    // signal has come.
    books.getBookExtraData(first);
    QVERIFY(detailsSucceed.wait(20000));
    QVERIFY(first->extraDataPresent());
    QVERIFY(!first->extraData()->productList().isEmpty());
    QVERIFY(!first->extraData()->productList().first()->downloadLink().isEmpty());

    // Signed out, the shelves empty and the library is refused; the kept copy waits for the
    // user's return.
    const QString keptList = books.keptLibrary().folder() + QStringLiteral("/books.json");
    QVERIFY(QFile::exists(keptList));
    user.logOut();
    QVERIFY(!user.isTokenExist());
    QVERIFY(books.books().isEmpty());
    QVERIFY(QFile::exists(keptList));
    QSignalSpy listFailed(&books, &BookController::getBookListFailed);
    books.getBookList();
    QVERIFY(listFailed.wait(20000));
    // The request does go out and fails with 401, instead of quietly showing the kept copy.
    QCOMPARE(listFailed.at(0).at(0).toInt(), 401);
    QVERIFY(books.books().isEmpty());
}

void TestStoreFlow::updateCheckAgainstFeed()
{
    // Names a file that must not exist after the check: finding no update leaves nothing recorded
    // there.
    const QString record = m_home.filePath(QStringLiteral("calls.jsonl"));
    qputenv("LUMELO_MT_RECORD", record.toLocal8Bit());
    UpdateController controller(updateOptions());
    QSignalSpy done(&controller, &UpdateController::updateCheckDone);
    controller.checkForUpdate();
    QVERIFY(done.wait(20000));
    QVERIFY(!controller.updateIsAvailable());
    QVERIFY(!QFile::exists(record));
}

void TestStoreFlow::generatedBooksInTheirScript_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("latin");
    QTest::newRow("latin") << QStringLiteral("The Quiet Harbour") << true;
    QTest::newRow("persian") << QStringLiteral("سفر به کویر") << false;
}

// The demo books' pages show their titles: plain Latin text stays a small hand-made PDF, any
// other script is set in an embedded font instead of becoming question marks.
void TestStoreFlow::generatedBooksInTheirScript()
{
    QFETCH(QString, title);
    QFETCH(bool, latin);
    const QByteArray pdf = DemoLibrary::generatedPdf(title, 3);
    QVERIFY(pdf.startsWith("%PDF-"));
    QCOMPARE(pdf.contains("(" + title.toLatin1() + ")"), latin);
    QVERIFY(!pdf.contains("(???"));
    // FontFile2 is the PDF key for an embedded TrueType font, expected for the Persian title and
    // not for the Latin one.
    QCOMPARE(pdf.contains("/FontFile2"), !latin);
}

QTEST_MAIN(TestStoreFlow)
#include "tst_storeflow.moc"
