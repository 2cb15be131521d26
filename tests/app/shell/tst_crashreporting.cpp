// Crash reporting in front of the logging chain, and our crash-report client under it.
#include "shell/CrashReporting.h"
#include "shell/sentry/ReportQueue.h"
#include "shell/sentry/ReportUploader.h"
#include "shell/sentry/sentry.h"

#include <testsupport/TempFiles.h>

#include <httplib.h>

#include <QCoreApplication>
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QtTest>

#include <atomic>
#include <csignal>
#include <sys/mman.h>
#include <mutex>
#include <thread>

using lumelo::CrashReporting;
using lumelo::ReportQueue;

namespace {

// Parent and child both build their paths from the same data path, so the parent can read here
// what a dead child left behind.
QString reportsOf(const QString& dataPath)
{
    return dataPath + "/reports";
}

// Gives bare names, sorted, so callers put reportsOf() in front to open one. Crash records end in
// .crash and are not counted here. A missing folder also gives an empty list.
QStringList eventFiles(const QString& dataPath)
{
    return QDir(reportsOf(dataPath)).entryList({"*.json"}, QDir::Files, QDir::Name);
}

// A file that can't be opened or parsed gives an empty object, so the caller's field comparisons
// fail instead of the helper.
QJsonObject readEvent(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

// Child side: starts reporting and then dies the way it was asked to.
int runCase(const QByteArray& name, const QString& dataPath)
{
    // Has to come before the fault, so that reporting is up when the process dies. The "restart"
    // case needs nothing more than this call: it is where a record left by an earlier run gets
    // picked up.
    CrashReporting::startCrashReporting(dataPath, QtWarningMsg);
    if (name == "segv") {
        // A page we may not touch: a real fault, which the sanitizers leave to the handlers.
        void* page = mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        *static_cast<volatile int*>(page) = 1;
    } else if (name == "abort") {
        std::abort();
    } else if (name == "fpe") {
        // Raised directly, because an integer division by zero is undefined in C++ and does not
        // trap on every processor.
        std::raise(SIGFPE);
    } else if (name == "fatal") {
        // Leaves two traces: the message goes through the logging chain first, then qFatal aborts
        // the process.
        qFatal("fatal-message");
    } else if (name == "restart") {
        CrashReporting::stop();
        return 0;
    }
    // Reached when the name matches no case or the process outlived its fault. 3 is neither the 0
    // of a clean restart nor the -1 runChild gives for a crash, so the parent's comparison fails.
    return 3;
}

// Runs this same executable again, with the case name and folder in the environment; main() sees
// the name and goes to runCase() instead of the tests. Blocks until the child ends, for at most 60
// seconds.
int runChild(const QByteArray& name, const QString& dataPath, QString* err = nullptr)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("TST_CRASH_CASE", QString::fromLatin1(name));
    env.insert("TST_CRASH_DIR", dataPath);
    // Let our handlers see the signals even under the sanitizers.
    env.insert("ASAN_OPTIONS", "detect_leaks=0:handle_segv=0:handle_abort=0:handle_sigfpe=0:handle_sigbus=0:allow_user_segv_handler=1");
    env.insert("UBSAN_OPTIONS", "halt_on_error=1:handle_segv=0:handle_sigfpe=0:handle_abort=0");
    process.setProcessEnvironment(env);
    process.start(QCoreApplication::applicationFilePath(), QStringList());
    process.waitForFinished(60000);
    if (err)
        *err = QString::fromUtf8(process.readAllStandardError());
    // -1 stands for death by a signal. It can't be mistaken for an exit code, which is 0 to 255 on
    // POSIX systems.
    return process.exitStatus() == QProcess::CrashExit ? -1 : process.exitCode();
}

// A crash-report server on 127.0.0.1 that accepts what it is given.
class StoreServer
{
public:
    // The route is set before the thread starts listening, so no request can arrive without a
    // handler. The handler runs on the server's own threads, hence the lock around all it touches.
    StoreServer()
    {
        // The captured digits are the project: a post to /api/42/store/ stores "42".
        m_server.Post(R"(/api/(\d+)/store/)", [this](const httplib::Request& request, httplib::Response& response) {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_bodies.push_back(request.body);
            m_auth = request.get_header_value("X-Sentry-Auth");
            m_project = request.matches[1];
            response.status = m_status;
            response.set_content("{}", "application/json");
        });
        // The system picks a free port, so parallel runs don't collide. Binding here and not on
        // the thread means port() is right as soon as the constructor returns.
        m_port = m_server.bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
    }
    // The order matters: listen_after_bind() returns only once the server is stopped, so joining
    // first would wait forever.
    ~StoreServer()
    {
        m_server.stop();
        m_thread.join();
    }
    int port() const { return m_port; }
    // Takes effect from the next request handled. The body is recorded whatever the status, so
    // refused reports count in bodies() too.
    void setStatus(int status)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_status = status;
    }
    // Returns a copy made under the lock, so a test can poll the size while the handler appends.
    std::vector<std::string> bodies()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_bodies;
    }
    std::string auth()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_auth;
    }
    std::string project()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_project;
    }

private:
    httplib::Server m_server;
    std::thread m_thread;
    int m_port = 0;
    // Guards the bodies, auth, project and status, which the test thread and the server's threads
    // share. The port needs no lock: it is written before the thread starts.
    std::mutex m_mutex;
    std::vector<std::string> m_bodies;
    std::string m_auth;
    std::string m_project;
    int m_status = 200;
};

} // namespace

// QtTest runs the slots in the order declared. Reporting is started in this process by
// initTestCase() and stopped by cleanupTestCase(); cases that must die do so in a child process
// with a folder of their own, which the parent then inspects.
class TestCrashReporting : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void levels();
    void messagesBecomeEvents_data();
    void messagesBecomeEvents();
    void crashRecordFoundAtNextStart_data();
    void crashRecordFoundAtNextStart();
    void fatalMessageIsReported();
    void dsn_data();
    void dsn();
    void sentOnceAccepted();
    void queueIsBounded();
    void cleanupTestCase();

private:
    // Shared by the whole run, so event files pile up from row to row. Tests on it compare the
    // folder before and after instead of expecting it empty.
    testsupport::TempFiles m_data;
};

void TestCrashReporting::initTestCase()
{
    CrashReporting::startCrashReporting(m_data.path(), QtWarningMsg);
    QVERIFY(QDir(reportsOf(m_data.path())).exists());
}

// Qt's message types are not numbered by severity: QtInfoMsg is 4, above QtFatalMsg at 3.
// Comparing the raw values would put info on top, so both mappings are pinned here.
void TestCrashReporting::levels()
{
    QCOMPARE(CrashReporting::sentryLevel(QtDebugMsg), -1);
    QCOMPARE(CrashReporting::sentryLevel(QtInfoMsg), 0);
    QCOMPARE(CrashReporting::sentryLevel(QtWarningMsg), 1);
    QCOMPARE(CrashReporting::sentryLevel(QtCriticalMsg), 2);
    QCOMPARE(CrashReporting::sentryLevel(QtFatalMsg), 3);
    QCOMPARE(CrashReporting::rank(QtInfoMsg), 1);
    // A value outside the enum ranks 0, below info's 1.
    QCOMPARE(CrashReporting::rank(static_cast<QtMsgType>(42)), 0);
}

// An empty level means the message must leave no event: debug and info lie below the QtWarningMsg
// threshold given at the start.
void TestCrashReporting::messagesBecomeEvents_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("level");
    QTest::newRow("debug") << int(QtDebugMsg) << QString();
    QTest::newRow("info") << int(QtInfoMsg) << QString();
    QTest::newRow("warning") << int(QtWarningMsg) << "warning";
    QTest::newRow("critical") << int(QtCriticalMsg) << "error";
}

void TestCrashReporting::messagesBecomeEvents()
{
    QFETCH(int, type);
    QFETCH(QString, level);
    const QStringList before = eventFiles(m_data.path());
    // The quotation marks are outside ASCII, so the comparison below also proves the text survives
    // the trip through JSON.
    const QString text = QStringLiteral("message %1 «%2»").arg(type).arg(QTest::currentDataTag());
    const QLoggingCategory category("lumelo.test");
    switch (type) {
    case QtDebugMsg:
        // noquote() keeps QDebug from wrapping and escaping the string; otherwise the formatted
        // text would not equal it.
        qCDebug(category).noquote() << text;
        break;
    case QtInfoMsg:
        qCInfo(category).noquote() << text;
        break;
    case QtWarningMsg:
        qCWarning(category).noquote() << text;
        break;
    default:
        qCCritical(category).noquote() << text;
        break;
    }
    // Read with no wait, so the event file must be written before the logging call returns.
    QStringList added = eventFiles(m_data.path());
    for (const QString& name : before)
        added.removeAll(name);
    if (level.isEmpty()) {
        QVERIFY(added.isEmpty());
        return;
    }
    QCOMPARE(added.size(), 1);
    const QJsonObject event = readEvent(reportsOf(m_data.path()) + '/' + added.first());
    QCOMPARE(event.value("level").toString(), level);
    QCOMPARE(event.value("logger").toString(), QStringLiteral("lumelo.test"));
    QCOMPARE(event.value("message").toObject().value("formatted").toString(), text);
    QCOMPARE(event.value("release").toString(), QStringLiteral("%1@2.0.0.8").arg(QCoreApplication::applicationName()));
    // The file is named after the event's id.
    QCOMPARE(event.value("event_id").toString() + ".json", added.first());
    // What was logged is private: no one but the user reads a report.
    const QFileDevice::Permissions mode = QFile::permissions(reportsOf(m_data.path()) + '/' + added.first());
    QVERIFY(mode & QFileDevice::ReadOwner);
    // Only group and other bits are in the mask. QFile also reports bits for the current user,
    // which may be set and are left out.
    QCOMPARE(mode & (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther
                     | QFileDevice::WriteOther | QFileDevice::ExeOther),
             QFileDevice::Permissions());
}

void TestCrashReporting::crashRecordFoundAtNextStart_data()
{
    QTest::addColumn<QByteArray>("how");
    QTest::addColumn<int>("signalNumber");
    QTest::newRow("segmentation fault") << QByteArray("segv") << SIGSEGV;
    QTest::newRow("abort") << QByteArray("abort") << SIGABRT;
    QTest::newRow("floating point") << QByteArray("fpe") << SIGFPE;
}

// Two child runs share one folder: the first dies and leaves a crash record, the second starts
// normally and turns it into an event.
void TestCrashReporting::crashRecordFoundAtNextStart()
{
    QFETCH(QByteArray, how);
    QFETCH(int, signalNumber);
    testsupport::TempFiles data;
    QCOMPARE(runChild(how, data.path()), -1);

    const QStringList records = QDir(reportsOf(data.path())).entryList({"*.crash"}, QDir::Files);
    QCOMPARE(records.size(), 1);
    QFile record(reportsOf(data.path()) + '/' + records.first());
    QVERIFY(record.open(QIODevice::ReadOnly));
    const QByteArray content = record.readAll();
    // The signal must be the first line and the time the second; a segmentation fault on Linux
    // starts with "signal=11".
    QVERIFY2(content.startsWith("signal=" + QByteArray::number(signalNumber) + "\ntime="), content.constData());
    QVERIFY(content.contains("\nrelease="));
    record.close();

    // The record must be gone after the restart, with exactly one event in its place, so later
    // starts don't report the same crash again.
    QCOMPARE(runChild("restart", data.path()), 0);
    QVERIFY(QDir(reportsOf(data.path())).entryList({"*.crash"}, QDir::Files).isEmpty());
    const QStringList events = eventFiles(data.path());
    QCOMPARE(events.size(), 1);
    const QJsonObject event = readEvent(reportsOf(data.path()) + '/' + events.first());
    QCOMPARE(event.value("level").toString(), QStringLiteral("fatal"));
    QVERIFY(event.value("message").toObject().value("formatted").toString().contains(
        QStringLiteral("signal %1").arg(signalNumber)));
}

void TestCrashReporting::fatalMessageIsReported()
{
    testsupport::TempFiles data;
    QString err;
    QCOMPARE(runChild("fatal", data.path(), &err), -1);
    // Reporting sits in front of the logging chain and must still pass the message on to stderr.
    QVERIFY(err.contains("fatal-message"));
    const QStringList events = eventFiles(data.path());
    // There was no restart in between, so the dying process itself wrote this event before the
    // abort.
    QCOMPARE(events.size(), 1);
    QCOMPARE(readEvent(reportsOf(data.path()) + '/' + events.first()).value("level").toString(), QStringLiteral("fatal"));
    // The abort that follows the message leaves its crash record too.
    QCOMPARE(QDir(reportsOf(data.path())).entryList({"*.crash"}, QDir::Files).size(), 1);
}

// An empty store address means the DSN must be refused.
void TestCrashReporting::dsn_data()
{
    QTest::addColumn<QByteArray>("dsn");
    QTest::addColumn<QString>("store");
    QTest::newRow("https") << QByteArray("https://abc123@reports.example.org/42") << "https://reports.example.org/api/42/store/";
    // The last path segment is the project and anything before it stays in front of "api": /sub/7
    // becomes /sub/api/7/store/. The key k leaves the address and goes into the auth header.
    QTest::newRow("port and prefix") << QByteArray("http://k@127.0.0.1:9000/sub/7") << "http://127.0.0.1:9000/sub/api/7/store/";
    QTest::newRow("no key") << QByteArray("https://reports.example.org/42") << QString();
    QTest::newRow("no project") << QByteArray("https://k@reports.example.org/") << QString();
    QTest::newRow("other scheme") << QByteArray("ftp://k@reports.example.org/42") << QString();
    QTest::newRow("garbage") << QByteArray("not a dsn") << QString();
}

void TestCrashReporting::dsn()
{
    QFETCH(QByteArray, dsn);
    QFETCH(QString, store);
    QUrl url;
    QByteArray auth;
    // The address and auth are checked only when parsing succeeds; nothing is asked of them after
    // a refusal.
    QCOMPARE(lumelo::ReportUploader::parseDsn(dsn, &url, &auth), !store.isEmpty());
    if (!store.isEmpty()) {
        QCOMPARE(url.toString(), store);
        QVERIFY(auth.startsWith("Sentry sentry_version=7"));
        QVERIFY(auth.endsWith("sentry_key=" + QUrl(QString::fromUtf8(dsn)).userName().toUtf8()));
    }
}

void TestCrashReporting::sentOnceAccepted()
{
    StoreServer server;
    // Set before the client starts, so the first attempt is sure to be refused.
    server.setStatus(503);
    testsupport::TempFiles data;
    const QByteArray dsn = "http://publickey@127.0.0.1:" + QByteArray::number(server.port()) + "/42";

    sentry_options_t* options = sentry_options_new();
    sentry_options_set_dsn(options, dsn.constData());
    sentry_options_set_database_path(options, data.path().toUtf8().constData());
    sentry_options_set_release(options, "Lumelo@2.0.0.8");
    QCOMPARE(sentry_init(options), 0);

    // A server that is down keeps the report queued.
    sentry_capture_event(sentry_value_new_message_event(SENTRY_LEVEL_WARNING, "default", "first report"));
    QTRY_COMPARE(server.bodies().size(), size_t(1));
    // The server counts the body before its 503 goes out. The wait gives the client time to act on
    // that answer, so a report wrongly deleted would show.
    QTest::qWait(200);
    QCOMPARE(eventFiles(data.path()).size(), 1);

    // Restarting picks the queue up again; an accepted report is removed.
    server.setStatus(200);
    // Same folder and DSN, but new options, as the first set was handed to sentry_init(). No event
    // is captured this time: what is sent can only come from the queue.
    options = sentry_options_new();
    sentry_options_set_dsn(options, dsn.constData());
    sentry_options_set_database_path(options, data.path().toUtf8().constData());
    QCOMPARE(sentry_init(options), 0);
    // The file goes only after the 200 is back, so by then the server has both posts: one refused
    // and one accepted, two bodies.
    QTRY_VERIFY(eventFiles(data.path()).isEmpty());
    QCOMPARE(server.bodies().size(), size_t(2));
    const QJsonObject sent = QJsonDocument::fromJson(QByteArray::fromStdString(server.bodies().back())).object();
    QCOMPARE(sent.value("message").toObject().value("formatted").toString(), QStringLiteral("first report"));
    QCOMPARE(server.project(), std::string("42"));
    QVERIFY(server.auth().find("sentry_key=publickey") != std::string::npos);

    sentry_close();
}

void TestCrashReporting::queueIsBounded()
{
    testsupport::TempFiles data;
    ReportQueue queue(data.filePath("reports"));
    QVERIFY(queue.prepare());
    for (int i = 0; i < ReportQueue::MaxPending; ++i)
        QVERIFY(queue.add(ReportQueue::newId(), QJsonObject{{"n", i}}));
    // The queue now holds MaxPending reports, so one more is refused. Removing one below makes
    // room for exactly one, which leaves it full again for the crash record.
    QVERIFY(!queue.add(ReportQueue::newId(), QJsonObject{{"n", -1}}));
    queue.remove(queue.pending().first());
    QVERIFY(queue.add(ReportQueue::newId(), QJsonObject{{"n", -2}}));

    // A crash record is taken even when the queue is full.
    QFile record(data.filePath("reports/1-1.crash"));
    QVERIFY(record.open(QIODevice::WriteOnly));
    record.write("signal=11\ntime=1700000000\nrelease=Lumelo@2.0.0.8\n");
    record.close();
    // Returns the signals of the records it took; the 11 written above is SIGSEGV on Linux.
    QCOMPARE(queue.adoptCrashRecords(), QList<int>{SIGSEGV});
    QCOMPARE(queue.pending().size(), ReportQueue::MaxPending + 1);
}

void TestCrashReporting::cleanupTestCase()
{
    CrashReporting::stop();
    // After the stop, messages are only passed on.
    const int before = eventFiles(m_data.path()).size();
    // A warning made an event while reporting was on, so an unchanged count shows that the stop
    // took effect.
    qWarning("not reported");
    QCOMPARE(eventFiles(m_data.path()).size(), before);
}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Checked before any test object exists: a child that went on to the tests would start
    // children of its own. The application object comes first because applicationFilePath() and
    // applicationName() depend on it.
    const QByteArray name = qgetenv("TST_CRASH_CASE");
    if (!name.isEmpty())
        return runCase(name, qEnvironmentVariable("TST_CRASH_DIR"));
    TestCrashReporting test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_crashreporting.moc"
