// Kept books through the file reader over a real HTTP server on 127.0.0.1: the complete copy
// that opens without the server, the background check, a changed file that replaces the copy
// only once whole, a download killed with SIGKILL in a child program and resumed, two programs
// on one book, a disk that is full, and the records read once for the program while another
// program keeps books in the same folder.
#include "filereader/FileReader.h"
#include "filereader/KeptBooks.h"
#include "filereader/KeptIndex.h"

#include <common/PartFile.h>
#include <httpserver/HttpTestServer.h>
#include <testsupport/TempFiles.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSaveFile>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QtTest>

#include <memory>

#include <signal.h>

using testsupport::HttpFileOptions;
using testsupport::HttpTestServer;

namespace {

constexpr int WaitMs = 30000; // a hang guard, not a speed check
const QString Key = QStringLiteral("7-9");

QByteArray pdfLike(qint64 size, quint32 seed)
{
    QByteArray bytes = testsupport::randomBytes(size, seed);
    bytes.replace(0, 8, "%PDF-1.4");
    return bytes;
}

// Reads a device whose bytes may still be arriving.
QByteArray readWhole(QIODevice* device)
{
    QByteArray all;
    const bool done = QTest::qWaitFor([&] {
        bool whole = false;
        QMetaObject::invokeMethod(device, [&] {
            device->seek(all.size());
            all += device->read(device->size() - all.size());
            whole = device->size() > 0 && all.size() == device->size();
        }, Qt::BlockingQueuedConnection);
        return whole;
    }, WaitMs);
    return done ? all : QByteArray();
}

struct Opened
{
    std::unique_ptr<FileReader> reader = std::make_unique<FileReader>();
    std::unique_ptr<QSignalSpy> kept;

    Opened(const QUrl& url, const QString& folder, bool check)
    {
        kept = std::make_unique<QSignalSpy>(reader.get(), &FileReader::kept);
        reader->setKept(folder, Key, check);
        reader->setUrl(url);
    }
    bool loaded() const
    {
        return QTest::qWaitFor([&] { return reader->state() != FileReader::Loading; }, WaitMs)
            && reader->state() == FileReader::Loaded;
    }
};

QStringList namesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files, QDir::Name);
}

// The child program: downloads the book into the folder until it is killed.
int runChild()
{
    const QStringList args = qEnvironmentVariable("TST_KEPT_CHILD").split(QLatin1Char('\n'));
    FileReader reader;
    reader.setKept(args.at(1), Key, false);
    reader.setUrl(QUrl(args.at(0)));
    QTimer::singleShot(WaitMs, qApp, &QCoreApplication::quit);
    return QCoreApplication::exec();
}

// Keeps count copies of books from firstBook on in folder, as a download would.
bool keepCopies(const QString& folder, qint64 firstBook, int count)
{
    const KeptBooks books(folder);
    if (!QDir().mkpath(folder))
        return false;
    for (int i = 0; i < count; ++i) {
        const QString key = KeptBooks::key(firstBook + i, 1);
        QFile part(books.partPath(key));
        if (!part.open(QIODevice::WriteOnly) || part.write(pdfLike(1024 + i, quint32(firstBook + i))) != 1024 + i)
            return false;
        part.close();
        if (!books.promote(key, part.fileName(), 1024 + i, "\"e\"", QByteArray(), QStringLiteral("application/pdf")).isValid())
            return false;
    }
    return true;
}

// The other program that keeps books: "folder\nfirst book\ncount".
int runWriter()
{
    const QStringList args = qEnvironmentVariable("TST_KEPT_WRITER").split(QLatin1Char('\n'));
    return keepCopies(args.at(0), args.at(1).toLongLong(), args.at(2).toInt()) ? 0 : 1;
}

} // namespace

class tst_KeptBooks : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void completeCopy();
    void changedFileReplacesCopyWhenWhole();
    void killedMidDownloadResumes();
    void twoProgramsOneBook();
    void fullDisk();
    void spaceLimit();
    void recordsReadOnce();

private:
    // Another program keeps count books from firstBook on in the folder.
    bool otherProgramKeeps(qint64 firstBook, int count);
    // A child program downloading bytes slowly, once it holds the part.
    bool startChild(QProcess& child, const QByteArray& bytes);

    HttpTestServer m_server;
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_folder;
};

void tst_KeptBooks::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(m_server.start());
}

void tst_KeptBooks::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_folder = m_dir->filePath(QStringLiteral("library/1/books"));
}

void tst_KeptBooks::completeCopy()
{
    const QByteArray bytes = pdfLike(300 * 1024, 1);
    HttpFileOptions options;
    options.contentType = "application/pdf";
    m_server.serveBytes("/copy.pdf", bytes, options);
    {
        Opened first(m_server.url("/copy.pdf"), m_folder, true);
        QVERIFY(first.loaded());
        QVERIFY(!first.reader->keptCopy());
        QCOMPARE(readWhole(first.reader->device()), bytes);
        QVERIFY(QTest::qWaitFor([&] { return first.kept->count() == 1; }, WaitMs));
    }
    const KeptBooks::Copy copy = KeptBooks(m_folder).find(Key);
    QVERIFY(copy.isValid());
    // Owner, group and others (the user's own flags aside).
    QCOMPARE(int(QFileInfo(copy.path).permissions() & 0x7077), 0x6000);
    QCOMPARE(int(QFileInfo(m_folder).permissions() & 0x7077), 0x7000);
    QCOMPARE(copy.mime, QStringLiteral("application/pdf"));
    QVERIFY(!QFile::exists(KeptBooks(m_folder).partPath(Key)));

    // Without the check: the copy, and not one request; nor is its record read back, as this
    // program wrote it.
    m_server.clearRequests();
    const int reads = KeptIndex::reads();
    {
        Opened offline(m_server.url("/copy.pdf"), m_folder, false);
        QVERIFY(offline.loaded());
        QVERIFY(offline.reader->keptCopy());
        QCOMPARE(readWhole(offline.reader->device()), bytes);
        QVERIFY(offline.reader->identity().startsWith(QStringLiteral("remote\n")));
    }
    QCOMPARE(m_server.requestCount("/copy.pdf"), 0);
    QCOMPARE(KeptIndex::reads() - reads, 0);

    // With it: one conditional request, answered 304.
    {
        Opened online(m_server.url("/copy.pdf"), m_folder, true);
        QVERIFY(online.loaded());
        QVERIFY(online.reader->keptCopy());
        QVERIFY(QTest::qWaitFor([&] { return m_server.requestCount("/copy.pdf") == 1; }, WaitMs));
        const auto request = m_server.requests("/copy.pdf").at(0);
        QCOMPARE(request.header("If-None-Match"), copy.etag);
        QCOMPARE(readWhole(online.reader->device()), bytes);
    }
    QCOMPARE(KeptBooks(m_folder).find(Key).path, copy.path);

    // A store that can not be reached: the copy all the same.
    Opened unreachable(HttpTestServer::closedPortUrl("/copy.pdf"), m_folder, true);
    QVERIFY(unreachable.loaded());
    QCOMPARE(readWhole(unreachable.reader->device()), bytes);
    QCOMPARE(unreachable.reader->failure(), FileReader::NoFailure);
}

void tst_KeptBooks::changedFileReplacesCopyWhenWhole()
{
    const QByteArray before = pdfLike(200 * 1024, 2);
    const QByteArray after = pdfLike(400 * 1024, 3);
    HttpFileOptions slow;
    slow.contentType = "application/pdf";
    m_server.serveBytes("/changed.pdf", before, slow);
    {
        Opened first(m_server.url("/changed.pdf"), m_folder, false);
        QVERIFY(first.loaded());
        QCOMPARE(readWhole(first.reader->device()), before);
        QVERIFY(QTest::qWaitFor([&] { return first.kept->count() == 1; }, WaitMs));
    }
    const KeptBooks::Copy old = KeptBooks(m_folder).find(Key);
    QVERIFY(old.isValid());

    slow.bytesPerSecond = 200 * 1024;
    m_server.serveBytes("/changed.pdf", before, slow);
    m_server.replaceBytes("/changed.pdf", after);
    Opened reader(m_server.url("/changed.pdf"), m_folder, true);
    QVERIFY(reader.loaded());
    QVERIFY(reader.reader->keptCopy());
    // While the new version arrives, the copy is the old one, and the open book reads it.
    const QString part = KeptBooks(m_folder).partPath(Key);
    QVERIFY(QTest::qWaitFor([&] { return QFileInfo(part).size() > 0; }, WaitMs));
    QCOMPARE(KeptBooks(m_folder).find(Key).path, old.path);
    QCOMPARE(readWhole(reader.reader->device()), before);
    // Then it takes the copy's place, and at no moment is there no copy at all.
    bool alwaysOne = true;
    QVERIFY(QTest::qWaitFor([&] {
        const KeptBooks::Copy now = KeptBooks(m_folder).find(Key);
        alwaysOne = alwaysOne && now.isValid();
        return !now.isValid() || now.etag != old.etag;
    }, WaitMs));
    QVERIFY(alwaysOne);
    const KeptBooks::Copy fresh = KeptBooks(m_folder).find(Key);
    QFile file(fresh.path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), after);
    QVERIFY(!QFile::exists(old.path));
    QVERIFY(!QFile::exists(part));
}

bool tst_KeptBooks::startChild(QProcess& child, const QByteArray& bytes)
{
    // Some seconds for the whole file, so that the child is still at it when it is killed.
    HttpFileOptions slow;
    slow.contentType = "application/pdf";
    slow.bytesPerSecond = 512 * 1024;
    m_server.serveBytes("/slow.pdf", bytes, slow);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TST_KEPT_CHILD"), m_server.url("/slow.pdf").toString() + QLatin1Char('\n') + m_folder);
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start(QCoreApplication::applicationFilePath(), QStringList());
    return child.waitForStarted(WaitMs)
        && QTest::qWaitFor([&] { return QFileInfo(KeptBooks(m_folder).partPath(Key)).size() > 0; }, WaitMs);
}

void tst_KeptBooks::killedMidDownloadResumes()
{
    const QByteArray bytes = pdfLike(3 * 1024 * 1024, 4);
    QProcess child;
    QVERIFY(startChild(child, bytes));
    // Killed once the part's record holds some of the file, before it is all there.
    const QString part = KeptBooks(m_folder).partPath(Key);
    common::PartFile::State state;
    QVERIFY(QTest::qWaitFor([&] { return common::PartFile(part).load(state); }, WaitMs));
    ::kill(pid_t(child.processId()), SIGKILL);
    QVERIFY(child.waitForFinished(WaitMs));
    QVERIFY2(state.received() < bytes.size(), "killed before the end");
    QVERIFY(!KeptBooks(m_folder).find(Key).isValid());
    for (const QString& name : namesIn(m_folder))
        QVERIFY2(name.startsWith(Key + QStringLiteral(".part")), qPrintable(name));

    // The next open asks for what is missing, as a range of the version it holds.
    HttpFileOptions fast;
    fast.contentType = "application/pdf";
    m_server.serveBytes("/slow.pdf", bytes, fast);
    m_server.clearRequests();
    Opened resumed(m_server.url("/slow.pdf"), m_folder, false);
    QVERIFY(resumed.loaded());
    QCOMPARE(readWhole(resumed.reader->device()), bytes);
    QVERIFY(QTest::qWaitFor([&] { return resumed.kept->count() == 1; }, WaitMs));
    const auto first = m_server.requests("/slow.pdf").at(0);
    QVERIFY2(!first.header("Range").startsWith("bytes=0-"), first.header("Range").constData());
    QCOMPARE(first.header("If-Range"), state.etag);
    qint64 asked = 0;
    for (const auto& request : m_server.requests("/slow.pdf")) {
        const QList<QByteArray> range = request.header("Range").mid(6).split('-');
        asked += range.at(1).toLongLong() - range.at(0).toLongLong() + 1;
    }
    qInfo("resumed: %lld bytes asked for the %lld missing of %lld", asked, bytes.size() - state.received(), qint64(bytes.size()));
    QVERIFY2(asked <= bytes.size() - state.received() + 256 * 1024, qPrintable(QString::number(asked)));
    QVERIFY(KeptBooks(m_folder).find(Key).isValid());
}

void tst_KeptBooks::twoProgramsOneBook()
{
    const QByteArray bytes = pdfLike(3 * 1024 * 1024, 5);
    QProcess child;
    QVERIFY(startChild(child, bytes));
    // The child writes the part: this program reads from the network beside it.
    {
        HttpFileOptions fast;
        fast.contentType = "application/pdf";
        m_server.serveBytes("/other.pdf", bytes, fast);
        Opened second(m_server.url("/other.pdf"), m_folder, false);
        QVERIFY(second.loaded());
        QCOMPARE(readWhole(second.reader->device()), bytes);
        QCOMPARE(second.kept->count(), 0);
    }
    QVERIFY2(child.state() == QProcess::Running, "the child still downloads");
    QVERIFY(!KeptBooks(m_folder).find(Key).isValid());
    ::kill(pid_t(child.processId()), SIGKILL);
    QVERIFY(child.waitForFinished(WaitMs));
    // Its lock went with it.
    common::PartFile part(KeptBooks(m_folder).partPath(Key));
    QVERIFY(part.lock());
}

void tst_KeptBooks::fullDisk()
{
    const QByteArray bytes = pdfLike(2 * 1024 * 1024, 6);
    HttpFileOptions options;
    options.contentType = "application/pdf";
    m_server.serveBytes("/full.pdf", bytes, options);
    // Every write to the part meets a full disk.
    QVERIFY(QDir().mkpath(m_folder));
    const QString part = KeptBooks(m_folder).partPath(Key);
    QVERIFY(QFile::link(QStringLiteral("/dev/full"), part));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("part file can not be written.*40NF43")));
    Opened reader(m_server.url("/full.pdf"), m_folder, false);
    QVERIFY(reader.loaded());
    QCOMPARE(readWhole(reader.reader->device()), bytes);
    QCOMPARE(reader.reader->failure(), FileReader::NoFailure);
    QVERIFY(!QFileInfo(part).isSymLink() && !QFile::exists(part));
    QCOMPARE(reader.kept->count(), 0);
    QVERIFY(!KeptBooks(m_folder).find(Key).isValid());
}

void tst_KeptBooks::spaceLimit()
{
    // Three copies of 100 KiB in a limit of 250: the least recently read goes, never the open one.
    const KeptBooks books(m_folder);
    QVERIFY(QDir().mkpath(m_folder));
    QStringList keys;
    for (int i = 0; i < 3; ++i) {
        const QString key = KeptBooks::key(10 + i, 1);
        const QString part = books.partPath(key);
        QFile file(part);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(pdfLike(100 * 1024, 10 + i));
        file.close();
        QVERIFY(books.promote(key, part, 100 * 1024, "\"e\"", QByteArray(), QStringLiteral("application/pdf")).isValid());
        keys.append(key);
        QTest::qWait(2); // distinct read times
    }
    books.touch(books.find(keys.at(0)));
    books.trim(250 * 1024, keys.at(1));
    QVERIFY(books.find(keys.at(0)).isValid());
    QVERIFY(books.find(keys.at(1)).isValid());
    QVERIFY(!books.find(keys.at(2)).isValid());
    QCOMPARE(books.bookIds(), (QSet<qint64>{10, 11}));
    // The open books stay even when they alone are over the limit: the one being kept, and
    // one a reader here holds.
    books.hold(keys.at(0));
    books.trim(50 * 1024, keys.at(1));
    QVERIFY(books.find(keys.at(1)).isValid());
    QVERIFY(books.find(keys.at(0)).isValid());
    books.release(keys.at(0));
    books.trim(50 * 1024, keys.at(1));
    QVERIFY(!books.find(keys.at(0)).isValid());
    // The default: 2 GiB or a tenth of the free space.
    QVERIFY(KeptBooks::sizeLimit(m_folder) > 0 && KeptBooks::sizeLimit(m_folder) <= 2048LL * 1024 * 1024);
    QCOMPARE(KeptBooks::sizeLimit(m_folder), KeptBooks::defaultLimit(m_folder));
    QCOMPARE(books.totalSize(), 100 * 1024);
    // A limit set applies at once, and still never to the open book.
    books.hold(keys.at(1));
    books.setLimitSetting(0);
    QCOMPARE(KeptBooks::limitSetting(), 0);
    QCOMPARE(KeptBooks::sizeLimit(m_folder), 0);
    QVERIFY(books.find(keys.at(1)).isValid());
    books.release(keys.at(1));
    books.setLimitSetting(0);
    QVERIFY(!books.find(keys.at(1)).isValid());
    books.setLimitSetting(-1);
    QCOMPARE(KeptBooks::limitSetting(), -1);
    QCOMPARE(KeptBooks::sizeLimit(m_folder), KeptBooks::defaultLimit(m_folder));
    books.removeBook(11);
    QVERIFY(books.bookIds().isEmpty());
}

bool tst_KeptBooks::otherProgramKeeps(qint64 firstBook, int count)
{
    QProcess writer;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TST_KEPT_WRITER"), QStringLiteral("%1\n%2\n%3").arg(m_folder).arg(firstBook).arg(count));
    writer.setProcessEnvironment(env);
    writer.setProcessChannelMode(QProcess::ForwardedChannels);
    writer.start(QCoreApplication::applicationFilePath(), QStringList());
    return writer.waitForFinished(WaitMs) && writer.exitStatus() == QProcess::NormalExit && writer.exitCode() == 0;
}

void tst_KeptBooks::recordsReadOnce()
{
    constexpr int Books = 20;
    const KeptBooks books(m_folder);
    QVERIFY(books.bookIds().isEmpty());
    QVERIFY(otherProgramKeeps(100, Books));

    // Each record the other program wrote is read once, however often it is asked about.
    int reads = KeptIndex::reads();
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < Books; ++i)
            QVERIFY(books.hasBook(100 + i));
    }
    QVERIFY(!books.hasBook(99) && !books.hasBook(100 + Books));
    QCOMPARE(KeptIndex::reads() - reads, Books);

    // A folder whose time is old enough to be sure of is listed once for a whole shelf's questions.
    QVERIFY(testsupport::backdate(m_folder, 3600));
    reads = KeptIndex::reads();
    int listings = KeptIndex::listings();
    for (int i = 0; i < Books; ++i) {
        QVERIFY(books.hasBook(100 + i));
        QVERIFY(books.find(KeptBooks::key(100 + i, 1)).isValid());
    }
    QCOMPARE(books.bookIds().size(), Books);
    QCOMPARE(books.copies().size(), Books);
    QCOMPARE(books.totalSize(), qint64(Books) * 1024 + Books * (Books - 1) / 2);
    QCOMPARE(KeptIndex::listings() - listings, 1);
    QCOMPARE(KeptIndex::reads() - reads, 0);

    // What this program writes is known without reading it back.
    const KeptBooks::Copy first = books.find(KeptBooks::key(100, 1));
    QVERIFY(QTest::qWaitFor([&] { return QDateTime::currentMSecsSinceEpoch() > first.lastRead; }, WaitMs));
    books.touch(first);
    QVERIFY(keepCopies(m_folder, 200, 1));
    QVERIFY(books.hasBook(200));
    QVERIFY(books.find(KeptBooks::key(100, 1)).lastRead > first.lastRead);
    QCOMPARE(KeptIndex::reads() - reads, 0);

    // A copy the other program keeps later is seen at the next look.
    QVERIFY(otherProgramKeeps(300, 1));
    QVERIFY(books.hasBook(300));
    QCOMPARE(KeptIndex::reads() - reads, 1);

    // A record it replaced (with its own read time) is read again.
    {
        QFile file(first.path.chopped(4) + QStringLiteral(".json"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QJsonObject o = QJsonDocument::fromJson(file.readAll()).object();
        o.insert(QStringLiteral("lastRead"), QStringLiteral("1234"));
        QSaveFile replaced(file.fileName());
        QVERIFY(replaced.open(QIODevice::WriteOnly));
        replaced.write(QJsonDocument(o).toJson(QJsonDocument::Compact));
        QVERIFY(replaced.commit());
    }
    QCOMPARE(books.find(KeptBooks::key(100, 1)).lastRead, 1234);
    QCOMPARE(KeptIndex::reads() - reads, 2);

    // A copy changed in place, or gone, is no copy, as when every look read the records.
    QVERIFY(testsupport::backdate(m_folder, 3600));
    QVERIFY(books.hasBook(101));
    {
        QFile changed(books.find(KeptBooks::key(101, 1)).path);
        QVERIFY(changed.open(QIODevice::Append));
        QVERIFY(changed.write("x") == 1);
    }
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("KB-CH")));
    QVERIFY(!books.hasBook(101));
    const KeptBooks::Copy gone = books.find(KeptBooks::key(102, 1));
    QVERIFY(QFile::remove(gone.path));
    QVERIFY(!books.hasBook(102));
    QVERIFY(!books.find(KeptBooks::key(102, 1)).isValid());
    const QSet<qint64> ids = books.bookIds();
    QCOMPARE(ids.size(), Books); // 101 and 102 went, 200 and 300 came
    QVERIFY(!ids.contains(101) && !ids.contains(102) && ids.contains(200) && ids.contains(300));
}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (qEnvironmentVariableIsSet("TST_KEPT_CHILD"))
        return runChild();
    if (qEnvironmentVariableIsSet("TST_KEPT_WRITER"))
        return runWriter();
    tst_KeptBooks test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_keptbooks.moc"
