// Logging takes over the process's message handler once, so every case runs in a child
// process: this test program started again with TST_LOGGER_CASE set.
#include "shell/Logger.h"
#include "shell/OfflineLogger.h"
#include "shell/UrlRedaction.h"
#include "filereader/FileReader.h"

#include <httpserver/HttpTestServer.h>

#include <testsupport/TempFiles.h>

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QThread>
#include <QtTest>

#include <vector>

using lumelo::Logger;
using lumelo::OfflineLogger;

namespace {

// manyThreads checks the logs against these two numbers: 8 threads with 2000 messages each make
// 16000 lines. At roughly 80 bytes a line that is about 1.3 MB. The test needs enough text for a
// rotation, so lowering either number can make its archive check fail.
constexpr int ThreadCount = 8;
constexpr int LinesPerThread = 2000;

// Child side. Returns the process exit code.
int runCase(const QByteArray& name, const QString& dir, const QByteArray& argument)
{
    // Level 4 drops debug messages, so two lines remain for levelFourAndClose to find. The
    // messages after close() must reach neither the file nor the console.
    if (name == "levels") {
        Logger::init(dir, 4);
        qDebug("debug-line");
        qInfo("info-line");
        qWarning("warning-line");
        Logger::close();
        qInfo("after-close");
        qCritical("after-close");
        return 0;
    }
    // OfflineLogger is used directly here: it writes the bare message to log.log in dir itself,
    // while Logger writes formatted lines to log/log.log below it. There is no close(), so the
    // line must be on disk by the time the process has ended.
    if (name == "size") {
        OfflineLogger::init(dir, argument.toLongLong(), 5);
        qInfo("accepted");
        return 0;
    }
    if (name == "count") {
        OfflineLogger::init(dir, 65536, argument.toInt());
        return 0;
    }
    if (name == "rotation") {
        OfflineLogger::init(dir, 65536, 5);
        // A line is 15 bytes of prefix such as "file-1 line-00 ", 990 of filler and a newline.
        // After 65 lines the file has 65390 bytes, still below the limit of 65536; the 66th takes
        // it to 66396.
        const QByteArray filler(990, 'x');
        // 66 lines of 1006 bytes pass 64 KiB only with the last one: the 67th starts a rotation.
        for (int file = 1; file <= 7; ++file) {
            // Seven groups of 66 lines cause six rotations, at the first line of groups 2 to 7, so
            // a log file holds exactly one group.
            for (int line = 0; line < 66; ++line)
                qInfo("file-%d line-%02d %s", file, line, filler.constData());
        }
        OfflineLogger::close();
        return 0;
    }
    if (name == "threads") {
        Logger::init(dir, 4);
        std::vector<QThread*> threads;
        for (int t = 0; t < ThreadCount; ++t) {
            // t is captured by value because the loop changes it while earlier threads are already
            // running.
            threads.push_back(QThread::create([t] {
                for (int i = 0; i < LinesPerThread; ++i)
                    qInfo("thread-%d message-%d end", t, i);
            }));
            threads.back()->start();
        }
        // Joining comes before close() so that no message arrives after the log is closed, and
        // before delete because a QThread must not be destroyed while it runs.
        for (QThread* thread : threads) {
            thread->wait();
            delete thread;
        }
        Logger::close();
        return 0;
    }
    if (name == "ticket") {
        // A download link with its ticket fails: the messages name the link, never the ticket.
        Logger::init(dir, 4);
        testsupport::HttpTestServer server;
        if (!server.start())
            return 3;
        server.serveStatus(QStringLiteral("/books/7.pdf"), 403);
        QUrl link = server.url(QStringLiteral("/books/7.pdf"));
        // The password and the ticket both contain SECRET, the one word ticketInNoLogOrReport
        // searches for.
        link.setUserInfo(QStringLiteral("reader:SECRETPASSWORD"));
        link.setQuery(QStringLiteral("ticket=SECRETTICKET&expires=1"));
        FileReader reader;
        // The spy must exist before setUrl() starts the load. wait() then runs the event loop for
        // up to 30 seconds; exit code 4 means that no failure was reported.
        QSignalSpy failed(&reader, &FileReader::loadFailed);
        reader.setUrl(link);
        if (!failed.wait(30000))
            return 4;
        // The link goes out as a QUrl, as a quoted string and as fully encoded plain text, so the
        // ticket has to disappear from three different forms.
        qCritical() << "the download failed:" << link << link.toString();
        qWarning().noquote() << "as text:" << link.toString(QUrl::FullyEncoded);
        Logger::close();
        return 0;
    }
    if (name == "twice") {
        Logger::init(dir, 4);
        Logger::init(dir, 4);
        Logger::close();
        return 0;
    }
    // An unknown name ends with a code of its own. The tests that expect a refusal accept any
    // non-zero code, which is why they look for the message on the console too.
    return 2;
}

// QProcess gives a meaningful exit code just for a normal exit, so a test that expects a refusal
// has to look at status as well: an abort shows as CrashExit.
struct Child
{
    int exitCode = 0;
    QProcess::ExitStatus status = QProcess::NormalExit;
    QString err;
};

// Starts this executable again with the case, folder and argument in environment variables, which
// main() passes on to runCase(). The command line stays empty, so options given to the test run
// don't reach the child. The call blocks until the child ends or two minutes have passed.
Child runChild(const QByteArray& name, const QString& dir, const QByteArray& argument = QByteArray())
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("TST_LOGGER_CASE", QString::fromLatin1(name));
    env.insert("TST_LOGGER_DIR", dir);
    env.insert("TST_LOGGER_ARG", QString::fromLatin1(argument));
    // A child that aborts on purpose must not leave a core dump or an ASan report behind.
    env.insert("ASAN_OPTIONS", "detect_leaks=0:handle_abort=0");
    process.setProcessEnvironment(env);
    process.start(QCoreApplication::applicationFilePath(), QStringList());
    process.waitForFinished(120000);
    Child child;
    child.exitCode = process.exitCode();
    child.status = process.exitStatus();
    child.err = QString::fromUtf8(process.readAllStandardError());
    return child;
}

// A missing file gives an empty list, so callers notice it through their line counts. Empty parts
// are skipped because the newline at the end of the file would otherwise count as one more line.
QStringList readLines(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
}

} // namespace

// Qt Test runs the private slots in the order of declaration and feeds a test from the slot of the
// same name with _data. Tests of static functions call them in this process; those that need an
// installed logger go through runChild() with a temporary folder of their own and read the files
// left there.
class TestLogger : public QObject
{
    Q_OBJECT

private slots:
    void levelNames();
    void filterRules_data();
    void filterRules();
    void lineFormat();
    void levelFourAndClose();
    void secondInitRefused();
    void sizeLimit_data();
    void sizeLimit();
    void fileCountLimit();
    void sixthRotationDeletesOldest();
    void archiveNamesKeepOrder();
    void manyThreads();
    void redaction_data();
    void redaction();
    void ticketInNoLogOrReport();
};

// The names are padded to eight characters, the length of "Critical", so that the columns of the
// log line up. A value outside the enum gives an empty string.
void TestLogger::levelNames()
{
    QCOMPARE(Logger::levelName(QtDebugMsg), QStringLiteral("Debug   "));
    QCOMPARE(Logger::levelName(QtInfoMsg), QStringLiteral("Info    "));
    QCOMPARE(Logger::levelName(QtWarningMsg), QStringLiteral("Warning "));
    QCOMPARE(Logger::levelName(QtCriticalMsg), QStringLiteral("Critical"));
    QCOMPARE(Logger::levelName(QtFatalMsg), QStringLiteral("Fatal   "));
    QCOMPARE(Logger::levelName(static_cast<QtMsgType>(42)), QString());
}

void TestLogger::filterRules_data()
{
    // The levels are not a plain scale: from 1 to 3 more and more types are switched off, while 4
    // switches off the least, debug alone. Numbers outside 1 to 4 give no rules.
    QTest::addColumn<int>("level");
    QTest::addColumn<QString>("rules");
    QTest::newRow("1") << 1 << "*.debug=false\n*.info=false";
    QTest::newRow("2") << 2 << "*.debug=false\n*.info=false\n*.warning=false";
    QTest::newRow("3") << 3 << "*.debug=false\n*.info=false\n*.warning=false\n*.critical=false";
    QTest::newRow("4") << 4 << "*.debug=false";
    QTest::newRow("0") << 0 << "";
    QTest::newRow("5") << 5 << "";
}

void TestLogger::filterRules()
{
    QFETCH(int, level);
    QFETCH(QString, rules);
    QCOMPARE(Logger::filterRules(level), rules);
}

void TestLogger::lineFormat()
{
    // The file name loses its folder and just the last suffix, so "Net.Controller.cpp" becomes
    // "Net.Controller". The %1 in the message must come through as it is, which fails if the
    // message is put in before a later arg() call.
    const QMessageLogContext context("/src/app/store/Net.Controller.cpp", 71, "f()", "default");
    const QString line = Logger::formatLine(QtCriticalMsg, context, QStringLiteral("100% wrong %1 [71847]"));
    QVERIFY2(QRegularExpression(R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3} \| Critical \| 71 \| Net\.Controller \| 100% wrong %1 \[71847\]$)")
                 .match(line)
                 .hasMatch(),
             qPrintable(line));

    const QMessageLogContext none;
    QVERIFY(Logger::formatLine(QtInfoMsg, none, "x").endsWith(" | Info     | 0 |  | x"));
}

void TestLogger::levelFourAndClose()
{
    testsupport::TempFiles temp;
    const Child child = runChild("levels", temp.path());
    QCOMPARE(child.exitCode, 0);
    const QStringList lines = readLines(temp.filePath("log/log.log"));
    QCOMPARE(lines.size(), 2);
    QVERIFY(lines[0].contains(QRegularExpression(R"( \| Info     \| \d+ \| tst_logger \| info-line$)")));
    QVERIFY(lines[1].contains(" | Warning  | ") && lines[1].endsWith("| warning-line"));
    // The console gets the same formatted lines, and nothing after close.
    QVERIFY2(child.err.contains("| info-line"), qPrintable(child.err));
    QVERIFY(!child.err.contains("debug-line"));
    QVERIFY(!child.err.contains("after-close"));
}

void TestLogger::secondInitRefused()
{
    testsupport::TempFiles temp;
    const Child child = runChild("twice", temp.path());
    QCOMPARE(child.exitCode, 0);
    // The refusal is itself a line in the first log, and the child still ends normally.
    QVERIFY(readLines(temp.filePath("log/log.log")).filter("the logger is already initialized").size() == 1);
}

void TestLogger::sizeLimit_data()
{
    QTest::addColumn<QByteArray>("size");
    QTest::addColumn<bool>("accepted");
    // The limit is inclusive: 64 * 1024 = 65536 is accepted and one byte less is refused.
    QTest::newRow("65535") << QByteArray("65535") << false;
    QTest::newRow("65536") << QByteArray("65536") << true;
}

void TestLogger::sizeLimit()
{
    QFETCH(QByteArray, size);
    QFETCH(bool, accepted);
    testsupport::TempFiles temp;
    const Child child = runChild("size", temp.path(), size);
    if (accepted) {
        QCOMPARE(child.status, QProcess::NormalExit);
        QCOMPARE(child.exitCode, 0);
        QCOMPARE(readLines(temp.filePath("log.log")), QStringList{"accepted"});
    } else {
        // Both an abort and a non-zero exit count as a refusal. The message below ties it to the
        // size check and not to some other failure.
        QVERIFY(child.status == QProcess::CrashExit || child.exitCode != 0);
        QVERIFY2(child.err.contains("max file size property can not be less than 64KB"), qPrintable(child.err));
    }
}

void TestLogger::fileCountLimit()
{
    testsupport::TempFiles temp;
    const Child child = runChild("count", temp.path(), "0");
    QVERIFY(child.status == QProcess::CrashExit || child.exitCode != 0);
    QVERIFY2(child.err.contains("the file count can't be less than 1"), qPrintable(child.err));
    QCOMPARE(runChild("count", temp.path(), "1").exitCode, 0);
}

void TestLogger::sixthRotationDeletesOldest()
{
    testsupport::TempFiles temp;
    const Child child = runChild("rotation", temp.path());
    QCOMPARE(child.exitCode, 0);

    const QStringList archives = QDir(temp.path()).entryList({"log-*.log"}, QDir::Files, QDir::Name);
    QCOMPARE(archives.size(), 5);
    // The oldest archive (the lines of file 1) is gone; files 2 to 6 remain, in order by name.
    for (int i = 0; i < 5; ++i) {
        // Sorted by name, the archives run from oldest to newest, so index 0 holds file 2 and
        // index 4 holds file 6.
        const QStringList lines = readLines(temp.filePath(archives[i]));
        QCOMPARE(lines.size(), 66);
        QVERIFY2(lines.first().startsWith(QStringLiteral("file-%1 line-00").arg(i + 2)), qPrintable(archives[i]));
        QVERIFY(lines.last().startsWith(QStringLiteral("file-%1 line-65").arg(i + 2)));
    }
    const QStringList current = readLines(temp.filePath("log.log"));
    // The current log is already over the limit with its 66 lines. It stays in place because a
    // rotation waits for the next message.
    QCOMPARE(current.size(), 66);
    QVERIFY(current.first().startsWith("file-7 line-00"));
}

void TestLogger::archiveNamesKeepOrder()
{
    testsupport::TempFiles temp;
    const QString time = "2024-05-01-10-00-00";
    QCOMPARE(OfflineLogger::archiveName(temp.path(), time), "log-" + time + ".log");
    // archiveName() looks at the files in the folder, so the first name must be taken on disk
    // before the second call can yield _001.
    temp.write("log-" + time + ".log", "1");
    const QString second = OfflineLogger::archiveName(temp.path(), time);
    QCOMPARE(second, "log-" + time + "_001.log");
    temp.write(second, "2");
    temp.write("log-2024-05-01-10-00-01.log", "3");
    // The order rests on character codes: "." sorts before "_", so the plain name precedes its
    // _001, and both precede the next second because "00" sorts before "01".
    QCOMPARE(QDir(temp.path()).entryList({"log-*.log"}, QDir::Files, QDir::Name),
             QStringList({"log-" + time + ".log", second, "log-2024-05-01-10-00-01.log"}));
}

void TestLogger::manyThreads()
{
    testsupport::TempFiles temp;
    const Child child = runChild("threads", temp.path());
    QCOMPARE(child.exitCode, 0);

    QStringList lines;
    for (const QString& name : QDir(temp.filePath("log")).entryList({"*.log"}, QDir::Files))
        lines += readLines(temp.filePath("log/" + name));
    // Enough lines to rotate once in the middle of it.
    QVERIFY(QDir(temp.filePath("log")).entryList({"log-*.log"}, QDir::Files).size() >= 1);

    // The pattern is anchored at both ends, so a line into which another thread has written does
    // not match.
    const QRegularExpression whole(R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3} \| Info     \| \d+ \| tst_logger \| thread-(\d+) message-(\d+) end$)");
    QSet<QString> seen;
    QStringList broken;
    for (const QString& line : qAsConst(lines)) {
        const QRegularExpressionMatch match = whole.match(line);
        if (!match.hasMatch())
            broken << line;
        else
            seen.insert(match.captured(1) + ':' + match.captured(2));
    }
    QVERIFY2(broken.isEmpty(), qPrintable(broken.mid(0, 3).join('\n')));
    // Both counts are needed: if one message were lost and another written twice, there would
    // still be 16000 lines but just 15999 different ones.
    QCOMPARE(lines.size(), ThreadCount * LinesPerThread);
    QCOMPARE(seen.size(), ThreadCount * LinesPerThread);
}

void TestLogger::redaction_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("redacted");
    QTest::newRow("plain") << "no address here: a://" << "no address here: a://";
    QTest::newRow("query") << "failed https://h.example/b/7.pdf?ticket=abc&x=1 [40NF30]"
                           << "failed https://h.example/b/7.pdf [40NF30]";
    QTest::newRow("user info") << "http://u:pw@127.0.0.1:80/x" << "http://127.0.0.1:80/x";
    // The cut runs up to a space or a quote, so the closing parenthesis goes with the fragment. In
    // the next row the quotes survive for the same reason.
    QTest::newRow("fragment") << "(https://h/p#frag?q) end" << "(https://h/p end";
    QTest::newRow("quoted") << "QUrl(\"http://h/a?t=1\") and 'ftp://u@h/?x'" << "QUrl(\"http://h/a\") and 'ftp://h/'";
    QTest::newRow("two") << "http://a/?1 http://b/c?2" << "http://a/ http://b/c";
    // An @ after the first slash belongs to the path and must not be taken for the end of user
    // info.
    QTest::newRow("at in path") << "https://h/a@b?t" << "https://h/a@b";
}

void TestLogger::redaction()
{
    QFETCH(QString, text);
    QFETCH(QString, redacted);
    QCOMPARE(lumelo::UrlRedaction::redact(text), redacted);
}

void TestLogger::ticketInNoLogOrReport()
{
    testsupport::TempFiles temp;
    const Child child = runChild("ticket", temp.path());
    QVERIFY2(child.exitCode == 0, qPrintable(child.err));
    QVERIFY2(!child.err.contains("SECRET"), qPrintable(child.err));

    int files = 0;
    bool linkLogged = false;
    // Hidden files and subfolders are included, so the search covers whatever the child left
    // behind, not just the known logs.
    QDirIterator it(temp.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        QVERIFY2(!bytes.contains("SECRET"), qPrintable(file.fileName()));
        linkLogged = linkLogged || bytes.contains("/books/7.pdf");
        ++files;
    }
    // These checks keep the search from passing on an empty folder: two reports and a log must
    // exist, and the link without its ticket must be in one of them.
    QVERIFY(QDir(temp.filePath("reports")).entryList({"*.json"}, QDir::Files).size() >= 2);
    QVERIFY(files >= 3);
    QVERIFY(linkLogged);
}

int main(int argc, char** argv)
{
    // The child has to branch off before qExec(), which installs Qt Test's own message handler. It
    // still needs an application object, because the ticket case runs an event loop.
    const QByteArray name = qgetenv("TST_LOGGER_CASE");
    if (!name.isEmpty()) {
        QCoreApplication app(argc, argv);
        return runCase(name, qEnvironmentVariable("TST_LOGGER_DIR"), qgetenv("TST_LOGGER_ARG"));
    }
    QCoreApplication app(argc, argv);
    TestLogger test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_logger.moc"
