#include "account/UserController.h"
#include "library/BookController.h"
#include "updates/UpdateController.h"

#include <DemoLibrary.h>
#include <DevStore.h>
#include <testsupport/TempFiles.h>

#include <QFile>
#include <QSignalSpy>
#include <QtTest>

class TestStoreFlow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void signInReadLibraryAndSignOut();
    void updateCheckAgainstFeed();

private:
    testsupport::TempFiles m_home;
    DevStore* m_store = nullptr;
};

void TestStoreFlow::initTestCase()
{
    qputenv("XDG_CONFIG_HOME", m_home.filePath(QStringLiteral("config")).toLocal8Bit());
    qputenv("XDG_DATA_HOME", m_home.filePath(QStringLiteral("data")).toLocal8Bit());
    QCoreApplication::setOrganizationName(QStringLiteral("LumeloTest"));
    QCoreApplication::setApplicationName(QStringLiteral("StoreFlowTest"));
    m_store = new DevStore(m_home.filePath(QStringLiteral("store")));
    m_store->setQuiet(true);
    m_store->setFixedCode(QStringLiteral("123456"));
    QString error;
    QVERIFY2(m_store->start(0, &error), qPrintable(error));
    qputenv("LUMELO_API_URL", m_store->baseUrl().toLocal8Bit());
}

void TestStoreFlow::signInReadLibraryAndSignOut()
{
    UserController user;
    QSignalSpy loginSucceed(&user, &UserController::loginSucceed);
    user.login(DemoLibrary::defaultMobile(), UserController::LoginMethod::SMS);
    QVERIFY(loginSucceed.wait(20000));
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
    books.getBookExtraData(first);
    QVERIFY(detailsSucceed.wait(20000));
    QVERIFY(first->extraDataPresent());
    QVERIFY(!first->extraData()->productList().isEmpty());
    QVERIFY(!first->extraData()->productList().first()->downloadLink().isEmpty());

    // Signed out, the library is refused.
    user.logOut();
    QVERIFY(!user.isTokenExist());
    QSignalSpy listFailed(&books, &BookController::getBookListFailed);
    books.getBookList();
    QVERIFY(listFailed.wait(20000));
    QCOMPARE(listFailed.at(0).at(0).toInt(), 401);
    QVERIFY(!books.books().isEmpty());
}

void TestStoreFlow::updateCheckAgainstFeed()
{
    const QString record = m_home.filePath(QStringLiteral("calls.jsonl"));
    qputenv("LUMELO_MT_RECORD", record.toLocal8Bit());
    UpdateController::Options options;
    options.toolPath = QStringLiteral(MAINTENANCE_TOOL);
    options.executableName = QStringLiteral("lumelo");
    options.scriptDirectory = m_home.filePath(QStringLiteral("updater"));
    options.feedBaseUrl = m_store->updateUrl();
    UpdateController controller(options);
    QSignalSpy done(&controller, &UpdateController::updateCheckDone);
    controller.checkForUpdate();
    QVERIFY(done.wait(20000));
    QVERIFY(!controller.updateIsAvailable());
    QVERIFY(!QFile::exists(record));
}

QTEST_MAIN(TestStoreFlow)
#include "tst_storeflow.moc"
