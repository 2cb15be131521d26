// The Download element against a local HTTP server, from C++ and from QML.
#include "shell/quickdownload/QuickDownload.h"
#include "shell/quickdownload/QuickDownloadMaster.h"

#include <testsupport/TempFiles.h>

#include <httplib.h>


#include <QQmlComponent>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QtTest>

#include "store/ServerSettings.h"

#include <condition_variable>
#include <mutex>
#include <thread>

using lumelo::QuickDownload;

namespace {

// Runs an httplib server on a thread of its own, so that it answers while the test's event loop
// drives the download. The routes are set up before the port is bound and the thread started.
// Handlers run off the test's thread and share m_stopping with the destructor, through m_mutex and
// m_wake, so that a handler that waits or streams can be told to give up.
class FileServer
{
public:
    FileServer()
    {
        // The size and the letter are what download() and fromQml() compare with, so a change here
        // must be made there too.
        m_server.Get("/avatar.jpg", [](const httplib::Request&, httplib::Response& response) {
            response.set_content(std::string(100000, 'A'), "image/jpeg");
        });
        // The target is given as a path without host or port, which the client has to resolve
        // against the URL it asked for.
        m_server.Get("/moved", [](const httplib::Request&, httplib::Response& response) {
            response.set_redirect("/avatar.jpg");
        });
        m_server.Get("/missing", [](const httplib::Request&, httplib::Response& response) { response.status = 404; });
        // Accepts and never answers, until the server goes.
        m_server.Get("/stall", [this](const httplib::Request&, httplib::Response& response) {
            // wait_for gives the mutex up while it waits, which lets the destructor take it and
            // set m_stopping. The 30 seconds outlast the 20 that stalledServerTimesOut() waits, so
            // an error seen there comes from the client's own timeout and not from this answer.
            std::unique_lock<std::mutex> lock(m_mutex);
            m_wake.wait_for(lock, std::chrono::seconds(30), [this] { return m_stopping; });
            response.status = 204;
        });
        // Endless, as fast as the client takes it, or one chunk every 100 ms.
        for (const char* path : {"/endless", "/trickle"}) {
            // Worked out here and captured by value, because the handler runs long after the loop
            // variable is gone.
            const bool slow = std::string(path) == "/trickle";
            m_server.Get(path, [this, slow](const httplib::Request&, httplib::Response& response) {
                response.set_chunked_content_provider("image/jpeg", [this, slow](size_t, httplib::DataSink& sink) {
                    std::unique_lock<std::mutex> lock(m_mutex);
                    // Waiting on m_wake rather than sleeping lets the destructor cut the pause
                    // short. The predicate covers a wake-up without cause, which goes back to
                    // waiting for the rest of the 100 ms.
                    if (slow)
                        m_wake.wait_for(lock, std::chrono::milliseconds(100), [this] { return m_stopping; });
                    // Returning false makes httplib drop the stream. Without this the endless
                    // answers would keep their handler busy and the destructor would hang in
                    // join().
                    if (m_stopping)
                        return false;
                    // The write can block while the client is slow to read. Holding the mutex
                    // through it would keep the destructor from setting m_stopping.
                    lock.unlock();
                    static const std::string chunk(65536, 'E');
                    return sink.write(chunk.data(), chunk.size());
                });
            });
        }
        // Announces a size beyond any cap.
        m_server.Get("/huge", [](const httplib::Request&, httplib::Response& response) {
            // The length announced is 4294967296 bytes, 1024 times the 4 MiB cap that bounded()
            // sets. The shift needs a size_t wider than 32 bits.
            response.set_content_provider(size_t(1) << 32, "image/jpeg",
                                          [](size_t, size_t, httplib::DataSink& sink) {
                                              static const std::string chunk(65536, 'H');
                                              return sink.write(chunk.data(), chunk.size());
                                          });
        });
        // One request per connection, as the devstore: a kept connection whose next answer
        // streams did not deliver it.
        m_server.set_keep_alive_max_count(1);
        // Bound before the thread starts, so m_port is written before there is a second thread and
        // url() is right as soon as the constructor returns.
        m_port = m_server.bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
    }
    ~FileServer()
    {
        {
            // The flag is changed under the mutex so that a handler cannot find it false, miss the
            // notification and then go to sleep.
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stopping = true;
        }
        m_wake.notify_all();
        // stop() makes listen_after_bind() return, which join() depends on. The join has to come
        // before the members go, since a std::thread destroyed while joinable ends the program and
        // the handlers use the mutex and the condition variable.
        m_server.stop();
        m_thread.join();
    }
    QUrl url(const QString& path) const { return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(path)); }

private:
    httplib::Server m_server;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stopping = false; // guarded by m_mutex
    std::thread m_thread;
    int m_port = 0;
};

// A file that cannot be opened reads as "<missing>" and not as empty, so a comparison with the
// expected content fails with a telling value.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

} // namespace

class TestQuickDownload : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void download_data();
    void download();
    void stalledServerTimesOut();
    void bounded_data();
    void bounded();
    void existingFileWithoutOverwrite();
    void fromQml();

private:
    // Shared by the tests except bounded(), whose streams need a server that ends with the row.
    FileServer m_server;
};

void TestQuickDownload::initTestCase()
{
    // Has to run before fromQml() compiles its import of the module. QtTest calls initTestCase()
    // ahead of the test functions.
    lumelo::QuickDownloadMaster::registerTypes();
}

void TestQuickDownload::download_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("follow");
    QTest::addColumn<bool>("succeeds");
    QTest::newRow("plain") << "/avatar.jpg" << false << true;
    QTest::newRow("redirect followed") << "/moved" << true << true;
    // Differs from the row above in the follow flag alone, so the redirect answer itself has to
    // count as a failure.
    QTest::newRow("redirect not followed") << "/moved" << false << false;
    QTest::newRow("not found") << "/missing" << true << false;
}

void TestQuickDownload::download()
{
    QFETCH(QString, path);
    QFETCH(bool, follow);
    QFETCH(bool, succeeds);
    testsupport::TempFiles temp;
    // The old content serves both outcomes: a success must have replaced it, and a failure must
    // have left it alone.
    const QString destination = temp.write("avatar.jpg", "old picture");

    QuickDownload download;
    download.setUrl(m_server.url(path));
    download.setDestination(QUrl::fromLocalFile(destination));
    download.setOverwrite(true);
    download.setFollowRedirects(follow);
    QSignalSpy started(&download, &QuickDownload::started);
    QSignalSpy finished(&download, &QuickDownload::finished);
    QSignalSpy failed(&download, &QuickDownload::error);
    // The spies are connected by now, because started has to arrive before setRunning() returns:
    // the count is compared below before the event loop gets a turn.
    download.setRunning(true);
    QVERIFY(download.running());
    QCOMPARE(started.size(), 1);
    QTRY_VERIFY(!download.running());

    if (succeeds) {
        QCOMPARE(finished.size(), 1);
        QCOMPARE(failed.size(), 0);
        QCOMPARE(readAll(destination), QByteArray(100000, 'A'));
        QCOMPARE(download.progress(), 1.0);
    } else {
        QCOMPARE(finished.size(), 0);
        QCOMPARE(failed.size(), 1);
        // The failing rows fail for different reasons, a redirect and a 404, so the test asks for
        // a positive code and some text instead of one value.
        QVERIFY(failed.first().at(0).toInt() > 0);
        QVERIFY(!failed.first().at(1).toString().isEmpty());
        // A failed download leaves the old file as it was.
        QCOMPARE(readAll(destination), QByteArray("old picture"));
    }
    // The picture must be the one file left, whether the download succeeded or not, so a partial
    // file under another visible name fails the test.
    QCOMPARE(QDir(temp.path()).entryList(QDir::Files), QStringList{"avatar.jpg"});
}

void TestQuickDownload::stalledServerTimesOut()
{
    // Set before start() so that the download runs with one second. The wait below allows 20,
    // which leaves room for a slow machine.
    qputenv("LUMELO_NETWORK_TIMEOUT_MS", "1000");
    testsupport::TempFiles temp;
    QuickDownload download;
    download.setUrl(m_server.url("/stall"));
    download.setDestination(QUrl::fromLocalFile(temp.filePath("a.jpg")));
    QSignalSpy failed(&download, &QuickDownload::error);
    download.start();
    QVERIFY(failed.wait(20000));
    qunsetenv("LUMELO_NETWORK_TIMEOUT_MS");
    // The network code the screens show with Retry, not a silent cancel.
    QCOMPARE(failed.first().at(0).toInt(), ServerSettings::timeoutErrorCode);
    QVERIFY(!download.running());
    QVERIFY(!QFile::exists(temp.filePath("a.jpg")));
}

// The first two rows have 20 seconds to hit the size cap, one with no length announced and one
// with a length far above it. The third has to run out of time first.
void TestQuickDownload::bounded_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("deadlineMs");
    QTest::addColumn<int>("code");
    QTest::newRow("endless") << "/endless" << 20000 << int(QuickDownload::TooLarge);
    QTest::newRow("announced huge") << "/huge" << 20000 << int(QuickDownload::TooLarge);
    // At one chunk of 65536 bytes per 100 ms, 1500 ms bring about 15 chunks or 983040 bytes, well
    // under the cap of 4194304, so the deadline is what ends this row.
    QTest::newRow("past the deadline") << "/trickle" << 1500 << ServerSettings::timeoutErrorCode;
}

// The avatar's limits: never more than the cap on disk, never longer than the deadline.
void TestQuickDownload::bounded()
{
    QFETCH(QString, path);
    QFETCH(int, deadlineMs);
    QFETCH(int, code);
    // A server of its own: the answers it streams end with the case.
    FileServer server;
    testsupport::TempFiles temp;
    const QString destination = temp.write("avatar.jpg", "old picture");
    QuickDownload download;
    download.setUrl(server.url(path));
    download.setDestination(QUrl::fromLocalFile(destination));
    download.setOverwrite(true);
    download.setMaximumBytes(4 * 1024 * 1024);
    download.setDeadlineMs(deadlineMs);
    QSignalSpy failed(&download, &QuickDownload::error);
    download.start();
    // The 10 seconds on top of the deadline are slack for the error to arrive: 11.5 seconds in all
    // for the trickle row and 30 for the others.
    QVERIFY(failed.wait(deadlineMs + 10000));
    QCOMPARE(failed.first().at(0).toInt(), code);
    QVERIFY(!download.running());
    QCOMPARE(readAll(destination), QByteArray("old picture"));
    // No unnamed file left growing beside it.
    QCOMPARE(QDir(temp.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"avatar.jpg"});
}

void TestQuickDownload::existingFileWithoutOverwrite()
{
    testsupport::TempFiles temp;
    const QString destination = temp.write("avatar.jpg", "old picture");
    QuickDownload download;
    download.setUrl(m_server.url("/avatar.jpg"));
    download.setDestination(QUrl::fromLocalFile(destination));
    QSignalSpy failed(&download, &QuickDownload::error);
    download.start();
    // Compared straight after start() with no event loop in between, so the refusal has to be
    // reported before start() returns. Overwrite is left unset here, which is what makes the
    // existing file an error.
    QCOMPARE(failed.size(), 1);
    QCOMPARE(failed.first().at(0).toInt(), int(QuickDownload::DestinationExists));
    QVERIFY(!download.running());
    QCOMPARE(readAll(destination), QByteArray("old picture"));

    download.setUrl(QUrl("file:///etc/passwd"));
    // With overwrite on, the existing file can no longer be the reason for the refusal, which
    // leaves the URL's scheme. The same object is used again after its failure, so the spy counts
    // on to 2.
    download.setOverwrite(true);
    download.start();
    QCOMPARE(failed.size(), 2);
    QCOMPARE(failed.last().at(0).toInt(), int(QuickDownload::InvalidUrl));
}

void TestQuickDownload::fromQml()
{
    testsupport::TempFiles temp;
    QQmlEngine engine;
    QQmlComponent component(&engine);
    // The handler turns the finished signal into the property "done", which the C++ side can poll.
    // The manager property reads the singleton through QML, so its registration is tested as well.
    component.setData("import QtQml 2.15\n"
                      "import com.blackgrain.qml.quickdownload 1.0\n"
                      "Download { property bool done: false; overwrite: true; followRedirects: true;\n"
                      "  onFinished: done = true\n"
                      "  property var manager: QuickDownloadMaster.networkAccessManager }\n",
                      QUrl());
    // create() returns null when the text does not compile, and the next line then prints why. The
    // object is declared after the engine and so is destroyed before it.
    std::unique_ptr<QObject> object(component.create());
    QVERIFY2(object, qPrintable(component.errorString()));
    QVERIFY(object->property("manager").value<QObject*>());
    object->setProperty("url", m_server.url("/moved"));
    object->setProperty("destination", QUrl::fromLocalFile(temp.filePath("a.jpg")));
    // Set last, because it starts the download and the URL and destination must be in place by
    // then.
    object->setProperty("running", true);
    QTRY_VERIFY(object->property("done").toBool());
    // The picture's size shows that the redirect was followed to the end; a file that is not there
    // would give the 9 bytes of "<missing>".
    QCOMPARE(readAll(temp.filePath("a.jpg")).size(), 100000);
}

QTEST_GUILESS_MAIN(TestQuickDownload)
#include "tst_quickdownload.moc"
