/*
 * Tests how a later start of the program hands its books to the one already running. The usual
 * path is socketPath() for a private folder, listen() on the result, then handOver() from a second
 * thread, after which the first instance emits received with the list of URLs. The listener needs
 * this thread's event loop, so a hand-over that should succeed goes through
 * handOverWhileServing(), while those that must fail are called directly. Warnings are announced
 * with ignoreMessage() before the call that causes them, and a warning that does not come fails
 * the test.
 */
#include "shell/SingleInstance.h"

#include <testsupport/TempFiles.h>

#include <QFile>
#include <QSignalSpy>
#include <QtConcurrent>
#include <QtTest>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

// One program per user, over a socket in a runtime folder of each test's own.
class TestSingleInstance : public QObject
{
    Q_OBJECT

private slots:
    void socketOnlyInAPrivateFolder();
    void handsOverAndTheFirstHears();
    void staleSocketTakenOver();
    void nobodyListening();

private:
    static QString privateFolder(const testsupport::TempFiles& files);
    // What a later start gets from handOver, run beside this thread's event loop.
    static bool handOverWhileServing(const QString& path, const QList<QUrl>& urls);
};

QString TestSingleInstance::privateFolder(const testsupport::TempFiles& files)
{
    const QString dir = files.filePath("run");
    QDir().mkpath(dir);
    // Set explicitly because the mode mkpath() gives depends on the umask, and socketPath()
    // refuses a folder that the group can read and enter.
    QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return dir;
}

bool TestSingleInstance::handOverWhileServing(const QString& path, const QList<QUrl>& urls)
{
    // Runs in the thread pool because the instance that must answer lives in this thread. A direct
    // call here would keep its event loop from turning. The path and the list are captured by
    // value for the other thread.
    QFuture<bool> later = QtConcurrent::run([path, urls] { return SingleInstance::handOver(path, urls); });
    QFutureWatcher<bool> watcher;
    QSignalSpy done(&watcher, &QFutureWatcher<bool>::finished);
    watcher.setFuture(later);
    // A call that has already ended needs no wait. Otherwise wait() runs the event loop that
    // serves the socket, and after 10 seconds without an end the hand-over counts as failed.
    if (!later.isFinished() && !done.wait(10000))
        return false;
    return later.result();
}

void TestSingleInstance::socketOnlyInAPrivateFolder()
{
    testsupport::TempFiles files;
    const QString dir = privateFolder(files);
    QCOMPARE(SingleInstance::socketPath(dir), dir + "/lumelo.socket");
    // Opening the folder to the group, 0700 to 0750, is enough for socketPath() to give an empty
    // path and warn.
    QFile::setPermissions(dir, QFile::permissions(dir) | QFileDevice::ReadGroup | QFileDevice::ExeGroup);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("52SI01"));
    QCOMPARE(SingleInstance::socketPath(dir), QString());
    QCOMPARE(SingleInstance::socketPath(files.filePath("none")), QString());
    SingleInstance nowhere;
    QVERIFY(!nowhere.listen(QString()));
}

void TestSingleInstance::handsOverAndTheFirstHears()
{
    testsupport::TempFiles files;
    const QString path = SingleInstance::socketPath(privateFolder(files));
    SingleInstance first;
    QVERIFY(first.listen(path));
    // The socket is the user's alone.
    QCOMPARE(QFile::permissions(path) & (QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ReadGroup),
             QFileDevice::Permissions());
    QSignalSpy received(&first, &SingleInstance::received);

    // The space and the '#' in the file name and the query in the web address would be lost or
    // misread if the URLs were not encoded and decoded alike on the way.
    const QList<QUrl> books{QUrl::fromLocalFile("/srv/books/a b#1.pdf"), QUrl("https://example.org/b.epub?t=1")};
    QVERIFY(handOverWhileServing(path, books));
    // The signal may already have come while handOverWhileServing() ran the event loop, and wait()
    // reports new signals alone, so the count is looked at first.
    QVERIFY(received.count() == 1 || received.wait(5000));
    QCOMPARE(received.at(0).at(0).value<QList<QUrl>>(), books);

    // No book: only to the front.
    QVERIFY(handOverWhileServing(path, {}));
    QVERIFY(received.count() == 2 || received.wait(5000));
    QCOMPARE(received.at(1).at(0).value<QList<QUrl>>(), QList<QUrl>());

    // A second program at the same time does not take the socket from the first.
    SingleInstance second;
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("52SI03"));
    QVERIFY(!second.listen(path));
    QVERIFY(first.isListening());
    QVERIFY(handOverWhileServing(path, {}));
    QVERIFY(received.count() == 3 || received.wait(5000));
}

void TestSingleInstance::staleSocketTakenOver()
{
    testsupport::TempFiles files;
    const QString path = SingleInstance::socketPath(privateFolder(files));
    // What a crashed program leaves: a bound socket file that nobody listens on.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    // The stale file is made with plain system calls so that no destructor tidies it up.
    QVERIFY(fd >= 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(path);
    // Copies at most one byte less than the field holds and ends with a zero. sun_path is short,
    // 108 bytes on Linux, so the temporary folder's path has to stay short too.
    qstrncpy(address.sun_path, name.constData(), sizeof(address.sun_path));
    QCOMPARE(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    ::close(fd);
    // bind() created the file and close() does not remove it, so the path exists while a
    // connection to it is refused.
    QVERIFY(QFile::exists(path));

    // The leftover must not pass for a running program: the later start has to learn that nobody
    // took its book, so that it can listen itself.
    QVERIFY(!SingleInstance::handOver(path, {QUrl::fromLocalFile("/a.pdf")}));
    SingleInstance next;
    QVERIFY(next.listen(path));
    QSignalSpy received(&next, &SingleInstance::received);
    QVERIFY(handOverWhileServing(path, {QUrl::fromLocalFile("/a.pdf")}));
    QVERIFY(received.count() == 1 || received.wait(5000));
}

void TestSingleInstance::nobodyListening()
{
    testsupport::TempFiles files;
    const QString path = SingleInstance::socketPath(privateFolder(files));
    // Here there is no socket file at all, and on the next line not even a path. Both must come
    // back as false.
    QVERIFY(!SingleInstance::handOver(path, {QUrl::fromLocalFile("/a.pdf")}));
    QVERIFY(!SingleInstance::handOver(QString(), {}));
}

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "tst_singleinstance.moc"
