// FileReader on local files and over a real HTTP server on 127.0.0.1.
#include "filereader/FileReader.h"

#include <common/CacheDevice.h>
#include <httpserver/HttpTestServer.h>
#include <testsupport/TempFiles.h>

#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

using testsupport::HttpTestServer;

namespace {

constexpr int WaitMs = 20000; // a hang guard, not a speed check

// The reader's notifications in the order they came.
class Recorder : public QObject
{
public:
    // Connections start here, so signals sent before the recorder exists are missing from the
    // list. Tests that care about later events create it after the first load.
    explicit Recorder(FileReader* reader)
    {
        // One factory serves signals with different arguments, because the inner lambda takes none
        // and Qt drops the surplus. The captured pointer stays valid since each name is a string
        // literal.
        const auto add = [this](const char* name) { return [this, name] { events.append(QString::fromLatin1(name)); }; };
        connect(reader, &FileReader::loaded, this, add("loaded"));
        connect(reader, &FileReader::loadFailed, this, add("loadFailed"));
        connect(reader, &FileReader::stateChanged, this, add("state"));
        connect(reader, &FileReader::deviceChanged, this, add("device"));
        connect(reader, &FileReader::mimeChanged, this, add("mime"));
        connect(reader, &FileReader::urlChanged, this, add("url"));
    }
    // Names in order of emission. A repeated signal appears twice, which is how the tests tell one
    // change of state from two.
    QStringList events;
};

// Runs `job` where the device lives (its own thread, as for the readers of the book).
template<typename Job>
void onDeviceThread(QIODevice* device, Job job)
{
    // A blocking queued call to the caller's own thread would deadlock, so that case is turned
    // into a test failure. QVERIFY leaves just this helper, and the calling test runs on.
    QVERIFY(device->thread() != QThread::currentThread());
    // Blocking until the job has run lets callers capture their locals by reference.
    QMetaObject::invokeMethod(device, job, Qt::BlockingQueuedConnection);
}

// Reads a device whose bytes may still be arriving.
QByteArray readWhole(QIODevice* device)
{
    // Grows by whatever has arrived at each poll. On a timeout an empty array is returned instead
    // of the partial one, so a comparison with the expected bytes fails.
    QByteArray all;
    // qWaitFor handles events of the test's thread between polls, so the reader and its device can
    // go on working meanwhile.
    const bool done = QTest::qWaitFor([&] {
        bool whole = false;
        onDeviceThread(device, [&] {
            // Seeking to the count already collected makes each round continue there, wherever the
            // position was left. A short read is fine: with 1000 of 3000 bytes collected, the next
            // round starts at 1000 and asks for 2000.
            device->seek(all.size());
            all += device->read(device->size() - all.size());
            whole = all.size() == device->size();
        });
        return whole;
    }, WaitMs);
    return done ? all : QByteArray();
}

// The first "state" is Loading and the second Loaded. Mime and device come between them, so a
// handler of `loaded` finds both in place.
const QStringList LoadedInOrder = {"url", "state", "mime", "device", "state", "loaded"};

} // namespace

// The server and the temporary folder are shared by the tests. Each remote test serves paths of
// its own, so what an earlier test left behind cannot answer for it.
class TestFileReader : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void local_data();
    void local();
    void localMissing();
    void remote();
    void remoteMime_data();
    void remoteMime();
    void remoteFailureIsPassedOn();
    void sameUrlOpensOnce();
    void emptyUrlKeepsDevice();
    void headerFailure_data();
    void headerFailure();
    void newUrlWhileLoading();
    void destroyedWhileLoading();
    void localIdentity();
    void remoteIdentity_data();
    void remoteIdentity();

private:
    HttpTestServer m_server;
    testsupport::TempFiles m_files;
    // The content used by most tests, filled once in initTestCase and then left unchanged, so that
    // comparisons hold whatever the order of tests.
    QByteArray m_bytes;
};

void TestFileReader::initTestCase()
{
    // A failure here makes Qt Test skip the remaining tests, which could not reach the server
    // anyway.
    QVERIFY(m_server.start());
    // 3145745 bytes: the 17 extra ones make the length odd, so a reader that works in blocks of an
    // even size meets a partial block at the end.
    m_bytes = testsupport::randomBytes(3 * 1024 * 1024 + 17, 21);
}

// An empty `mime` is not an expected value but tells local() to check merely that the type is not
// "zel".
void TestFileReader::local_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("cache");
    QTest::addColumn<QString>("mime");

    QTest::newRow("pdf, cached") << "book.pdf" << true << "application/pdf";
    // Differs from the row above in `cache` alone, so the two rows together show that the switch
    // changes the class of the device and not the type.
    QTest::newRow("pdf, plain file") << "book.pdf" << false << "application/pdf";
    QTest::newRow("epub") << "book.epub" << true << "application/epub+zip";
    QTest::newRow(".zel") << "book.zel" << true << "zel";
    // The ending counts even without a dot before it, while the next row shows that upper case
    // does not match.
    QTest::newRow("no dot before zel") << "bookzel" << true << "zel";
    QTest::newRow(".ZEL") << "BOOK.ZEL" << true << "";
}

void TestFileReader::local()
{
    QFETCH(QString, name);
    QFETCH(bool, cache);
    QFETCH(QString, mime);
    const QString path = m_files.write(name, m_bytes);
    QVERIFY(!path.isEmpty());

    FileReader reader;
    // Has to precede setUrl, because a local file is opened inside that call and a later switch
    // would come too late for it.
    reader.setUseCacheForLocalFiles(cache);
    Recorder recorder(&reader);
    QSignalSpy loaded(&reader, &FileReader::loaded);
    reader.setUrl(QUrl::fromLocalFile(path));

    // Local files load at once.
    QCOMPARE(loaded.count(), 1);
    // No event loop has run since setUrl, so the whole sequence must have been emitted directly
    // from within the call.
    QCOMPARE(recorder.events, LoadedInOrder);
    QCOMPARE(reader.state(), FileReader::Loaded);
    if (mime.isEmpty())
        QVERIFY(reader.mime() != QLatin1String("zel"));
    else
        QCOMPARE(reader.mime(), mime);
    QIODevice* device = reader.device();
    QVERIFY(device);
    // readWhole relies on size() and seek(), which a sequential device does not offer in this
    // form.
    QVERIFY(device->isOpen() && device->isReadable() && !device->isSequential());
    // Exactly one of the two casts succeeds: with `cache` true the device is a CacheDevice and no
    // QFile, with false it is the other way round.
    QCOMPARE(qobject_cast<QFile*>(device) != nullptr, !cache);
    QCOMPARE(qobject_cast<common::CacheDevice*>(device) != nullptr, cache);
    // This also checks, through onDeviceThread, that the device lives outside the test's thread,
    // for the plain QFile as well.
    QVERIFY(readWhole(device) == m_bytes);
}

void TestFileReader::localMissing()
{
    FileReader reader;
    Recorder recorder(&reader);
    // The expectation must be set before the call that logs. The test also fails if the message
    // does not come.
    QTest::ignoreMessage(QtCriticalMsg, "can not open file");
    reader.setUrl(QUrl::fromLocalFile(m_files.filePath(QStringLiteral("absent.pdf"))));
    QCOMPARE(reader.state(), FileReader::NotLoaded);
    QCOMPARE(reader.device(), nullptr);
    // The mime type is settled from the name before the opening fails, hence "mime" without
    // "device". The second "state" is the return to NotLoaded.
    QCOMPARE(recorder.events, (QStringList{"url", "state", "mime", "state", "loadFailed"}));
}

void TestFileReader::remote()
{
    HttpTestServer::FileOptions options;
    // At this rate the 3 MiB take about 0.75 s, which leaves time for the device to be handed out
    // while bytes are still on their way.
    options.bytesPerSecond = 4 * 1024 * 1024;
    m_server.serveBytes(QStringLiteral("/remote.pdf"), m_bytes, options);

    FileReader reader;
    Recorder recorder(&reader);
    QSignalSpy loaded(&reader, &FileReader::loaded);
    reader.setUrl(m_server.url(QStringLiteral("/remote.pdf")));
    QCOMPARE(reader.state(), FileReader::Loading);
    // No answer can have been handled yet, so this type comes from the name in the address.
    QCOMPARE(reader.mime(), QStringLiteral("application/pdf"));
    QCOMPARE(reader.device(), nullptr);

    QVERIFY(loaded.wait(WaitMs));
    // The list holds a single "mime", so the answer confirmed the type taken from the name and did
    // not announce it again.
    QCOMPARE(recorder.events, LoadedInOrder);
    QIODevice* device = reader.device();
    QVERIFY(qobject_cast<common::CacheDevice*>(device));
    // Published once the size is known, long before the whole file is there.
    QCOMPARE(device->size(), qint64(m_bytes.size()));
    QVERIFY(readWhole(device) == m_bytes);
}

// Each row leaves one source that can give the right type: the header, the content or the name.
// The numbered paths have no extension, so the name cannot help there.
void TestFileReader::remoteMime_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("contentType");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<qint64>("dropAfter"); // the first answer stops there, the rest comes later
    QTest::addColumn<QString>("mime");

    // A real book is needed because this type must be found in the content itself, which random
    // bytes could not provide.
    QFile epubFile(testsupport::fixturePath(QStringLiteral("book3.epub")));
    QVERIFY(epubFile.open(QIODevice::ReadOnly));
    const QByteArray epub = epubFile.readAll();
    const QByteArray pdf = "%PDF-1.7\n" + testsupport::randomBytes(300000, 31);
    const QByteArray zel = "ZELABOOK5" + testsupport::randomBytes(300000, 32);
    const QByteArray other = testsupport::randomBytes(300000, 33);
    const QByteArray octets = "application/octet-stream";

    QTest::newRow("PDF by Content-Type") << "/get/1" << QByteArray("application/pdf") << other << qint64(-1) << "application/pdf";
    // The row passes if the part after the semicolon is ignored and the alias is mapped to the
    // usual name.
    QTest::newRow("PDF by an alias with parameters") << "/get/2" << QByteArray("application/x-pdf; charset=binary") << other << qint64(-1) << "application/pdf";
    QTest::newRow("EPUB by Content-Type") << "/get/3" << QByteArray("application/epub+zip") << other << qint64(-1) << "application/epub+zip";
    QTest::newRow("container by Content-Type") << "/get/4" << QByteArray("application/x-zel") << other << qint64(-1) << "zel";
    QTest::newRow("PDF by first bytes") << "/get/5" << octets << pdf << qint64(-1) << "application/pdf";
    QTest::newRow("EPUB by first bytes") << "/get/6" << octets << epub << qint64(-1) << "application/epub+zip";
    // The fixed part of a ZIP entry header takes 30 bytes, so after 20 the entry's name and
    // content are still missing. The type can be told once the rest has been fetched.
    QTest::newRow("EPUB by first bytes, late") << "/get/7" << octets << epub << qint64(20) << "application/epub+zip";
    // The header names a concrete but different type here, so the first bytes must win over it.
    QTest::newRow("container by first bytes") << "/get/8" << QByteArray("text/plain") << zel << qint64(-1) << "zel";
    // With a generic header and random content, the extension in the path is what remains.
    QTest::newRow("neither: by the name") << "/get/book.epub" << octets << other << qint64(-1) << "application/epub+zip";
}

void TestFileReader::remoteMime()
{
    QFETCH(QString, path);
    QFETCH(QByteArray, contentType);
    QFETCH(QByteArray, bytes);
    QFETCH(qint64, dropAfter);
    QFETCH(QString, mime);
    HttpTestServer::FileOptions options;
    options.contentType = contentType;
    options.dropAfterBytes = dropAfter;
    m_server.serveBytes(path, bytes, options);

    FileReader reader;
    QSignalSpy loaded(&reader, &FileReader::loaded);
    QSignalSpy failed(&reader, &FileReader::loadFailed);
    reader.setUrl(m_server.url(path));
    // The type is compared after `loaded`, since before the answer it can rest on nothing but the
    // name.
    QVERIFY(loaded.wait(WaitMs));
    // In the row with a dropped answer the connection ends early, and the reader must carry on
    // without reporting that as a failure.
    QCOMPARE(failed.count(), 0);
    QCOMPARE(reader.mime(), mime);
    QVERIFY(readWhole(reader.device()) == bytes);
}

void TestFileReader::remoteFailureIsPassedOn()
{
    // The server stops sending after a while and keeps the connection open.
    HttpTestServer::FileOptions options;
    // 200000 of 3145745 bytes are enough for the device to be published, so the failure comes
    // after `loaded`.
    options.stallAtByte = 200000;
    m_server.serveBytes(QStringLiteral("/stalls.pdf"), m_bytes, options);
    // Set before the reader is created and removed after setUrl, so the value must be picked up in
    // between. The environment belongs to the process and would otherwise shorten the timeouts of
    // later tests. With 200 ms the attempts and pauses add up to about 9 s.
    qputenv("LUMELO_NETWORK_TIMEOUT_MS", "200");
    FileReader reader;
    Recorder recorder(&reader);
    QSignalSpy loaded(&reader, &FileReader::loaded);
    QSignalSpy failed(&reader, &FileReader::loadFailed);
    reader.setUrl(m_server.url(QStringLiteral("/stalls.pdf")));
    qunsetenv("LUMELO_NETWORK_TIMEOUT_MS");
    QVERIFY(loaded.wait(WaitMs));
    QIODevice* device = reader.device();
    // Every attempt of the budget times out: 6 × 0.2 s and pauses of 7.75 s in all.
    QVERIFY(failed.wait(60000));
    QCOMPARE(reader.state(), FileReader::NotLoaded);
    // The first six events belong to the successful load and are cut off. The late failure adds
    // one change of state and one signal, with no change of device.
    QCOMPARE(recorder.events.mid(LoadedInOrder.size()), (QStringList{"state", "loadFailed"}));
    // Whoever still holds the device learns of it from its reads.
    QCOMPARE(reader.device(), device);
    // A marker that tells the outcomes apart. If the seek failed, "unread" would remain and the
    // comparison would fail, so the seek must succeed and the read must give nothing.
    QByteArray tail = "unread";
    onDeviceThread(device, [&] {
        if (device->seek(device->size() - 10))
            tail = device->read(10);
    });
    QCOMPARE(tail, QByteArray());
}

void TestFileReader::sameUrlOpensOnce()
{
    m_server.serveBytes(QStringLiteral("/once.epub"), m_bytes);
    m_server.clearRequests();
    FileReader reader;
    QSignalSpy loaded(&reader, &FileReader::loaded);
    const QUrl url = m_server.url(QStringLiteral("/once.epub"));
    reader.setUrl(url);
    QVERIFY(loaded.wait(WaitMs));
    QIODevice* device = reader.device();
    // Attached after the first load, so any event in it comes from the repeated calls below.
    Recorder recorder(&reader);
    reader.loadFile(url);
    reader.setUrl(url);
    // Gives a wrongly queued signal or request time to show up before the checks.
    QTest::qWait(100);
    QVERIFY(recorder.events.isEmpty());
    QCOMPARE(reader.device(), device);
    QCOMPARE(m_server.requests(QStringLiteral("/once.epub")).first().method, QByteArray("GET"));
    // One open: one request for the start of the file (the others fetch the tail and the rest).
    int opens = 0;
    // A range such as "bytes=0-1023" counts as an open and "bytes=1024-" does not. A request
    // without a Range header is not counted either, so the total of 1 also requires the open to
    // send one.
    for (const auto& request : m_server.requests(QStringLiteral("/once.epub")))
        opens += request.header("Range").startsWith("bytes=0-") ? 1 : 0;
    QCOMPARE(opens, 1);
}

void TestFileReader::emptyUrlKeepsDevice()
{
    const QString path = m_files.write(QStringLiteral("keep.pdf"), m_bytes);
    FileReader reader;
    reader.setUrl(QUrl::fromLocalFile(path));
    QIODevice* device = reader.device();
    QVERIFY(device);
    Recorder recorder(&reader);
    reader.setUrl(QUrl());
    // Clearing the address announces the address alone. State, type and device stay, so whoever is
    // reading the file can go on.
    QCOMPARE(recorder.events, QStringList{"url"});
    QCOMPARE(reader.url(), QUrl());
    QCOMPARE(reader.device(), device);
    QVERIFY(device->isOpen());
    QCOMPARE(reader.state(), FileReader::Loaded);
    QVERIFY(readWhole(device) == m_bytes);
}

// The rows ask m_server for its address, which works because initTestCase has already started it.
void TestFileReader::headerFailure_data()
{
    QTest::addColumn<QUrl>("url");
    QTest::newRow("404") << m_server.url(QStringLiteral("/missing.pdf"));
    QTest::newRow("unreachable") << HttpTestServer::closedPortUrl(QStringLiteral("/book.pdf"));
    // The blank in the host name makes QUrl reject the address, which headerFailure() uses to
    // expect one more message.
    QTest::newRow("invalid url") << QUrl(QStringLiteral("http://exa mple/x.pdf"));
}

void TestFileReader::headerFailure()
{
    QFETCH(QUrl, url);
    FileReader reader;
    Recorder recorder(&reader);
    QSignalSpy failed(&reader, &FileReader::loadFailed);
    if (!url.isValid())
        QTest::ignoreMessage(QtCriticalMsg, "the given url is not valid");
    QTest::ignoreMessage(QtDebugMsg, "capturing header failed [141847651]");
    reader.setUrl(url);
    // wait() needs an emission that happens while it runs. A failure reported inside setUrl would
    // be missed, so even the invalid address must fail from the event loop.
    QVERIFY(failed.wait(WaitMs));
    QCOMPARE(reader.state(), FileReader::NotLoaded);
    QCOMPARE(reader.device(), nullptr);
    QCOMPARE(recorder.events.last(), QStringLiteral("loadFailed"));
    QVERIFY(!recorder.events.contains(QStringLiteral("loaded")));
}

void TestFileReader::newUrlWhileLoading()
{
    HttpTestServer::FileOptions slow;
    slow.headerDelayMs = 300;
    m_server.serveBytes(QStringLiteral("/slow.pdf"), m_bytes, slow);
    const QString path = m_files.write(QStringLiteral("instead.epub"), m_bytes);

    FileReader reader;
    QSignalSpy loaded(&reader, &FileReader::loaded);
    QSignalSpy failed(&reader, &FileReader::loadFailed);
    reader.setUrl(m_server.url(QStringLiteral("/slow.pdf")));
    // Replaces the first address before its answer can arrive. The local file loads within the
    // call, hence the count of 1 right after it.
    reader.setUrl(QUrl::fromLocalFile(path));
    QCOMPARE(loaded.count(), 1);
    QIODevice* device = reader.device();
    QTest::qWait(600); // the abandoned header would have come by now
    QCOMPARE(loaded.count(), 1);
    QCOMPARE(failed.count(), 0);
    QCOMPARE(reader.device(), device);
    // The type would be "application/pdf" if the late answer for the first address had still been
    // applied.
    QCOMPARE(reader.mime(), QStringLiteral("application/epub+zip"));
}

void TestFileReader::destroyedWhileLoading()
{
    HttpTestServer::FileOptions slow;
    slow.headerDelayMs = 300;
    m_server.serveBytes(QStringLiteral("/pending.pdf"), m_bytes, slow);

    auto reader = std::make_unique<FileReader>();
    int notifications = 0;
    QObject watcher;
    // The list compiles because the four signals have the same pointer type. The address and mime
    // signals are left out, so the change to Loading is the single notification expected from
    // setUrl.
    for (auto signal : {&FileReader::loaded, &FileReader::loadFailed, &FileReader::stateChanged, &FileReader::deviceChanged})
        connect(reader.get(), signal, &watcher, [&] { ++notifications; });
    reader->setUrl(m_server.url(QStringLiteral("/pending.pdf")));
    QCOMPARE(notifications, 1); // Loading
    reader.reset();
    // Twice the delay of the header, so an answer that still reached the destroyed reader's
    // handlers would do so within this time.
    QTest::qWait(600);
    QCOMPARE(notifications, 1);
}

// A local file is told by its path, size and time: written again, it is another file.
void TestFileReader::localIdentity()
{
    const QString path = m_files.write(QStringLiteral("identity.epub"), m_bytes);
    FileReader reader;
    QCOMPARE(reader.identity(), QString());
    reader.setUrl(QUrl::fromLocalFile(path));
    const QString first = reader.identity();
    QVERIFY(first.contains(QFileInfo(path).absoluteFilePath()));
    QVERIFY(first.contains(QString::number(m_bytes.size())));

    // Four more bytes change the size, so the identities differ even if both writes carry the same
    // time stamp.
    m_files.write(QStringLiteral("identity.epub"), m_bytes + "more");
    // A second reader is needed, because setting the same address again on the first one does not
    // open the file anew.
    FileReader again;
    again.setUrl(QUrl::fromLocalFile(path));
    QVERIFY(!again.identity().isEmpty());
    QVERIFY(again.identity() != first);
}

void TestFileReader::remoteIdentity_data()
{
    QTest::addColumn<bool>("validators");
    QTest::newRow("ETag") << true;
    QTest::newRow("no validator") << false;
}

// A remote file is told by its address without the query (a download ticket), its size and
// its ETag; without a validator a new version could not be told apart, so it has none.
void TestFileReader::remoteIdentity()
{
    QFETCH(bool, validators);
    HttpTestServer::FileOptions options;
    options.validators = validators;
    m_server.serveBytes(QStringLiteral("/identity.pdf"), m_bytes, options);
    QStringList identities;
    // Both rounds ask for the same file and differ in the query alone. A fresh reader each time
    // keeps the first result from being reused.
    for (const char* ticket : {"?ticket=1", "?ticket=2"}) {
        FileReader reader;
        QSignalSpy loaded(&reader, &FileReader::loaded);
        QUrl url = m_server.url(QStringLiteral("/identity.pdf"));
        // setQuery expects the text without the question mark, so the pointer is moved one
        // character on.
        url.setQuery(QString::fromLatin1(ticket + 1));
        reader.setUrl(url);
        QVERIFY(loaded.wait(WaitMs));
        identities << reader.identity();
    }
    if (!validators) {
        QCOMPARE(identities, (QStringList{QString(), QString()}));
        return;
    }
    QCOMPARE(identities.at(0), identities.at(1));
    QVERIFY(identities.at(0).contains(QString::number(m_bytes.size())));
    QVERIFY(!identities.at(0).contains(QStringLiteral("ticket")));
}

// The event loop of a QCoreApplication is enough here, so the test runs without a display.
QTEST_GUILESS_MAIN(TestFileReader)
#include "tst_filereader.moc"

