// Runs the real program, each time with its own temporary data, config and cache folders.
#include <testsupport/TempFiles.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>
#include <QtTest>

namespace {

// When the program can't be started or doesn't end in time, exitCode is -999 while status keeps
// its default NormalExit, so status alone doesn't show a failed run.
struct Run
{
    int exitCode = 0;
    QProcess::ExitStatus status = QProcess::NormalExit;
    QString out;
    QString err;
};

// Holds the folders and the environment for one or more starts of the program. Starts from the
// same object share data and runtime folders, which the handover test depends on; separate objects
// share neither. start() leaves the process to the caller, run() waits for its end and collects
// the output.
class Program
{
public:
    Program()
    {
        m_env = QProcessEnvironment::systemEnvironment();
        // The variable names serve as folder names too, and dataDir() relies on that.
        for (const char* name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"})
            m_env.insert(name, m_home.filePath(name));
        // A runtime folder of its own: programs of parallel tests never hand books to each other.
        QDir().mkpath(runtimeDir());
        // The XDG rules ask for a runtime folder that its owner alone can access.
        QFile::setPermissions(runtimeDir(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        m_env.insert("XDG_RUNTIME_DIR", runtimeDir());
        // The program must find the plug-ins through its own build settings.
        m_env.remove("QML2_IMPORT_PATH");
    }

    // Changes made through this reference apply to later starts; a process already running keeps
    // the environment it was given.
    QProcessEnvironment& env() { return m_env; }
    QString dataDir() const { return m_home.filePath("XDG_DATA_HOME") + "/Lumelo/Lumelo"; }
    QString runtimeDir() const { return m_home.filePath("run"); }
    QString filePath(const QString& name) const { return m_home.filePath(name); }

    // Starts the program and leaves it running (the real window unless rootFile is given).
    void start(QProcess& process, const QStringList& arguments = {}, const QString& rootFile = QString()) const
    {
        // The root file is set in a copy, so it holds for this start and doesn't leak into the
        // next one.
        QProcessEnvironment env = m_env;
        if (!rootFile.isEmpty())
            env.insert("LUMELO_TEST_ROOT_QML", QString::fromLocal8Bit(qgetenv("LUMELO_SHELL_TEST_DATA")) + '/' + rootFile);
        process.setProcessEnvironment(env);
        process.start(QString::fromLocal8Bit(qgetenv("LUMELO_PROGRAM")), arguments);
    }

    Run run(const QStringList& arguments = {}, const QString& rootFile = QString())
    {
        QProcessEnvironment env = m_env;
        if (!rootFile.isEmpty())
            env.insert("LUMELO_TEST_ROOT_QML", QString::fromLocal8Bit(qgetenv("LUMELO_SHELL_TEST_DATA")) + '/' + rootFile);
        QProcess process;
        process.setProcessEnvironment(env);
        process.start(QString::fromLocal8Bit(qgetenv("LUMELO_PROGRAM")), arguments);
        Run result;
        // Up to 30 seconds to start and two minutes to finish. After that the process is killed
        // and waited for, since a QProcess should not be destroyed while its program runs, and the
        // output is dropped.
        if (!process.waitForStarted(30000) || !process.waitForFinished(120000)) {
            process.kill();
            process.waitForFinished();
            result.exitCode = -999;
            return result;
        }
        result.exitCode = process.exitCode();
        result.status = process.exitStatus();
        result.out = QString::fromLocal8Bit(process.readAllStandardOutput());
        result.err = QString::fromLocal8Bit(process.readAllStandardError());
        return result;
    }

private:
    testsupport::TempFiles m_home;
    QProcessEnvironment m_env;
};

// A missing file reads as an empty string, so the tests can poll a log before the program has
// created it.
QString readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace

// The tests see the program from outside: exit code, output and the files in its data folder. The
// build passes in the program, the folder of root QML files and the plug-in folder through LUMELO_
// variables. Most tests use a small root file in place of the real window.
class TestProgram : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void informationOptions();
    void firstStart();
    void existingConfigKept();
    void withoutPath();
    void rootObjectFails();
    void loadsBothPlugins();
    void handsBooksToTheRunningProgram();
    void followsTheProxySettings();
};

// Qt Test calls this first and skips the other tests if it fails.
void TestProgram::initTestCase()
{
    QVERIFY2(QFile::exists(QString::fromLocal8Bit(qgetenv("LUMELO_PROGRAM"))), "LUMELO_PROGRAM is not built");
}

void TestProgram::informationOptions()
{
    Program program;
    const Run version = program.run({"--version"});
    QCOMPARE(version.exitCode, 0);
    QCOMPARE(version.out.trimmed(), QStringLiteral("Lumelo 2.0.0.8"));
    const Run help = program.run({"--help"});
    QCOMPARE(help.exitCode, 0);
    QVERIFY(help.out.startsWith("Usage: lumelo"));
    // Neither creates anything.
    QVERIFY(!QDir(program.dataDir()).exists());
}

void TestProgram::firstStart()
{
    Program program;
    const Run run = program.run({}, "quit.qml");
    QCOMPARE(run.status, QProcess::NormalExit);
    QCOMPARE(run.exitCode, 0);
    QVERIFY(run.out.startsWith("Executable directory: "));

    QSettings config(program.dataDir() + "/config.ini", QSettings::IniFormat);
    // No key may stand outside a group; the settings belong under [graphic].
    QCOMPARE(config.childKeys(), QStringList());
    config.beginGroup("graphic");
    // The count matters for SceneGraphBackend below: a missing key would read as an empty string
    // as well, and just the number 8 shows that it was written. It also catches an added key.
    QCOMPARE(config.childKeys().size(), 8);
    QCOMPARE(config.value("DefaultConfig").toString(), QStringLiteral("true"));
    QCOMPARE(config.value("EnableHighDpiScaling").toString(), QStringLiteral("true"));
    QCOMPARE(config.value("RenderLoop").toString(), QStringLiteral("threaded"));
    QCOMPARE(config.value("OpenGlMode").toString(), QStringLiteral("desktop"));
    QCOMPARE(config.value("SceneGraphBackend").toString(), QString());
    QCOMPARE(config.value("Rhi").toString(), QStringLiteral("true"));
    QCOMPARE(config.value("RhiSoftwareRenderer").toString(), QStringLiteral("false"));
    QCOMPARE(config.value("DebugInfo").toString(), QStringLiteral("false"));

    const QString log = readFile(program.dataDir() + "/log/log.log");
    QVERIFY2(log.contains(" | Info     | "), qPrintable(log));
    QVERIFY(log.contains(QStringLiteral("the logger initialized [%1]").arg(program.dataDir())));

    // Only the user may read what the program keeps.
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup
                                            | QFileDevice::WriteOther | QFileDevice::ExeGroup | QFileDevice::ExeOther;
    // The mask keeps the group and other bits: mode 0600 leaves nothing and passes, 0640 leaves
    // ReadGroup and fails.
    for (const QString& path : {program.dataDir(), program.dataDir() + "/config.ini", program.dataDir() + "/log/log.log"})
        QVERIFY2(!(QFile::permissions(path) & others), qPrintable(path));
}

void TestProgram::existingConfigKept()
{
    Program program;
    QVERIFY(QDir().mkpath(program.dataDir()));
    // Three of the eight keys are given, so the comparison byte by byte also shows that the
    // program neither adds the missing ones nor rewrites the file.
    const QByteArray own = "[graphic]\nDefaultConfig=false\nSceneGraphBackend=software\nDebugInfo=true\n";
    {
        // The inner block closes the file, and so writes it out, before the program starts.
        QFile file(program.dataDir() + "/config.ini");
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(own);
    }
    const Run run = program.run({}, "quit.qml");
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(readFile(program.dataDir() + "/config.ini").toUtf8(), own);
}

void TestProgram::withoutPath()
{
    Program program;
    // The program itself can still be started, because LUMELO_PROGRAM is a path and needs no
    // search.
    program.env().remove("PATH");
    const Run run = program.run({}, "quit.qml");
    QCOMPARE(run.status, QProcess::NormalExit);
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains("PATH doesn't exist!\ncan't apply the lib path\n"), qPrintable(run.err));
    // The start must stop before the default settings are written.
    QVERIFY(!QFile::exists(program.dataDir() + "/config.ini"));
}

void TestProgram::rootObjectFails()
{
    Program program;
    const Run run = program.run({}, "broken.qml");
    QCOMPARE(run.status, QProcess::NormalExit);
    QCOMPARE(run.exitCode, 255); // -1 as an exit status
    QVERIFY(readFile(program.dataDir() + "/log/log.log").contains("NoSuchModule"));
}

void TestProgram::loadsBothPlugins()
{
    const QString plugins = QString::fromLocal8Bit(qgetenv("LUMELO_QML_PLUGINS"));
    // With LUMELO_QML_PLUGINS unset the paths begin at the root folder, are not found, and the
    // test is skipped too.
    if (!QFile::exists(plugins + "/orvane/folion/qmlcomponents/libFolionQml.so")
        || !QFile::exists(plugins + "/orvane/zelreader/libZelReaderQml.so"))
        QSKIP("the QML plug-ins are not built in this tree");
    Program program;
    const Run run = program.run({}, "plugins.qml");
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    const QString log = readFile(program.dataDir() + "/log/log.log");
    // Any mention of "plugin" in the log counts as a failure, so a harmless new log line with that
    // word would break this test.
    QVERIFY2(!log.contains("plugin") && !log.contains("is not installed"), qPrintable(log));
}

void TestProgram::handsBooksToTheRunningProgram()
{
    Program program;
    const QString pdf = testsupport::fixturePath("outline.pdf");
    const QString took = "took: " + QUrl::fromLocalFile(pdf).toString();
    const QString socket = program.runtimeDir() + "/lumelo.socket";
    const QString log = program.dataDir() + "/log/log.log";
    // A light window: under the sanitizers the real one keeps its event loop too busy to answer.
    QProcess first;
    program.start(first, {}, "books.qml");
    QVERIFY(first.waitForStarted(30000));
    // start() returns long before the program listens. A second start made too early would find
    // nobody to take its book.
    QTRY_VERIFY_WITH_TIMEOUT(readFile(log).contains("listening for later starts at " + socket), 180000);

    // A later start hands its book over and ends; the first one takes it.
    const Run second = program.run({pdf}, "books.qml");
    QCOMPARE(second.exitCode, 0);
    QVERIFY2(second.out.contains("handed over to the running program") || readFile(log).contains("handed over"),
             qPrintable(second.out));
    // The second process can end before the first has handled the book, so the log is polled
    // rather than read once.
    QTRY_VERIFY_WITH_TIMEOUT(readFile(log).contains(took), 60000);
    QCOMPARE(first.state(), QProcess::Running);

    // A program that crashed leaves its socket; the next start takes it over and runs itself.
    first.kill();
    // kill() gives the program no chance to clean up, which is how the socket file comes to be
    // left behind.
    QVERIFY(first.waitForFinished(30000));
    QVERIFY(QFile::exists(socket));
    QProcess next;
    program.start(next, {pdf}, "books.qml");
    QVERIFY(next.waitForStarted(30000));
    QTRY_VERIFY_WITH_TIMEOUT(readFile(log).contains("taking over the socket"), 180000);
    // Both programs write to the same log, so the line from the first handover is still there and
    // this start must add exactly one more.
    QTRY_VERIFY_WITH_TIMEOUT(readFile(log).count(took) == 2, 180000);
    next.terminate();
    if (!next.waitForFinished(30000))
        next.kill();
}

void TestProgram::followsTheProxySettings()
{
    // A proxy on 127.0.0.1: the book's host is never looked up, the proxy is asked for it.
    QTcpServer proxy;
    // Without a port number the system picks a free one, which serverPort() then reports.
    QVERIFY(proxy.listen(QHostAddress::LocalHost));
    Program program;
    program.env().insert("http_proxy", QStringLiteral("http://127.0.0.1:%1").arg(proxy.serverPort()));
    // An exception list inherited from the machine could let the program go round the proxy.
    program.env().remove("no_proxy");
    program.env().remove("NO_PROXY");
    QProcess lumelo;
    program.start(lumelo, {"http://books.example/a%20book.pdf"});
    QVERIFY(lumelo.waitForStarted(30000));
    QVERIFY(proxy.waitForNewConnection(60000));
    QTcpSocket* socket = proxy.nextPendingConnection();
    QByteArray request;
    // TCP may deliver the request in pieces, so reading goes on until the first line is complete
    // or 20 seconds bring nothing new.
    while (!request.contains("\r\n") && socket->waitForReadyRead(20000))
        request += socket->readAll();
    // A proxy gets the full address in the request line, not just the path, and the space must
    // still be encoded as %20.
    QVERIFY2(request.contains(" http://books.example/a%20book.pdf HTTP/1.1"), request.constData());
    socket->write("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    // No event loop runs here to send the buffered answer, so it is pushed out by hand.
    socket->flush();
    lumelo.terminate();
    if (!lumelo.waitForFinished(30000))
        lumelo.kill();
}

QTEST_GUILESS_MAIN(TestProgram)
#include "tst_program.moc"
