#include "updates/UpdateController.h"

#include <httpserver/HttpTestServer.h>
#include <testsupport/TempFiles.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTimeZone>
#include <QtTest>

using testsupport::HttpTestServer;

namespace {

// This is the path of the base address in options() with "versions" added. The two must change
// together, or the controller asks for a path that the server has no answer for.
const char* const kFeedPath = "/desktop/windows/x86/repo/versions";

QJsonObject release(const QString& platform, const QString& version, qint64 date = 0, int priority = 0,
                    const QString& whatsNew = QString())
{
    return QJsonObject{{"platform", platform}, {"version", version}, {"date", date}, {"priority", priority},
                       {"whatsNew", whatsNew}};
}

// Builds a successful answer only; feedRefused_data() writes the refused ones by hand.
QByteArray feed(const QJsonArray& releases)
{
    const QJsonObject envelope{{"success", true}, {"data", QJsonObject{{"releases", releases}}}};
    return QJsonDocument(envelope).toJson(QJsonDocument::Compact);
}

// Each run of the tool adds one line, so newlines count runs. A file that cannot be opened gives
// 0, which lets a test poll before the tool has written anything.
int lineCount(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    return file.readAll().count('\n');
}

} // namespace

class TestUpdateController : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void feedOutcomes_data();
    void feedOutcomes();
    void announcesUpdate();
    void toolFailures_data();
    void toolFailures();
    void feedRefused_data();
    void feedRefused();
    void newCheckAbandonsRunning();
    void destroyedDuringToolCheck();
    void checkIntervalSetter();
    void unwritableScriptFolder();
    void performUpdateFailure();

private:
    UpdateController::Options options(const QString& tool = QStringLiteral(MAINTENANCE_TOOL)) const;
    void serveFeed(const QByteArray& body, int status = 200, int delayMs = 0);

    HttpTestServer m_server;
    // Made anew in init() for every test and data row, while the server is started once and kept
    // for all of them.
    testsupport::TempFiles* m_temp = nullptr;
    QString m_recordPath;
};

void TestUpdateController::initTestCase()
{
    // Test mode sends the standard locations to separate folders, so the user's own files stay out
    // of the tests.
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(m_server.start());
}

void TestUpdateController::init()
{
    m_temp = new testsupport::TempFiles;
    m_recordPath = m_temp->filePath(QStringLiteral("calls.jsonl"));
    qputenv("LUMELO_MT_RECORD", m_recordPath.toLocal8Bit());
    // By default the tool finds nothing; a test that wants packages names another answer file
    // before its check.
    qputenv("LUMELO_MT_ANSWER", QByteArray(UPDATES_DATA "/no-updates.xml"));
    // The environment outlives a test and cleanup() does not reset it, so a crash or delay asked
    // for earlier is taken back here.
    qunsetenv("LUMELO_MT_CRASH");
    qunsetenv("LUMELO_MT_DELAY_MS");
    // feedOutcomes() expects exactly one request, so those of earlier tests must not count.
    m_server.clearRequests();
}

void TestUpdateController::cleanup()
{
    delete m_temp;
    m_temp = nullptr;
}

UpdateController::Options TestUpdateController::options(const QString& tool) const
{
    UpdateController::Options o;
    o.toolPath = tool;
    o.executableName = QStringLiteral("lumelo");
    o.scriptDirectory = m_temp->filePath(QStringLiteral("updater"));
    o.feedBaseUrl = m_server.url(QStringLiteral("/desktop/windows/x86/repo/")).toString();
    return o;
}

void TestUpdateController::serveFeed(const QByteArray& body, int status, int delayMs)
{
    // The values are captured by copy because the handler runs later, when the arguments are gone.
    // Tests call this again to change the answer for the same path in the middle of a run.
    m_server.route("GET", QLatin1String(kFeedPath), [body, status, delayMs](const HttpTestServer::Request&) {
        HttpTestServer::Reply reply = HttpTestServer::Reply::json(body, status);
        reply.delayMs = delayMs;
        return reply;
    });
}

void TestUpdateController::feedOutcomes_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("toolRuns");

    QTest::newRow("same version, tool not asked") << feed({release("windows", "2.0.0.8")}) << 0;
    QTest::newRow("older version") << feed({release("windows", "1.9")}) << 0;
    // 9.0 would be newer, but a release for another platform does not count.
    QTest::newRow("no windows release") << feed({release("linux", "9.0")}) << 0;
    QTest::newRow("newer, tool finds nothing") << feed({release("windows", "2.0.1")}) << 1;
}

void TestUpdateController::feedOutcomes()
{
    QFETCH(QByteArray, body);
    QFETCH(int, toolRuns);
    serveFeed(body);

    UpdateController controller(options());
    QVERIFY(controller.isTimerActive());
    QCOMPARE(controller.currentVersion(), QStringLiteral("2.0.0.8"));
    QSignalSpy checking(&controller, &UpdateController::checkingUpdate);
    QSignalSpy done(&controller, &UpdateController::updateCheckDone);
    QSignalSpy available(&controller, &UpdateController::updateAvailable);
    QSignalSpy failed(&controller, &UpdateController::updateCheckFailed);
    controller.checkForUpdate();
    // Checked before any event loop runs, so checkingUpdate must be emitted inside
    // checkForUpdate().
    QCOMPARE(checking.count(), 1);
    // The wait runs the event loop that both the feed and the tool process need. It returns at the
    // signal, so the long limit costs time only when something fails.
    QVERIFY(done.wait(20000));
    QCOMPARE(done.count(), 1);
    QCOMPARE(available.count(), 0);
    QCOMPARE(failed.count(), 0);
    QVERIFY(!controller.updateIsAvailable());
    QCOMPARE(lineCount(m_recordPath), toolRuns);
    QCOMPARE(m_server.requestCount(QLatin1String(kFeedPath)), 1);
}

void TestUpdateController::announcesUpdate()
{
    // The first release is for another platform; the platform is compared without case.
    serveFeed(feed({release("linux", "9.0", 1700000000, 3, "not ours"),
                    release("WINDOWS", "2.0.1", 0, 2, "faster pages")}));
    qputenv("LUMELO_MT_ANSWER", QByteArray(UPDATES_DATA "/two-updates.xml"));

    UpdateController controller(options());
    QSignalSpy done(&controller, &UpdateController::updateCheckDone);
    QSignalSpy available(&controller, &UpdateController::updateAvailable);
    QSignalSpy availableChanged(&controller, &UpdateController::updateIsAvailableChanged);
    controller.checkForUpdate();
    QVERIFY(done.wait(20000));
    QCOMPARE(available.count(), 1);
    QCOMPARE(availableChanged.count(), 1);
    QVERIFY(controller.updateIsAvailable());
    QCOMPARE(controller.updateVersion(), QStringLiteral("2.0.1"));
    // The size is the sum over both packages in the tool's answer, not a number from the feed.
    QCOMPARE(controller.updateSize(), qint64(1000 + 2500));
    // The feed's priority 2 stands for Important. The 3 of the linux release would show that the
    // wrong entry was taken.
    QCOMPARE(controller.updatePriority(), UpdateController::Important);
    QCOMPARE(controller.whatsNew(), QStringLiteral("faster pages"));
    const QDateTime date = controller.updateDate();
    // The feed date 0 is midnight UTC on 1 January 1970. Tehran was three and a half hours ahead
    // then, which gives 03:30 on the same day.
    QCOMPARE(date.timeZone().id(), QByteArray("Asia/Tehran"));
    QCOMPARE(date.date(), QDate(1970, 1, 1));
    QCOMPARE(date.time(), QTime(3, 30));

    // A later check without update turns the flag off and keeps the rest.
    serveFeed(feed({release("windows", "2.0.0.8")}));
    controller.checkForUpdate();
    // wait() asks for a new signal, so the one already counted from the first check does not
    // satisfy it.
    QVERIFY(done.wait(20000));
    QVERIFY(!controller.updateIsAvailable());
    QCOMPARE(controller.updateVersion(), QStringLiteral("2.0.1"));
}

void TestUpdateController::toolFailures_data()
{
    QTest::addColumn<bool>("crash");
    QTest::addColumn<bool>("missing");
    QTest::addColumn<int>("code");

    // The codes tell the causes apart: 2 for a crash, 3 for a tool that did not start, and 1 for a
    // refused feed in feedRefused().
    QTest::newRow("tool crashes") << true << false << 2;
    QTest::newRow("tool missing") << false << true << 3;
}

void TestUpdateController::toolFailures()
{
    QFETCH(bool, crash);
    QFETCH(bool, missing);
    QFETCH(int, code);
    // The release must be newer, or the check would end at the feed and never reach the tool.
    serveFeed(feed({release("windows", "2.0.1")}));
    if (crash)
        qputenv("LUMELO_MT_CRASH", "1");

    UpdateController controller(options(missing ? m_temp->filePath(QStringLiteral("NoTool")) : MAINTENANCE_TOOL));
    QSignalSpy done(&controller, &UpdateController::updateCheckDone);
    QSignalSpy failed(&controller, &UpdateController::updateCheckFailed);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(crash ? QStringLiteral("^the maintenance tool exited ubnormally")
                                                                : QStringLiteral("^the application can't be started")));
    controller.checkForUpdate();
    // For a missing tool Updater::startCheck() just returns false, as its own test shows, so the
    // controller has to turn that into the signal.
    QVERIFY(failed.wait(20000));
    QCOMPARE(failed.count(), 1);
    QCOMPARE(failed.at(0).at(0).toInt(), code);
    QCOMPARE(done.count(), 0);
    QVERIFY(!controller.updateIsAvailable());
}

void TestUpdateController::feedRefused_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("status");

    // The rows fail at different levels: a valid answer that reports errors, an HTTP error with
    // valid JSON, and a good status with a body that is not JSON.
    QTest::newRow("errors envelope") << QByteArray(R"({"success":false,"errors":[{"code":7},{"code":8}]})") << 200;
    QTest::newRow("server error") << QByteArray("{}") << 500;
    QTest::newRow("not json") << QByteArray("<html>") << 200;
}

void TestUpdateController::feedRefused()
{
    QFETCH(QByteArray, body);
    QFETCH(int, status);
    serveFeed(body, status);

    UpdateController controller(options());
    QSignalSpy failed(&controller, &UpdateController::updateCheckFailed);
    // A plain string must match the whole message, unlike the patterns used for the tool's
    // failures.
    QTest::ignoreMessage(QtWarningMsg, "failed to check for update [86712IK]:");
    controller.checkForUpdate();
    QVERIFY(failed.wait(20000));
    QCOMPARE(failed.at(0).at(0).toInt(), 1);
    // A refused feed ends the check before the tool is started.
    QCOMPARE(lineCount(m_recordPath), 0);
}

void TestUpdateController::newCheckAbandonsRunning()
{
    serveFeed(feed({release("windows", "2.0.1")}));
    qputenv("LUMELO_MT_ANSWER", QByteArray(UPDATES_DATA "/two-updates.xml"));
    // The delay keeps the first tool busy long enough for the second check to begin.
    qputenv("LUMELO_MT_DELAY_MS", "2000");

    UpdateController controller(options());
    QSignalSpy done(&controller, &UpdateController::updateCheckDone);
    QSignalSpy available(&controller, &UpdateController::updateAvailable);
    controller.checkForUpdate();
    // Wait until the slow tool runs, then start over with a feed that has nothing new.
    QTRY_COMPARE_WITH_TIMEOUT(lineCount(m_recordPath), 1, 20000);
    serveFeed(feed({release("windows", "2.0.0.8")}));
    controller.checkForUpdate();
    QVERIFY(done.wait(20000));
    // 2500 ms is longer than the tool's delay of 2000 ms, so a late answer from the abandoned run
    // would show up in the counts below.
    QTest::qWait(2500);
    QCOMPARE(done.count(), 1);
    QCOMPARE(available.count(), 0);

    // Cancelling is silent.
    controller.checkForUpdate();
    // No event loop runs between start and cancel, so the check is surely still open. The wait
    // that follows gives a stray signal time to arrive.
    controller.cancelCheckForUpdate();
    QTest::qWait(300);
    QCOMPARE(done.count(), 1);
}

void TestUpdateController::destroyedDuringToolCheck()
{
    serveFeed(feed({release("windows", "2.0.1")}));
    qputenv("LUMELO_MT_DELAY_MS", "5000");

    // Created on the heap so that the test picks the moment of destruction. The spies outlive the
    // controller and can still be read afterwards.
    auto* controller = new UpdateController(options());
    QSignalSpy failed(controller, &UpdateController::updateCheckFailed);
    QSignalSpy done(controller, &UpdateController::updateCheckDone);
    controller->checkForUpdate();
    QTRY_COMPARE_WITH_TIMEOUT(lineCount(m_recordPath), 1, 20000);
    // The tool is killed with the controller; that must not report back into it.
    delete controller;
    QCOMPARE(failed.count(), 0);
    QCOMPARE(done.count(), 0);
}

void TestUpdateController::checkIntervalSetter()
{
    serveFeed(feed({}));
    UpdateController controller(options());
    QSignalSpy changed(&controller, &UpdateController::checkIntervalChanged);
    // Setting the value already in use must not emit a change.
    controller.setCheckInterval(controller.checkInterval());
    QCOMPARE(changed.count(), 0);
    QCOMPARE(controller.checkInterval(), 1800000);
    controller.setCheckInterval(60000);
    QCOMPARE(changed.count(), 1);
    QVERIFY(controller.isTimerActive());
}

void TestUpdateController::unwritableScriptFolder()
{
    UpdateController::Options o = options();
    // A regular file stands where a parent folder is needed. This fails for every user, while a
    // folder without write permission would not stop root.
    o.scriptDirectory = m_temp->write(QStringLiteral("a-file"), "x") + QStringLiteral("/updater");
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^can't create script file:")));
    // Both messages come from the constructor, so they are announced before the controller is
    // made.
    QTest::ignoreMessage(QtWarningMsg, "the updater controller can't be constructed correctlly");
    UpdateController controller(o);
    // The object still exists after the failure, but it must not check on a timer.
    QVERIFY(!controller.isTimerActive());
}

void TestUpdateController::performUpdateFailure()
{
    UpdateController controller(options(m_temp->filePath(QStringLiteral("NoTool"))));
    QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(QStringLiteral("^can't start the maintenance tool")));
    // The critical message comes from the updater, whose own test expects it too; the controller
    // adds this warning on top.
    QTest::ignoreMessage(QtWarningMsg, "can't perform update [871265UAHJ]");
    controller.performUpdate();
}

QTEST_MAIN(TestUpdateController)
#include "tst_updatecontroller.moc"
