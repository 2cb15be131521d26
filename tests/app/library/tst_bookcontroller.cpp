/*
 * Runs BookController against a local HTTP server and checks what it shows, signals, requests and
 * keeps on disk. A test sets the g_ variables, calls the controller and waits on a signal spy,
 * while answer() builds a list page or a book's details from those variables. The test then
 * compares books, models and recorded requests. One UserController serves the whole run, so init()
 * puts the variables, the user id and the request log back before each test. Files kept on disk
 * stay from test to test; where an empty folder matters, the test removes it first.
 */
#include "account/UserController.h"
#include "filereader/KeptBooks.h"
#include "filereader/KeptIndex.h"
#include "library/BookController.h"
#include "library/KeptLibrary.h"

#include <httpserver/HttpTestServer.h>
#include <testsupport/TempFiles.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QSettings>
#include <QSignalSpy>
#include <QtTest>

#include <atomic>

using testsupport::HttpTestServer;

namespace {

// Lists and details are both asked for at this path, as LUMELO_API_URL ends in /fa_IR/; answer()
// tells the two apart by the "id" query item.
const QString kContent = QStringLiteral("/fa_IR/1/my_content");

// The store stub's library; read on the server's threads.
std::atomic<int> g_total{13};
// A delay opens a window in which a test can act while its request is still pending.
std::atomic<int> g_listDelayMs{0};
std::atomic<int> g_detailsDelayMs{0};
// With a status other than 200, answer() sends a "msg" object in place of "data"; the tests expect
// that status as the first argument of the failed signals.
std::atomic<int> g_detailsStatus{200};
std::atomic<int> g_listStatus{200};
// Changes every book of the list, as a store that renamed them would.
std::atomic<int> g_revision{0};

// Index 3 is the one title without "Book" in it, so a search for "Book 1" matches 1, 10, 11 and 12
// of the 13 books.
QString bookName(int i)
{
    // One Persian title, for the folded search.
    return i == 3 ? QStringLiteral("کویر ۱۳۴۸") : QStringLiteral("Book %1").arg(i);
}

// The id is 1000 plus the index, which lets tests go from one to the other: index 12 is id 1012.
// Raising g_revision changes visit_count while ids and names stay, enough for a new answer to
// differ from the old one.
QJsonObject bookJson(int i)
{
    // Only index 4 has a person, and its title does not hold that name, so a hit on the name must
    // come from the people.
    QJsonArray people;
    if (i == 4)
        people.append(QJsonObject{{"id", 7}, {"name", QStringLiteral("علی شریعتی")}, {"role", 1}});
    // The rate's numbers go out as strings, so the tests also cover their conversion: "4.5" has to
    // come back as 4.5f, a value a float holds exactly.
    return QJsonObject{{"id", 1000 + i},
                       {"name", bookName(i)},
                       {"people", people},
                       {"visit_count", int(g_revision)},
                       {"cover_link", QStringLiteral("http://127.0.0.1/cover%1.jpg").arg(i)},
                       {"rate", QJsonObject{{"avg", "4.5"}, {"count", "3"}, {"max", "5"}}}};
}

// A request with a non-empty "id" gets details, the same for any book; all others get a page cut
// from the g_total books by search, skip and top.
HttpTestServer::Reply answer(const HttpTestServer::Request& r)
{
    if (!r.queryItem(QStringLiteral("id")).isEmpty()) {
        const QJsonObject product{{"format_id", 5}, {"product_id", 9}, {"download_link", "http://127.0.0.1/b.pdf"}};
        const QJsonObject data{{"rate", "3"}, {"products", QJsonArray{product}}};
        // Read once into a local, so that the body and the status code agree even if the test
        // changes the variable meanwhile.
        const int status = g_detailsStatus;
        auto reply = HttpTestServer::Reply::json(
            QJsonDocument(status == 200 ? QJsonObject{{"data", data}} : QJsonObject{{"msg", "error"}})
                .toJson(QJsonDocument::Compact),
            status);
        reply.delayMs = g_detailsDelayMs;
        return reply;
    }
    // An absent or non-numeric item converts to 0, so a request without "top" would get an empty
    // page.
    const int skip = r.queryItem(QStringLiteral("skip")).toInt();
    const int top = r.queryItem(QStringLiteral("top")).toInt();
    const QString search = r.queryItem(QStringLiteral("search"));
    QJsonArray page;
    int matched = 0;
    for (int i = 0; i < g_total && page.size() < top; ++i) {
        // An empty search is contained in every name, so a plain list request matches all books.
        if (!bookName(i).contains(search))
            continue;
        // Skip counts matches, not indexes. With 13 books, skip=10 and top=10, matches 0 to 9 are
        // passed over and indexes 10, 11 and 12 are sent; with skip=13 the page is empty.
        if (matched++ >= skip)
            page.append(bookJson(i));
    }
    const int status = g_listStatus;
    auto reply = HttpTestServer::Reply::json(
        QJsonDocument(status == 200 ? QJsonObject{{"data", page}} : QJsonObject{{"msg", "down"}})
            .toJson(QJsonDocument::Compact),
        status);
    reply.delayMs = g_listDelayMs;
    return reply;
}

} // namespace

// Each slot makes its own BookController, so books and models never carry over between tests; the
// server, the temporary folder and the user do.
class TestBookController : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void twoListRequestsOneSuccess();
    void fetchMorePages();
    void fetchMoreIgnoredWhilePending();
    void searchBook();
    void localSearchFolds_data();
    void localSearchFolds();
    void detailsCachedOnBook();
    void detailsFailure();
    void cancelAlwaysReportsZero();
    void detailsForDeletedBook();
    void withoutUserController();
    void keptListShownBeforeTheStore();
    void failedRefreshKeepsTheShelves();
    void anotherUserSeesNone();
    void damagedKeptFiles_data();
    void damagedKeptFiles();
    void keptDetailsWithoutTheStore();
    void removeKeptCopies();
    void keptCopiesReadOnce();

private:
    // Asks for the list and waits up to 20 seconds for success; false means that no success signal
    // came in that time.
    bool loadFirstPage(BookController& controller);

    HttpTestServer m_server;
    testsupport::TempFiles m_home;
    // Created in initTestCase() as a child of this object. Tests change its user id, which decides
    // whose kept folder is used.
    UserController* m_user = nullptr;
};

void TestBookController::initTestCase()
{
    // Both folders are moved into the temporary one before any controller exists, so that settings
    // and kept copies stay apart from those of the person running the tests.
    qputenv("XDG_CONFIG_HOME", m_home.filePath(QStringLiteral("config")).toLocal8Bit());
    qputenv("XDG_DATA_HOME", m_home.filePath(QStringLiteral("data")).toLocal8Bit());
    QCoreApplication::setOrganizationName(QStringLiteral("LumeloTest"));
    QCoreApplication::setApplicationName(QStringLiteral("BookControllerTest"));
    // The server has to run before its address can be put into LUMELO_API_URL on the next line.
    QVERIFY(m_server.start());
    qputenv("LUMELO_API_URL", m_server.url(QStringLiteral("/fa_IR/")).toString().toLocal8Bit());
    m_server.route("GET", kContent, answer);
    m_user = new UserController(this);
    m_user->userData()->setToken(QStringLiteral("TICKET-9"));
}

void TestBookController::init()
{
    g_total = 13;
    g_listDelayMs = 0;
    g_detailsDelayMs = 0;
    g_detailsStatus = 200;
    g_listStatus = 200;
    g_revision = 0;
    // Tests that look at kept copies set an id of their own after this.
    m_user->userData()->setUserId(0);
    // Tests compare absolute request counts, such as 1 or 0, which holds only if the log starts
    // empty.
    m_server.clearRequests();
}

bool TestBookController::loadFirstPage(BookController& controller)
{
    // The spy exists before the request is made, so the signal cannot slip by between the call and
    // the wait.
    QSignalSpy succeed(&controller, &BookController::getBookListSucceed);
    controller.getBookList();
    return succeed.wait(20000);
}

void TestBookController::twoListRequestsOneSuccess()
{
    // Holds back the first answer, so the second getBookList() surely comes while the first
    // request is pending.
    g_listDelayMs = 300;
    BookController controller;
    controller.setUserController(m_user);
    QSignalSpy getting(&controller, &BookController::gettingBookList);
    QSignalSpy succeed(&controller, &BookController::getBookListSucceed);
    QSignalSpy failed(&controller, &BookController::getBookListFailed);
    QSignalSpy listChanged(&controller, &BookController::bookListChanged);
    controller.getBookList();
    controller.getBookList();
    // Both calls announce themselves at once, before the event loop runs, though a single success
    // follows.
    QCOMPARE(getting.count(), 2);
    QVERIFY(succeed.wait(20000));
    // Longer than the 300 ms delay, so a second answer would have time to show up in the counts
    // below.
    QTest::qWait(500);
    QCOMPARE(succeed.count(), 1);
    QCOMPARE(failed.count(), 0);
    QCOMPARE(listChanged.count(), 1);
    QCOMPARE(controller.books().size(), 10);
    QCOMPARE(controller.bookModel()->rowCount(), 10);
    // The controller is the parent of its books, so they are deleted with it at the latest.
    QCOMPARE(controller.books().at(0)->parent(), &controller);
    QCOMPARE(controller.books().at(0)->rate()->avg(), 4.5f);

    const auto sent = m_server.requests(kContent).last();
    QCOMPARE(sent.header("ticket"), QByteArray("TICKET-9"));
    // %7C is the encoded "|", so the filter reads product_format||not_in||8. The whole query is
    // compared, which pins the order of its items, the empty search and the page size of 10.
    QCOMPARE(sent.query, QByteArray("filter=product_format%7C%7Cnot_in%7C%7C8&kind=cloud&search=&skip=0&top=10&viewer_id=2"));
}

void TestBookController::fetchMorePages()
{
    BookController controller;
    controller.setUserController(m_user);
    QVERIFY(loadFirstPage(controller));
    BookModel* model = controller.bookModel();
    QVERIFY(model->canFetchMore());

    QSignalSpy finished(model, &BookModel::fetchingFinished);
    QSignalSpy inserted(model, &QAbstractItemModel::rowsInserted);
    QSignalSpy listChanged(&controller, &BookController::bookListChanged);
    QSignalSpy getting(&controller, &BookController::gettingBookList);
    model->fetchMore();
    QVERIFY(finished.wait(20000));
    // The number of rows already present is sent as skip: 10 here, and 13 for the request after
    // it.
    QCOMPARE(m_server.requests(kContent).last().queryItem(QStringLiteral("skip")), QStringLiteral("10"));
    QCOMPARE(m_server.requests(kContent).last().queryItem(QStringLiteral("top")), QStringLiteral("10"));
    QCOMPARE(model->rowCount(), 13);
    QCOMPARE(inserted.count(), 1);
    // Three books came where ten were asked for, and the model still expects more; a short page
    // does not end the fetching, only one that adds nothing.
    QVERIFY(model->canFetchMore());
    QCOMPARE(controller.getBookDataById(1012), controller.books().at(12));
    // An id that is not in the list gives a null pointer, so callers have to check.
    QCOMPARE(controller.getBookDataById(4242), nullptr);

    // The next page is empty: the model stops asking.
    model->fetchMore();
    QVERIFY(finished.wait(20000));
    QCOMPARE(m_server.requests(kContent).last().queryItem(QStringLiteral("skip")), QStringLiteral("13"));
    QCOMPARE(model->rowCount(), 13);
    QVERIFY(!model->canFetchMore());
    // Paging is reported by the model's own fetchingFinished; the controller's list signals belong
    // to a refresh, and both spies stay at zero over the two fetches.
    QCOMPARE(listChanged.count(), 0);
    QCOMPARE(getting.count(), 0);
}

void TestBookController::fetchMoreIgnoredWhilePending()
{
    g_listDelayMs = 300;
    BookController controller;
    controller.setUserController(m_user);
    QSignalSpy succeed(&controller, &BookController::getBookListSucceed);
    controller.getBookList();
    // The model is still empty and the list request pending, so this must send nothing; a second
    // request would show in the count of 1 below.
    controller.bookModel()->fetchMore();
    QVERIFY(succeed.wait(20000));
    QTest::qWait(500);
    QCOMPARE(m_server.requestCount(kContent), 1);
    QCOMPARE(controller.bookModel()->rowCount(), 10);
}

void TestBookController::searchBook()
{
    BookController controller;
    controller.setUserController(m_user);
    QVERIFY(loadFirstPage(controller));
    QSignalSpy getting(&controller, &BookController::gettingBookList);
    QSignalSpy succeed(&controller, &BookController::getBookListSucceed);
    QSignalSpy reset(controller.bookModel(), &QAbstractItemModel::modelReset);

    // The search text is empty already, so nothing changes and no request goes out.
    controller.searchBook(QString());
    QCOMPARE(getting.count(), 0);

    controller.searchBook(QStringLiteral("Book 1"));
    QCOMPARE(getting.count(), 1);
    // The text is escaped before it is wrapped in ".*", so the filter finds it anywhere in a name
    // and takes no character as a pattern.
    QCOMPARE(controller.bookFilteredModel()->filterRegularExpression().pattern(),
             QStringLiteral(".*%1.*").arg(QRegularExpression::escape(QStringLiteral("Book 1"))));
    // At once, from the books at hand.
    QCOMPARE(controller.bookModel()->rowCount(), 1);
    QVERIFY(succeed.wait(20000));
    const auto sent = m_server.requests(kContent).last();
    QCOMPARE(sent.queryItem(QStringLiteral("search")), QStringLiteral("Book 1"));
    QCOMPARE(sent.queryItem(QStringLiteral("skip")), QStringLiteral("0"));
    // The store adds "Book 10" to "Book 12" after the local hit, without a reset; the
    // library stays what it was.
    QCOMPARE(reset.count(), 1);
    // One local hit plus the three that only the store knew. The single reset came from the local
    // search; the answer was appended, so the row already shown stayed.
    QCOMPARE(controller.bookModel()->rowCount(), 4);
    QCOMPARE(controller.books().size(), 10);
    // Book 1011 is not among the ten in books(), so the lookup has to cover search results too.
    QVERIFY(controller.getBookDataById(1011));
    QCOMPARE(controller.bookFilteredModel()->rowCount(), 4);

    const int requests = m_server.requestCount(kContent);
    // Repeating the current text is ignored: neither a signal nor a request follows, even after
    // 200 ms.
    controller.searchBook(QStringLiteral("Book 1"));
    QTest::qWait(200);
    QCOMPARE(m_server.requestCount(kContent), requests);
    QCOMPARE(getting.count(), 1);

    // Characters that mean something in a pattern are taken as typed.
    controller.searchBook(QStringLiteral("C++ (2"));
    const QRegularExpression filter = controller.bookFilteredModel()->filterRegularExpression();
    QVERIFY(filter.isValid());
    // The pair shows that "+" is literal: as a quantifier it would not have matched "C++" but
    // could have matched "CC".
    QVERIFY(filter.match(QStringLiteral("Learning C++ (2nd edition)")).hasMatch());
    QVERIFY(!filter.match(QStringLiteral("Learning CC (2nd edition)")).hasMatch());
    QVERIFY(succeed.wait(20000));
    // No local book and no name in the store holds this text, so the rows stay at zero even after
    // the answer.
    QCOMPARE(controller.bookModel()->rowCount(), 0);
    // The results of the search before are dropped with it, and 1011 was known only from them.
    QCOMPARE(controller.getBookDataById(1011), nullptr);

    // The whole library again.
    controller.searchBook(QString());
    // Checked without a wait: the ten books come back from memory, not from a new answer.
    QCOMPARE(controller.bookModel()->rowCount(), 10);
}

// Typed as a reader types, found as the book's page search finds: Arabic letter forms,
// digits, non-joiners, presentation forms, and the people of the book.
void TestBookController::localSearchFolds_data()
{
    QTest::addColumn<QString>("typed");
    // The id of the one book expected, or 0 for no hit. Title rows aim at 1003 (index 3), person
    // rows at 1004 (index 4).
    QTest::addColumn<qint64>("found");
    QTest::newRow("persian") << QStringLiteral("کویر") << qint64(1003);
    QTest::newRow("arabic kaf and yeh") << QStringLiteral("كوير") << qint64(1003);
    QTest::newRow("alef maksura") << QStringLiteral("كوىر") << qint64(1003);
    QTest::newRow("latin digits") << QStringLiteral("کویر 1348") << qint64(1003);
    QTest::newRow("arabic-indic digits") << QStringLiteral("١٣٤٨") << qint64(1003);
    QTest::newRow("presentation forms") << QStringLiteral("\uFEDB\uFEEE\uFEF4\uFEAE") << qint64(1003);
    QTest::newRow("person") << QStringLiteral("شريعتي") << qint64(1004);
    QTest::newRow("person with a non-joiner") << QStringLiteral("علی\u200Cشریعتی") << qint64(1004);
    QTest::newRow("nothing") << QStringLiteral("بیابان") << qint64(0);
}

void TestBookController::localSearchFolds()
{
    QFETCH(QString, typed);
    QFETCH(qint64, found);
    BookController controller;
    controller.setUserController(m_user);
    QVERIFY(loadFirstPage(controller));
    // The store is away: only the local search answers.
    g_listStatus = 503;
    // The first page was loaded while the status was still 200; from here the store can add
    // nothing, so the rows checked next come from the folded local search.
    controller.searchBook(typed);
    BookModel* model = controller.bookModel();
    QCOMPARE(model->rowCount(), found ? 1 : 0);
    if (found)
        QCOMPARE(model->data(model->index(0), BookModel::BookIdRole).toLongLong(), found);
    // Made after searchBook() but before the event loop runs again, so the failure, which arrives
    // through that loop, is still caught.
    QSignalSpy failed(&controller, &BookController::getBookListFailed);
    QVERIFY(failed.wait(20000));
    // Counted again after the failure: an error from the store must not clear the local hits.
    QCOMPARE(model->rowCount(), found ? 1 : 0);
}

void TestBookController::detailsCachedOnBook()
{
    BookController controller;
    controller.setUserController(m_user);
    QVERIFY(loadFirstPage(controller));
    BookData* book = controller.books().at(3);

    QSignalSpy getting(&controller, &BookController::gettingBookExtraData);
    QSignalSpy succeed(&controller, &BookController::getBookExtraDataSucceed);
    controller.getBookExtraData(book);
    QVERIFY(succeed.wait(20000));
    QCOMPARE(getting.count(), 1);
    QVERIFY(book->extraDataPresent());
    // The details belong to their book and are deleted with it, so a pointer to them must not
    // outlive the book.
    QCOMPARE(book->extraData()->parent(), book);
    QCOMPARE(book->extraData()->productList().size(), 1);
    QCOMPARE(book->extraData()->productList().at(0)->formatId(), 5);
    const auto sent = m_server.requests(kContent).last();
    QCOMPARE(sent.queryItem(QStringLiteral("id")), QStringLiteral("1003"));
    QCOMPARE(sent.header("ticket"), QByteArray("TICKET-9"));

    const int requests = m_server.requestCount(kContent);
    // The second call is answered from the book itself: success is emitted before the call
    // returns, without gettingBookExtraData and without a request.
    controller.getBookExtraData(book);
    QCOMPARE(succeed.count(), 2);
    QCOMPARE(getting.count(), 1);
    QTest::qWait(200);
    QCOMPARE(m_server.requestCount(kContent), requests);
}

void TestBookController::detailsFailure()
{
    g_detailsStatus = 500;
    BookController controller;
    controller.setUserController(m_user);
    QVERIFY(loadFirstPage(controller));
    QSignalSpy failed(&controller, &BookController::getBookExtraDataFailed);
    controller.getBookExtraData(controller.books().at(0));
    QVERIFY(failed.wait(20000));
    // The HTTP status is handed on as it came. Callers can rely on it being different from 0,
    // which stands for a cancel.
    QCOMPARE(failed.at(0).at(0).toInt(), 500);
    QVERIFY(!controller.books().at(0)->extraDataPresent());
}

void TestBookController::cancelAlwaysReportsZero()
{
    BookController controller;
    controller.setUserController(m_user);
    QSignalSpy listFailed(&controller, &BookController::getBookListFailed);
    QSignalSpy detailsFailed(&controller, &BookController::getBookExtraDataFailed);
    // Nothing is pending here, yet both cancels report a failure with code 0, so a caller waiting
    // on the signal is released either way.
    controller.cancelGetBookList();
    controller.cancelGetBookExtraData();
    QCOMPARE(listFailed.count(), 1);
    QCOMPARE(listFailed.at(0).at(0).toInt(), 0);
    QCOMPARE(detailsFailed.count(), 1);
    QCOMPARE(detailsFailed.at(0).at(0).toInt(), 0);

    // A cancelled request stays silent.
    g_listDelayMs = 300;
    QSignalSpy succeed(&controller, &BookController::getBookListSucceed);
    controller.getBookList();
    controller.cancelGetBookList();
    // The answer was held for 300 ms; by now it would have arrived. The second listFailed is the
    // cancel's own, not one from the reply.
    QTest::qWait(700);
    QCOMPARE(succeed.count(), 0);
    QCOMPARE(listFailed.count(), 2);
    QCOMPARE(controller.books().size(), 0);
}

void TestBookController::detailsForDeletedBook()
{
    BookController controller;
    controller.setUserController(m_user);
    QVERIFY(loadFirstPage(controller));
    // A QPointer turns null when the book is deleted, which a plain pointer could not show.
    QPointer<BookData> old = controller.books().at(0);

    // Details take 600 ms while the list is answered without delay, so the refresh is over before
    // the details arrive.
    g_detailsDelayMs = 600;
    QSignalSpy detailsSucceed(&controller, &BookController::getBookExtraDataSucceed);
    QSignalSpy detailsFailed(&controller, &BookController::getBookExtraDataFailed);
    controller.getBookExtraData(old);
    // The list is refreshed while the details are on their way; the old books go.
    g_revision = 1;
    // The raised revision makes the list differ, so the books are replaced; an equal list would
    // have kept the old objects.
    QVERIFY(loadFirstPage(controller));
    // Polled, because the old books may be deleted a little after the list's success signal.
    QTRY_VERIFY_WITH_TIMEOUT(old.isNull(), 5000);
    QTRY_COMPARE_WITH_TIMEOUT(detailsFailed.count(), 1, 20000);
    // Not 0, the code of a cancel: the opening dialog must learn that it failed.
    QCOMPARE(detailsFailed.at(0).at(0).toInt(), int(BookController::BookGoneCode));
    QCOMPARE(detailsSucceed.count(), 0);
    // The new books include one with the same id, but it must not receive details that were asked
    // for the deleted object.
    for (BookData* book : controller.books())
        QVERIFY(!book->extraDataPresent());
}

void TestBookController::withoutUserController()
{
    BookController controller;
    QSignalSpy getting(&controller, &BookController::gettingBookList);
    QSignalSpy gettingDetails(&controller, &BookController::gettingBookExtraData);
    // Without a user these calls return silently: no "getting" signal and, after the 100 ms below,
    // no request.
    controller.getBookList();
    controller.bookModel()->fetchMore();
    BookData orphan;
    controller.getBookExtraData(&orphan);
    // Searching still works in part: the text and the filter are set, only the store is not asked.
    controller.searchBook(QStringLiteral("x"));
    QCOMPARE(getting.count(), 0);
    QCOMPARE(gettingDetails.count(), 0);
    QCOMPARE(controller.searchText(), QStringLiteral("x"));
    QCOMPARE(controller.bookFilteredModel()->filterRegularExpression().pattern(), QStringLiteral(".*x.*"));
    QTest::qWait(100);
    QCOMPARE(m_server.requestCount(kContent), 0);

    QSignalSpy changed(&controller, &BookController::userControllerChanged);
    controller.setUserController(m_user);
    // Setting the same user again is not a change, so userControllerChanged is emitted once.
    controller.setUserController(m_user);
    QCOMPARE(changed.count(), 1);
}


// A user's library as the store sent it last, loaded by a first controller (a run before).
static QString keptFolder(qint64 user)
{
    return KeptLibrary(user).folder();
}

void TestBookController::keptListShownBeforeTheStore()
{
    m_user->userData()->setUserId(42);
    // Removes what a test before may have left, so the file checked below was written by this
    // controller.
    QDir(keptFolder(42)).removeRecursively();
    {
        // The scope ends the first controller, so the second one has nothing in memory and must
        // read the file.
        BookController first;
        first.setUserController(m_user);
        QVERIFY(loadFirstPage(first));
        QVERIFY(!first.showingKeptList());
    }
    const QString list = keptFolder(42) + QStringLiteral("/books.json");
    QVERIFY(QFile::exists(list));
    // User, group and others' bits: 0600 and 0700.
    QCOMPARE(int(QFile::permissions(list) & 0x0777), 0x0600);
    QCOMPARE(int(QFile::permissions(keptFolder(42)) & 0x0777), 0x0700);

    g_listDelayMs = 400;
    BookController controller;
    controller.setUserController(m_user);
    QSignalSpy succeed(&controller, &BookController::getBookListSucceed);
    QSignalSpy reset(controller.bookModel(), &QAbstractItemModel::modelReset);
    // Shows the kept list before it returns; the one reset counted below is this one, not the
    // answer's.
    controller.getBookList();
    // At once, before the store has answered.
    QCOMPARE(controller.bookModel()->rowCount(), 10);
    QVERIFY(controller.showingKeptList());
    QCOMPARE(controller.books().at(2)->name(), QStringLiteral("Book 2"));
    QCOMPARE(controller.books().at(2)->rate()->avg(), 4.5f);
    // Checked against the store that sent them: the links it accepted come back.
    QCOMPARE(controller.books().at(2)->coverLink(), QStringLiteral("http://127.0.0.1/cover2.jpg"));
    QCOMPARE(succeed.count(), 0);
    QCOMPARE(reset.count(), 1);
    const BookData* shown = controller.books().at(0);
    QVERIFY(succeed.wait(20000));
    // The same answer: the rows, and so the covers, stay.
    QCOMPARE(reset.count(), 1);
    // Compares pointers, not contents: an equal answer must leave the very same objects in place.
    QCOMPARE(controller.books().at(0), shown);
    QVERIFY(!controller.showingKeptList());
    QCOMPARE(m_server.requests(kContent).last().queryItem(QStringLiteral("top")), QStringLiteral("10"));

    // A changed list replaces it, and books the store no longer lists go from the kept copy.
    g_total = 4;
    g_revision = 1;
    QVERIFY(loadFirstPage(controller));
    QCOMPARE(reset.count(), 2);
    QCOMPARE(controller.books().size(), 4);
    // A new KeptLibrary reads the file afresh, so this checks the disk and not the controller's
    // memory. Four are left of the ten kept before.
    QCOMPARE(KeptLibrary(42).loadList().size(), 4);
}

void TestBookController::failedRefreshKeepsTheShelves()
{
    m_user->userData()->setUserId(42);
    BookController controller;
    controller.setUserController(m_user);
    QVERIFY(loadFirstPage(controller));
    QSignalSpy failed(&controller, &BookController::getBookListFailed);
    QSignalSpy reset(controller.bookModel(), &QAbstractItemModel::modelReset);
    g_listStatus = 503;
    controller.getBookList();
    QVERIFY(failed.wait(20000));
    QCOMPARE(failed.at(0).at(0).toInt(), 503);
    QCOMPARE(controller.bookModel()->rowCount(), 10);
    // The failed answer touches neither the rows nor, as checked below, the kept file; it only
    // turns offline() on, and the next good answer turns it off.
    QCOMPARE(reset.count(), 0);
    QVERIFY(controller.offline());
    QCOMPARE(KeptLibrary(42).loadList().size(), 10);

    g_listStatus = 200;
    QVERIFY(loadFirstPage(controller));
    QVERIFY(!controller.offline());
}

void TestBookController::anotherUserSeesNone()
{
    m_user->userData()->setUserId(42);
    {
        BookController first;
        first.setUserController(m_user);
        QVERIFY(loadFirstPage(first));
    }
    // At this point user 42 has a list on disk and 43 has none, so rows shown before the answer
    // could only be 42's.
    m_user->userData()->setUserId(43);
    QDir(keptFolder(43)).removeRecursively();
    g_listDelayMs = 300;
    BookController controller;
    controller.setUserController(m_user);
    QSignalSpy succeed(&controller, &BookController::getBookListSucceed);
    controller.getBookList();
    // Holds because the answer is 300 ms away; with a kept list there would be rows at once.
    QCOMPARE(controller.bookModel()->rowCount(), 0);
    QVERIFY(!controller.showingKeptList());
    QVERIFY(succeed.wait(20000));

    // A file of 42's copied into 43's folder is still not 43's.
    QFile::remove(keptFolder(43) + QStringLiteral("/books.json"));
    QVERIFY(QFile::copy(keptFolder(42) + QStringLiteral("/books.json"), keptFolder(43) + QStringLiteral("/books.json")));
    // Registered before the call that logs it. If the warning does not come, the test fails, so
    // this also checks that the refusal is logged.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("another account.*KL-R4")));
    QVERIFY(KeptLibrary(43).loadList().isEmpty());
}

void TestBookController::damagedKeptFiles_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("warning");
    QTest::newRow("garbage") << QByteArray("\x01\x02 not json") << QStringLiteral("damaged.*KL-R2");
    // The user is "44", as in the test, in this row and the next, so these files are turned down
    // for their damage or version and not as another account's.
    QTest::newRow("cut short") << QByteArray(R"({"kind":"lumelo-library","version":1,"user":"44","books":[{"id")")
                               << QStringLiteral("damaged.*KL-R2");
    QTest::newRow("newer") << QByteArray(R"({"kind":"lumelo-library","version":2,"user":"44","books":[{"id":1}]})")
                           << QStringLiteral("version 2.*KL-R3");
}

void TestBookController::damagedKeptFiles()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, warning);
    m_user->userData()->setUserId(44);
    QDir().mkpath(keptFolder(44));
    QFile file(keptFolder(44) + QStringLiteral("/books.json"));
    // Truncated, since the refresh at the end of the previous row left a full list here.
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
    file.close();

    BookController controller;
    controller.setUserController(m_user);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(warning));
    // False tells the caller that nothing was shown; the model stays empty instead of taking part
    // of the file.
    QVERIFY(!controller.showKeptList());
    QCOMPARE(controller.bookModel()->rowCount(), 0);
    // The next answer writes it anew.
    QVERIFY(loadFirstPage(controller));
    QCOMPARE(KeptLibrary(44).loadList().size(), 10);
}

void TestBookController::keptDetailsWithoutTheStore()
{
    m_user->userData()->setUserId(42);
    {
        BookController first;
        first.setUserController(m_user);
        QVERIFY(loadFirstPage(first));
        QSignalSpy succeed(&first, &BookController::getBookExtraDataSucceed);
        first.getBookExtraData(first.books().at(1));
        QVERIFY(succeed.wait(20000));
    }
    // Only details fail from here on. The list still answers, so the second controller has books
    // to ask about.
    g_detailsStatus = 503;
    BookController controller;
    controller.setUserController(m_user);
    QVERIFY(loadFirstPage(controller));
    QSignalSpy succeed(&controller, &BookController::getBookExtraDataSucceed);
    QSignalSpy failed(&controller, &BookController::getBookExtraDataFailed);
    // The store answers 503, but the details kept by the first controller replace them, so the
    // caller sees success and no failure.
    controller.getBookExtraData(controller.books().at(1));
    QVERIFY(succeed.wait(20000));
    QCOMPARE(failed.count(), 0);
    const BookExtraData* extra = controller.books().at(1)->extraData();
    QVERIFY(extra);
    QCOMPARE(extra->productList().at(0)->downloadLink(), QStringLiteral("http://127.0.0.1/b.pdf"));
    // None kept for this one: the failure stands.
    controller.getBookExtraData(controller.books().at(2));
    QVERIFY(failed.wait(20000));
    QCOMPARE(failed.at(0).at(0).toInt(), 503);
}

void TestBookController::removeKeptCopies()
{
    m_user->userData()->setUserId(42);
    BookController controller;
    controller.setUserController(m_user);
    QVERIFY(loadFirstPage(controller));
    QVERIFY(QDir(keptFolder(42)).exists());
    QVERIFY(controller.removeKeptCopies());
    QVERIFY(!QDir(keptFolder(42)).exists());
    // The shelves stay until the next refresh.
    QCOMPARE(controller.bookModel()->rowCount(), 10);
    // A new controller has no books in memory, so it shows whether anything was left on disk.
    BookController next;
    next.setUserController(m_user);
    QVERIFY(!next.showKeptList());
}

void TestBookController::keptCopiesReadOnce()
{
    m_user->userData()->setUserId(46);
    BookController controller;
    controller.setUserController(m_user);
    // Copies kept by a run before this one: written elsewhere and moved in, unseen here.
    const QString elsewhere = m_home.filePath(QStringLiteral("kept-46"));
    // Works on another folder first, so that this run's index for the user's own folder learns
    // nothing while the files are written.
    const KeptBooks books(elsewhere);
    QVERIFY(QDir().mkpath(elsewhere));
    for (int i = 0; i < 10; ++i) {
        const QString key = KeptBooks::key(1000 + i, 9);
        QFile part(books.partPath(key));
        QVERIFY(part.open(QIODevice::WriteOnly));
        // Ten files of 1024 bytes make the 10240 expected from keptBytes(); the same size is
        // handed to promote().
        QCOMPARE(part.write(QByteArray(1024, 'x')), 1024);
        part.close();
        QVERIFY(books.promote(key, part.fileName(), 1024, "\"e\"", QByteArray(), QStringLiteral("application/pdf")).isValid());
    }
    const QString folder = controller.keptBooksFolder();
    // Renaming needs the parent of the target to exist, while the target itself must not, so only
    // the parent is made.
    QVERIFY(QDir().mkpath(QFileInfo(folder).path()));
    QVERIFY(QDir().rename(elsewhere, folder));

    // Every cover asks, more than once: each record is read the first time only.
    const int reads = KeptIndex::reads();
    // 39 questions for ten records. Books 1010 to 1012 have no copy, and asking for them must not
    // cause a read either.
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < 13; ++i)
            QCOMPARE(controller.hasKeptCopy(1000 + i), i < 10);
    }
    controller.updateKeptMarks();
    QCOMPARE(controller.keptBytes(), 10 * 1024);
    QVERIFY(controller.hasKeptProduct(1001, 9));
    QVERIFY(!controller.hasKeptProduct(1001, 8));
    QCOMPARE(KeptIndex::reads() - reads, 10);
    // The index is updated in place: 9216 bytes are left, and the count of reads stays at 10.
    controller.removeKeptBook(1001);
    QVERIFY(!controller.hasKeptCopy(1001));
    QCOMPARE(controller.keptBytes(), 9 * 1024);
    QCOMPARE(KeptIndex::reads() - reads, 10);
}

// The Q_OBJECT class is defined in this .cpp, so the moc output has to be included below it, or
// the class would not link.
QTEST_MAIN(TestBookController)
#include "tst_bookcontroller.moc"
