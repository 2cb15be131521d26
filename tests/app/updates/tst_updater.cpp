#include "updates/Updater.h"

#include <testsupport/TempFiles.h>

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QtTest>

namespace {

QString dataFile(const QString& name)
{
    return QStringLiteral(UPDATES_DATA "/") + name;
}

// One JSON array of arguments per invocation of the stand-in tool.
QList<QStringList> recordedCalls(const QString& path)
{
    QList<QStringList> calls;
    QFile file(path);
    // No file means no call yet, so a test can poll this from the moment the tool is launched.
    if (!file.open(QIODevice::ReadOnly))
        return calls;
    for (const QByteArray& line : file.readAll().split('\n')) {
        // The newline after the last record makes split() return an empty piece at the end, which
        // is not a call.
        if (line.isEmpty())
            continue;
        QStringList args;
        for (const QJsonValue& v : QJsonDocument::fromJson(line).array())
            args << v.toString();
        calls << args;
    }
    return calls;
}

} // namespace

class TestUpdater : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void initRejectsEmptyArguments();
    void notInitialized();
    void writesPrivateScript();
    void checkAnswers_data();
    void checkAnswers();
    void checkCommandLine();
    void toolCrash();
    void toolMissing();
    void toolNotExecutableFormat();
    void secondCheckAbandonsFirst();
    void cancelSilences();
    void performUpdateCommandLine();
    void toolPathForPlatforms();

private:
    // Runs one check against the given answer file and waits for its outcome.
    bool runCheck(Updater& updater, const QString& answer);
    QString m_recordPath;
    testsupport::TempFiles* m_temp = nullptr;
};

void TestUpdater::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
}

void TestUpdater::init()
{
    // A new folder for every test and data row gives an empty call record and no script from an
    // earlier test.
    m_temp = new testsupport::TempFiles;
    m_recordPath = m_temp->filePath(QStringLiteral("calls.jsonl"));
    qputenv("LUMELO_MT_RECORD", m_recordPath.toLocal8Bit());
    // No answer is set by default: runCheck() picks one, and tests that call startCheck()
    // themselves set it first where the result matters.
    qunsetenv("LUMELO_MT_ANSWER");
    qunsetenv("LUMELO_MT_CRASH");
    qunsetenv("LUMELO_MT_DELAY_MS");
}

void TestUpdater::cleanup()
{
    delete m_temp;
    m_temp = nullptr;
}

// Gives false if the tool is refused at once, if no updateCheckDone comes in time, or if it comes
// more than once. A failed check therefore also ends as false, but only after the full wait. The
// answer file stays set for later checks in the same test.
bool TestUpdater::runCheck(Updater& updater, const QString& answer)
{
    qputenv("LUMELO_MT_ANSWER", dataFile(answer).toLocal8Bit());
    // The spy is connected before the start so that no signal can be missed.
    QSignalSpy done(&updater, &Updater::updateCheckDone);
    if (!updater.startCheck())
        return false;
    return done.wait(20000) && done.count() == 1;
}

void TestUpdater::initRejectsEmptyArguments()
{
    Updater updater;
    updater.setScriptDirectory(m_temp->path());
    QTest::ignoreMessage(QtWarningMsg, "the qtifw path or app executable name is empty");
    QVERIFY(!updater.init(QString(), QStringLiteral("lumelo")));
    // An announcement covers one message only, so the same text is announced again for the second
    // refusal.
    QTest::ignoreMessage(QtWarningMsg, "the qtifw path or app executable name is empty");
    QVERIFY(!updater.init(QStringLiteral(MAINTENANCE_TOOL), QString()));
    QVERIFY(!updater.isInitialized());
}

void TestUpdater::notInitialized()
{
    Updater updater;
    QTest::ignoreMessage(QtWarningMsg, "the updater not initialized");
    // Both ways of using the tool refuse with a warning and a false return when init() has not
    // succeeded.
    QVERIFY(!updater.startCheck());
    QTest::ignoreMessage(QtWarningMsg, "the updater not initialized");
    QVERIFY(!updater.performUpdate());
}

void TestUpdater::writesPrivateScript()
{
    const QString dir = m_temp->filePath(QStringLiteral("private"));
    QVERIFY(QDir().mkpath(dir));
    // A stale script (or one planted there) is replaced, not appended to.
    QFile stale(dir + QStringLiteral("/autoUpdate.qs"));
    QVERIFY(stale.open(QIODevice::WriteOnly));
    stale.write("planted();");
    // Closing writes the old text to disk, so init() really meets a file with content.
    stale.close();

    Updater updater;
    updater.setScriptDirectory(dir);
    QVERIFY(updater.init(QStringLiteral(MAINTENANCE_TOOL), QStringLiteral("lumelo-reader")));
    QCOMPARE(updater.scriptPath(), QDir(dir).absoluteFilePath(QStringLiteral("autoUpdate.qs")));

    QFile script(updater.scriptPath());
    QVERIFY(script.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(script.readAll());
    QVERIFY(!text.contains(QLatin1String("planted")));
    // The executable name must stand in the script as a quoted string behind the target folder.
    // The check after this one shows that no placeholder was left unfilled.
    QVERIFY(text.contains(QLatin1String("installer.value(\"TargetDir\") + \"/\" + \"lumelo-reader\"")));
    QVERIFY(!text.contains(QLatin1String("%1")));
    QVERIFY(text.contains(QLatin1String("AcceptLicenseCheckBox")));

    const auto ownerOnly = QFile::ReadOwner | QFile::WriteOwner;
    // On Unix Qt reports the owner's rights a second time as those of the current user. Those bits
    // are masked out, and what remains must be exactly read and write for the owner.
    QCOMPARE(QFileInfo(updater.scriptPath()).permissions() & ~(QFile::ReadUser | QFile::WriteUser), ownerOnly);
    // Closing the file alone is not enough: whoever can write to the folder could put another
    // script in its place.
    QVERIFY(!(QFileInfo(dir).permissions() & (QFile::WriteGroup | QFile::WriteOther)));
}

void TestUpdater::checkAnswers_data()
{
    QTest::addColumn<QString>("answer");
    // An empty warning means that the row announces no message.
    QTest::addColumn<QByteArray>("warning");
    QTest::addColumn<int>("packages");
    QTest::addColumn<qint64>("totalSize");

    // Every row follows a check that found the two packages of two-updates.xml.
    QTest::newRow("two updates") << "two-updates.xml" << QByteArray() << 2 << qint64(3500);
    // No output is a valid answer, so it clears the two packages found before.
    QTest::newRow("nothing printed") << "no-updates.xml" << QByteArray() << 0 << qint64(0);
    // The package with the unreadable size is kept and counts as 0, so there is an update although
    // the total is 0.
    QTest::newRow("unknown element skipped, bad size") << "odd-structure.xml"
                                                       << QByteArray("unexpected structure of the xml [886IURY0]")
                                                       << 1 << qint64(0);
    // An answer that cannot be read leaves the earlier result alone: still 2 packages and 3500 in
    // total.
    QTest::newRow("not xml keeps previous") << "not-xml.txt" << QByteArray("unexpected xml content (768JOU31)") << 2
                                            << qint64(3500);
    QTest::newRow("wrong root keeps previous") << "wrong-root.xml"
                                               << QByteArray("unexpected xml format (816527ASF)") << 2
                                               << qint64(3500);
}

void TestUpdater::checkAnswers()
{
    QFETCH(QString, answer);
    QFETCH(QByteArray, warning);
    QFETCH(int, packages);
    QFETCH(qint64, totalSize);

    Updater updater;
    updater.setScriptDirectory(m_temp->path());
    QVERIFY(updater.init(QStringLiteral(MAINTENANCE_TOOL), QStringLiteral("lumelo")));
    // This first check provides the earlier result that the row's answer then replaces or leaves
    // in place.
    QVERIFY(runCheck(updater, QStringLiteral("two-updates.xml")));
    QCOMPARE(updater.packages().size(), 2);
    QCOMPARE(updater.packages().at(0)->version, QVersionNumber(2, 0, 1));
    QCOMPARE(updater.packages().at(1)->id, QStringLiteral("app.lumelo.fonts"));

    if (!warning.isEmpty()) {
        QTest::ignoreMessage(QtWarningMsg, warning.constData());
        // When the whole answer is unusable, a second warning follows the parser's own. The row
        // with the odd element gets only the first, since the rest of its answer is used.
        if (warning.contains("768JOU31") || warning.contains("816527ASF"))
            QTest::ignoreMessage(QtWarningMsg, "can not process update check result [77616AIK]");
    }
    QSignalSpy failed(&updater, &Updater::updateCheckFailed);
    QVERIFY(runCheck(updater, answer));
    // Even an unreadable answer ends in updateCheckDone, because the tool itself ran to its end.
    QCOMPARE(failed.count(), 0);
    QCOMPARE(updater.packages().size(), packages);
    QCOMPARE(updater.hasUpdates(), packages > 0);
    QCOMPARE(updater.totalSize(), totalSize);
}

void TestUpdater::checkCommandLine()
{
    Updater updater;
    updater.setScriptDirectory(m_temp->path());
    QVERIFY(updater.init(QStringLiteral(MAINTENANCE_TOOL), QStringLiteral("lumelo")));
    QVERIFY(runCheck(updater, QStringLiteral("no-updates.xml")));
    const QList<QStringList> calls = recordedCalls(m_recordPath);
    QCOMPARE(calls.size(), 1);
    // The whole list is compared, so order counts as well. The options for licences, default
    // answers and confirmation keep the tool from waiting for a reply nobody can give, and
    // ifw.*=false is a logging rule that turns the ifw categories off.
    QCOMPARE(calls.at(0), (QStringList{"ch", "--accept-licenses", "--default-answer", "--confirm-command", "-g",
                                       "ifw.*=false"}));
}

void TestUpdater::toolCrash()
{
    Updater updater;
    updater.setScriptDirectory(m_temp->path());
    QVERIFY(updater.init(QStringLiteral(MAINTENANCE_TOOL), QStringLiteral("lumelo")));
    // A good check comes first, so that there is a result which the crash could spoil.
    QVERIFY(runCheck(updater, QStringLiteral("two-updates.xml")));

    qputenv("LUMELO_MT_CRASH", "1");
    QSignalSpy done(&updater, &Updater::updateCheckDone);
    QSignalSpy failed(&updater, &Updater::updateCheckFailed);
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression(QStringLiteral("^the maintenance tool exited ubnormally with exit code")));
    QVERIFY(updater.startCheck());
    QVERIFY(failed.wait(20000));
    QCOMPARE(failed.count(), 1);
    QCOMPARE(failed.at(0).at(0).toInt(), int(Updater::ToolCrashed));
    QCOMPARE(done.count(), 0);
    // The crash keeps the total of the check before it.
    QCOMPARE(updater.totalSize(), qint64(3500));
}

void TestUpdater::toolMissing()
{
    Updater updater;
    updater.setScriptDirectory(m_temp->path());
    // init() accepts a path where no file exists; the tool is looked for only when it is started.
    QVERIFY(updater.init(m_temp->filePath(QStringLiteral("NoSuchTool")), QStringLiteral("lumelo")));
    QSignalSpy failed(&updater, &Updater::updateCheckFailed);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^the application can't be started \\[89621\\]:")));
    QVERIFY(!updater.startCheck());
    // The false return is the whole report here. The short wait would let a queued signal arrive,
    // which would tell the caller of the same failure twice.
    QTest::qWait(50);
    QCOMPARE(failed.count(), 0);
}

// Covers a file that exists but cannot run. Its bytes are written as two literals because the E
// after \x7f would otherwise be read as one more hex digit; the length 12 is that byte plus the 11
// characters of the text.
void TestUpdater::toolNotExecutableFormat()
{
    // Executable bit set, but nothing the system can run: the start fails after start().
    const QString fake = m_temp->write(QStringLiteral("FakeTool"), QByteArray("\x7f" "ELF garbage", 12));
    QVERIFY(QFile::setPermissions(fake, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    Updater updater;
    updater.setScriptDirectory(m_temp->path());
    QVERIFY(updater.init(fake, QStringLiteral("lumelo")));
    QSignalSpy done(&updater, &Updater::updateCheckDone);
    QSignalSpy failed(&updater, &Updater::updateCheckFailed);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^the application can't be started \\[89621\\]:")));
    // The failure may be known before startCheck() returns or only later, so both ways are
    // accepted: a false return, or a true one followed by ToolNotStarted. In neither case may the
    // check count as done.
    if (updater.startCheck()) {
        QVERIFY(failed.wait(20000));
        QCOMPARE(failed.at(0).at(0).toInt(), int(Updater::ToolNotStarted));
    }
    QCOMPARE(done.count(), 0);
}

void TestUpdater::secondCheckAbandonsFirst()
{
    Updater updater;
    updater.setScriptDirectory(m_temp->path());
    QVERIFY(updater.init(QStringLiteral(MAINTENANCE_TOOL), QStringLiteral("lumelo")));

    qputenv("LUMELO_MT_ANSWER", dataFile(QStringLiteral("two-updates.xml")).toLocal8Bit());
    qputenv("LUMELO_MT_DELAY_MS", "3000");
    QSignalSpy done(&updater, &Updater::updateCheckDone);
    QVERIFY(updater.startCheck());
    // A child process gets its environment when it starts, so this change spares the first tool,
    // which keeps its delay and its two packages, and applies to the second.
    qunsetenv("LUMELO_MT_DELAY_MS");
    qputenv("LUMELO_MT_ANSWER", dataFile(QStringLiteral("no-updates.xml")).toLocal8Bit());
    QVERIFY(updater.startCheck());
    QVERIFY(done.wait(20000));
    // A second signal from the abandoned run would have a moment to arrive here. The empty result
    // then shows that the answer came from the later check.
    QTest::qWait(200);
    QCOMPARE(done.count(), 1);
    QVERIFY(!updater.hasUpdates());
}

void TestUpdater::cancelSilences()
{
    Updater updater;
    updater.setScriptDirectory(m_temp->path());
    QVERIFY(updater.init(QStringLiteral(MAINTENANCE_TOOL), QStringLiteral("lumelo")));
    qputenv("LUMELO_MT_ANSWER", dataFile(QStringLiteral("two-updates.xml")).toLocal8Bit());
    QSignalSpy done(&updater, &Updater::updateCheckDone);
    QSignalSpy failed(&updater, &Updater::updateCheckFailed);
    QVERIFY(updater.startCheck());
    // The event loop has not run since the start, so no outcome can have been delivered yet. After
    // cancelling, neither signal may come, not even a failure for the stopped tool.
    updater.cancel();
    QTest::qWait(500);
    QCOMPARE(done.count(), 0);
    QCOMPARE(failed.count(), 0);
    QVERIFY(!updater.hasUpdates());
}

void TestUpdater::performUpdateCommandLine()
{
    Updater updater;
    updater.setScriptDirectory(m_temp->path());
    QVERIFY(updater.init(QStringLiteral(MAINTENANCE_TOOL), QStringLiteral("lumelo")));
    QVERIFY(updater.performUpdate());
    // performUpdate() returns as soon as the tool is launched, so the record is polled until the
    // tool has written its line.
    QTRY_COMPARE_WITH_TIMEOUT(recordedCalls(m_recordPath).size(), 1, 20000);
    // The script handed over must be the very file that init() wrote.
    QCOMPARE(recordedCalls(m_recordPath).at(0), (QStringList{"--su", "-s", updater.scriptPath(), "-d"}));

    Updater missing;
    missing.setScriptDirectory(m_temp->path());
    QVERIFY(missing.init(m_temp->filePath(QStringLiteral("NoSuchTool")), QStringLiteral("lumelo")));
    QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(QStringLiteral("^can't start the maintenance tool")));
    // Unlike a check, an update that cannot start is logged as critical, and the false return
    // tells the caller.
    QVERIFY(!missing.performUpdate());
}

void TestUpdater::toolPathForPlatforms()
{
    // The flag chooses the platform instead of the system the test runs on, so both forms are
    // checked everywhere. With true the slashes become backslashes and the name gets .exe.
    QCOMPARE(Updater::toolPathFor(QStringLiteral("C:/Program Files/Lumelo"), true),
             QStringLiteral("C:\\Program Files\\Lumelo\\MaintenanceTool.exe"));
    QCOMPARE(Updater::toolPathFor(QStringLiteral("/opt/lumelo"), false), QStringLiteral("/opt/lumelo/MaintenanceTool"));
    // The text can be had without writing a file, so the Windows form is checked here on its own.
    QVERIFY(Updater::scriptTextFor(QStringLiteral("Lumelo.exe"), true)
                .contains(QLatin1String("systemInfo.productType === \"windows\"")));
}

QTEST_MAIN(TestUpdater)
#include "tst_updater.moc"
