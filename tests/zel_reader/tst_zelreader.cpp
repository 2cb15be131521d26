/*
 * Exercises ZelReader against containers that ContainerWriter builds in memory. load() reports a
 * wrong mime or an unusable device at once through its error argument; later outcomes arrive as a
 * loaded or loadFailed signal, which Spies counts. QBuffer offers all its bytes from the start,
 * while TrickleDevice releases them as a test asks, to imitate a file still being written. Where
 * bytes come late, the retry policy is set before load(), so that the reader neither gives up too
 * early nor waits too long.
 */
#include "ContainerWriter.h"

#include <zel_reader/ZelReader.h>

#include <testsupport/TrickleDevice.h>
#include <testsupport/TempFiles.h>

#include <QBuffer>
#include <QPointer>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

using zel_reader::ZelReader;
using zelpack::ContainerContents;
using zelpack::ContainerWriter;

namespace {

// Leaving the property out differs from giving it an empty value: viewType() expects "text" for
// the first and the caller's mime for the second. The lang property is added either way, so the
// list is not empty in either case.
ContainerContents contentsWith(const QString& viewType, bool withViewType = true)
{
    ContainerContents contents;
    contents.version = 5;
    contents.abn = 4711;
    contents.title = QStringLiteral("Trickled Book");
    if (withViewType)
        contents.properties.append({QStringLiteral("view-type"), viewType});
    contents.properties.append({QStringLiteral("lang"), QStringLiteral("fa")});
    return contents;
}

QByteArray readAll(QIODevice* device)
{
    device->seek(0);
    QByteArray out;
    char chunk[7000]; // not a multiple of the cache's block size
    // A read may return less than asked, so the loop runs until nothing more comes. An error ends
    // it too and shows up as a result that is too short. The 700000 bytes of m_content take 100
    // reads if every chunk is filled.
    for (;;) {
        const qint64 got = device->read(chunk, sizeof(chunk));
        if (got <= 0)
            break;
        out.append(chunk, int(got));
    }
    return out;
}

// Has to be built before load() is called, since a spy records only what is emitted after it
// connects. Waiting on total() ends at either outcome, so an unexpected failure shows at once
// instead of after the timeout.
struct Spies
{
    explicit Spies(ZelReader* reader)
        : loaded(reader, &ZelReader::loaded)
        , failed(reader, &ZelReader::loadFailed)
    {
    }
    int total() const { return loaded.count() + failed.count(); }
    // The error travels as the first argument of loadFailed, wrapped in a QVariant. The last
    // failure counts, and 0 means there was none.
    int failedCode() const { return failed.isEmpty() ? 0 : failed.last().at(0).value<common::Error>().code(); }
    QSignalSpy loaded;
    QSignalSpy failed;
};

} // namespace

class tst_ZelReader : public QObject
{
    Q_OBJECT

private:
    QByteArray m_content = testsupport::randomBytes(700000, 11);

private slots:
    void loadsWhileBytesTrickleIn_data()
    {
        QTest::addColumn<qint64>("step");  // bytes added per tick; 0: all at once after a wait
        QTest::addColumn<int>("version");
        QTest::newRow("first 200,833 bytes arrive late") << qint64(0) << 5;
        // At 9000 bytes a tick the 200833 mark is passed on tick 23, with 207000 bytes; at 150000
        // a tick it takes two. The small steps thus leave the reader many looks at an incomplete
        // header.
        QTest::newRow("small steps") << qint64(9000) << 4;
        QTest::newRow("large steps") << qint64(150000) << 5;
    }
    void loadsWhileBytesTrickleIn()
    {
        QFETCH(qint64, step);
        QFETCH(int, version);
        ContainerContents contents = contentsWith(QStringLiteral("application/pdf"));
        contents.version = version;
        const QByteArray bytes = ContainerWriter::container(contents, m_content);
        testsupport::TrickleDevice device(bytes, 0);
        QVERIFY(device.open(QIODevice::ReadOnly));

        ZelReader reader;
        // A budget of 100000 attempts with a pause of 1 ms cannot run out during the waits below,
        // so a loadFailed here would be a real failure.
        reader.setRetryPolicy(100000, 1);
        Spies spies(&reader);
        common::Error error;
        reader.load(error, &device, QStringLiteral("zel"));
        QCOMPARE(error.code(), 0);

        QTimer feeder;
        if (step == 0) {
            // Many attempts find nothing, then everything comes.
            QTest::qWait(50);
            // Neither signal may have come: missing bytes are a reason to try again, not an
            // outcome.
            QCOMPARE(spies.total(), 0);
            device.fillAll();
        } else {
            // The lambda holds references to locals, so the timer must not fire after they are
            // gone; the device as context also cuts the connection when it is destroyed.
            connect(&feeder, &QTimer::timeout, &device, [&] { device.grow(step); });
            feeder.start(1);
        }
        QTRY_COMPARE_WITH_TIMEOUT(spies.total(), 1, 20000);
        feeder.stop();
        QCOMPARE(spies.loaded.count(), 1);
        QCOMPARE(reader.abn(), qint64(4711));
        QCOMPARE(reader.title(), QStringLiteral("Trickled Book"));
        QCOMPARE(reader.version(), version);
        QCOMPARE(reader.mime(), QStringLiteral("application/pdf"));
        QVERIFY(reader.extraContent());
        // The size must already be the full 700000, although loading may have finished before all
        // of the content arrived.
        QCOMPARE(reader.extraContent()->size(), qint64(m_content.size()));
        // The feeder is stopped, so the remaining bytes have to be released here; otherwise
        // readAll() could run into the part that has not arrived and come back short.
        device.fillAll();
        QCOMPARE(readAll(reader.extraContent()), m_content);
    }

    // New bytes start the next attempt at once and keep the budget whole: with a pause
    // far beyond the test's time and a budget of two, the header still loads as it trickles in.
    void newBytesStartTheNextAttempt()
    {
        const QByteArray bytes = ContainerWriter::container(contentsWith(QStringLiteral("application/pdf")), m_content);
        testsupport::TrickleDevice device(bytes, 0);
        QVERIFY(device.open(QIODevice::ReadOnly));
        ZelReader reader;
        // A reader that sat out the ten minute pause would miss the 20 second limit below, and one
        // that did not restore its budget would fail after two attempts.
        reader.setRetryPolicy(2, 10 * 60 * 1000);
        Spies spies(&reader);
        common::Error error;
        reader.load(error, &device, QStringLiteral("zel"));
        QCOMPARE(error.code(), 0);
        QTimer feeder;
        // It takes 11 steps of 20000 to pass 200833 bytes, far more than the two attempts the
        // budget allows without a reset.
        connect(&feeder, &QTimer::timeout, &device, [&] { device.grow(20000); });
        feeder.start(1);
        QTRY_COMPARE_WITH_TIMEOUT(spies.total(), 1, 20000);
        feeder.stop();
        QCOMPARE(spies.loaded.count(), 1);
        QCOMPARE(reader.title(), QStringLiteral("Trickled Book"));
    }

    void shortFileHitsTheRetryLimit()
    {
        // One byte less than the reader needs. The device offers all of them from the start and
        // never grows, so each attempt finds the same short file.
        const QByteArray bytes = ContainerWriter::container(contentsWith("application/pdf"), QByteArray()).left(200832);
        testsupport::TrickleDevice device(bytes, bytes.size());
        QVERIFY(device.open(QIODevice::ReadOnly));
        ZelReader reader;
        reader.setRetryPolicy(5, 0);
        Spies spies(&reader);
        common::Error error;
        reader.load(error, &device, QStringLiteral("zel"));
        // The short file is not a synchronous error: load() accepts the device, and the failure
        // comes later through the signal.
        QCOMPARE(error.code(), 0);
        QTRY_COMPARE(spies.failed.count(), 1);
        QCOMPARE(spies.failedCode(), 979);
        QCOMPARE(spies.failed.last().at(0).value<common::Error>().message(),
                 QStringLiteral("reached to the retry limit to access file"));
        QCOMPARE(spies.loaded.count(), 0);
        QVERIFY(!reader.extraContent());
    }

    void mimeArgument_data()
    {
        QTest::addColumn<QString>("mime");
        QTest::addColumn<int>("syncCode");
        QTest::newRow("zel") << "zel" << 0;
        QTest::newRow("ZEL") << "ZEL" << 0;
        QTest::newRow("Zel") << "Zel" << 0;
        QTest::newRow("empty") << "" << 977;
        QTest::newRow("pdf") << "pdf" << 977;
        QTest::newRow("zel with suffix") << "zel2" << 977;
    }
    // The mime is compared as a whole and without regard to case: "ZEL" is accepted, "zel2" is
    // not. A refusal happens inside load() and changes the error exactly once.
    void mimeArgument()
    {
        QFETCH(QString, mime);
        QFETCH(int, syncCode);
        QBuffer buffer;
        buffer.setData(ContainerWriter::container(contentsWith("application/epub+zip"), "epub"));
        QVERIFY(buffer.open(QIODevice::ReadOnly));
        ZelReader reader;
        Spies spies(&reader);
        common::Error error;
        QSignalSpy errorChanged(&error, &common::Error::changed);
        reader.load(error, &buffer, mime);
        QCOMPARE(error.code(), syncCode);
        if (syncCode) {
            QCOMPARE(error.message(), QStringLiteral("file is not zel"));
            QCOMPARE(errorChanged.count(), 1);
            // Gives a queued signal the chance to arrive, so the zero below shows that a refused
            // load starts nothing.
            QCoreApplication::processEvents();
            QCOMPARE(spies.total(), 0);
        } else {
            QTRY_COMPARE(spies.loaded.count(), 1);
            QCOMPARE(reader.mime(), QStringLiteral("application/epub+zip"));
        }
    }

    void badDevice_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("null") << 0;
        QTest::newRow("closed") << 1;
        QTest::newRow("write-only") << 2;
    }
    void badDevice()
    {
        QFETCH(int, kind);
        QBuffer buffer;
        buffer.setData(ContainerWriter::container(contentsWith("application/pdf"), "pdf"));
        // Kind 1 needs no branch, because the buffer simply stays closed. The mime is a valid
        // "zel" in all three rows, so the 978 can only come from the device.
        if (kind == 2)
            QVERIFY(buffer.open(QIODevice::WriteOnly));
        ZelReader reader;
        Spies spies(&reader);
        common::Error error;
        reader.load(error, kind == 0 ? nullptr : &buffer, QStringLiteral("zel"));
        QCOMPARE(error.code(), 978);
        QCOMPARE(error.message(), QStringLiteral("bad device"));
        // Time for a stray attempt to report; after a synchronous error neither signal may follow.
        QTest::qWait(20);
        QCOMPARE(spies.total(), 0);
        QVERIFY(!reader.extraContent());
    }

    void viewType_data()
    {
        QTest::addColumn<bool>("present");
        QTest::addColumn<QString>("viewType");
        QTest::addColumn<QString>("callerMime");
        QTest::addColumn<QString>("mime");
        QTest::newRow("missing gives text") << false << "" << "zel" << "text";
        // The caller's mime comes back in the spelling it was given, capitals included, although
        // load() accepts it in any case.
        QTest::newRow("empty gives the caller's") << true << "" << "ZEL" << "ZEL";
        QTest::newRow("pdf") << true << "application/pdf" << "zel" << "application/pdf";
        QTest::newRow("epub") << true << "application/epub+zip" << "zel" << "application/epub+zip";
    }
    void viewType()
    {
        QFETCH(bool, present);
        QFETCH(QString, viewType);
        QFETCH(QString, callerMime);
        QFETCH(QString, mime);
        QBuffer buffer;
        buffer.setData(ContainerWriter::container(contentsWith(viewType, present), "document"));
        QVERIFY(buffer.open(QIODevice::ReadOnly));
        ZelReader reader;
        Spies spies(&reader);
        common::Error error;
        reader.load(error, &buffer, callerMime);
        QTRY_COMPARE(spies.loaded.count(), 1);
        QCOMPARE(reader.mime(), mime);
    }

    // A container without content is a successful load with a null extraContent(), so callers must
    // test the pointer even after loaded. The size check rules out the short file error as a
    // cause.
    void emptyContentGivesNoDevice()
    {
        QBuffer buffer;
        buffer.setData(ContainerWriter::container(contentsWith("application/pdf"), QByteArray()));
        QVERIFY(buffer.size() >= 200833);
        QVERIFY(buffer.open(QIODevice::ReadOnly));
        ZelReader reader;
        Spies spies(&reader);
        common::Error error;
        reader.load(error, &buffer, QStringLiteral("zel"));
        QTRY_COMPARE(spies.loaded.count(), 1);
        QVERIFY(!reader.extraContent());
        QCOMPARE(reader.title(), QStringLiteral("Trickled Book"));
    }

    void unloadDuringParseIsSilent()
    {
        const QByteArray bytes = ContainerWriter::container(contentsWith("application/pdf"), m_content);
        // With only 1000 bytes on offer the load stays pending, which leaves time to unload in the
        // middle of it.
        testsupport::TrickleDevice device(bytes, 1000);
        QVERIFY(device.open(QIODevice::ReadOnly));
        ZelReader reader;
        reader.setRetryPolicy(100000, 1);
        Spies spies(&reader);
        common::Error error;
        reader.load(error, &device, QStringLiteral("zel"));
        QTest::qWait(20);
        QVERIFY(reader.unload());
        // The bytes arrive only after unload(), so an attempt that was still scheduled would now
        // succeed and give itself away with a signal.
        device.fillAll();
        QTest::qWait(50);
        QCOMPARE(spies.total(), 0);
        QVERIFY(!reader.extraContent());
    }

    // A new load replaces a pending one: only the new one reports.
    void reloadReplacesPendingLoad()
    {
        ContainerContents first = contentsWith("application/pdf");
        first.title = QStringLiteral("first");
        ContainerContents second = contentsWith("application/epub+zip");
        second.title = QStringLiteral("second");
        // Offers nothing at first, which keeps the first load pending until the second one
        // replaces it.
        testsupport::TrickleDevice slow(ContainerWriter::container(first, "1"), 0);
        QBuffer fast;
        fast.setData(ContainerWriter::container(second, "2"));
        QVERIFY(slow.open(QIODevice::ReadOnly));
        QVERIFY(fast.open(QIODevice::ReadOnly));

        ZelReader reader;
        reader.setRetryPolicy(100000, 1);
        Spies spies(&reader);
        common::Error error;
        reader.load(error, &slow, QStringLiteral("zel"));
        QTest::qWait(10);
        reader.load(error, &fast, QStringLiteral("zel"));
        // From here the abandoned load could succeed as well; a reader still following the old
        // device would report "first" or emit a second signal.
        slow.fillAll();
        QTRY_COMPARE(spies.loaded.count(), 1);
        // Keeps the event loop running past the first success, to catch a late report from the
        // replaced load.
        QTest::qWait(30);
        QCOMPARE(spies.total(), 1);
        QCOMPARE(reader.title(), QStringLiteral("second"));
        QCOMPARE(readAll(reader.extraContent()), QByteArray("2"));

        // Loading the same reader again after success works as the first time did.
        reader.load(error, &fast, QStringLiteral("zel"));
        // The spies keep counting across loads, so the second success makes 2. The buffer has been
        // read before, hence a load may not depend on where the last one left its position.
        QTRY_COMPARE(spies.loaded.count(), 2);
        QCOMPARE(spies.total(), 2);
    }

    void failures_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("read error") << 0;
        QTest::newRow("negative title length") << 1;
        // A device with no bytes at all fails with 980, whereas one byte too few in
        // shortFileHitsTheRetryLimit() gives 979.
        QTest::newRow("empty file") << 2;
    }
    void failures()
    {
        QFETCH(int, kind);
        zelpack::ContainerLayout layout;
        // The writer fills the layout with the offsets of this very container, so the patch below
        // hits the title length without a position written into the test.
        QByteArray bytes = ContainerWriter::container(contentsWith("application/pdf"), "x", &layout);
        // Overwrites the four length bytes in place with -1, little-endian like the container; the
        // size and the other fields stay as they were.
        if (kind == 1)
            qToLittleEndian<qint32>(-1, bytes.data() + layout.titleLengthAt);
        if (kind == 2)
            bytes.clear();
        testsupport::TrickleDevice device(bytes, bytes.size());
        QVERIFY(device.open(QIODevice::ReadOnly));
        // Set before load(), so that the reader meets the read error rather than a good header.
        if (kind == 0)
            device.fail(QStringLiteral("gone"));
        ZelReader reader;
        Spies spies(&reader);
        common::Error error;
        reader.load(error, &device, QStringLiteral("zel"));
        // All three kinds pass the synchronous checks; the fault is found only once reading
        // begins.
        QCOMPARE(error.code(), 0);
        QTRY_COMPARE(spies.failed.count(), 1);
        QCOMPARE(spies.failedCode(), 980);
        QCOMPARE(spies.failed.last().at(0).value<common::Error>().message(),
                 QStringLiteral("a general problem occurred while reading file"));
        QCOMPARE(spies.loaded.count(), 0);
        QVERIFY(!reader.extraContent());
    }

    void versionFromMagic_data()
    {
        QTest::addColumn<QByteArray>("magic");
        QTest::addColumn<int>("version");
        QTest::newRow("4") << QByteArray("ZELABOOK4") << 4;
        QTest::newRow("5") << QByteArray("ZELABOOK5") << 5;
        // A magic without a number at its end is no reason to refuse the file: it loads and
        // reports version -1.
        QTest::newRow("not a number") << QByteArray("ZELABOOKX") << -1;
    }
    void versionFromMagic()
    {
        QFETCH(QByteArray, magic);
        QFETCH(int, version);
        // The version field stays 5 in every row, so a result of 4 or -1 must come from the text
        // of the magic.
        ContainerContents contents = contentsWith("application/pdf");
        contents.magic = magic;
        QBuffer buffer;
        buffer.setData(ContainerWriter::container(contents, "x"));
        QVERIFY(buffer.open(QIODevice::ReadOnly));
        ZelReader reader;
        Spies spies(&reader);
        common::Error error;
        reader.load(error, &buffer, QStringLiteral("zel"));
        QTRY_COMPARE(spies.loaded.count(), 1);
        QCOMPARE(reader.version(), version);
    }

    void unloadReleasesTheContent()
    {
        QBuffer buffer;
        buffer.setData(ContainerWriter::container(contentsWith("application/pdf"), m_content));
        QVERIFY(buffer.open(QIODevice::ReadOnly));
        // On the heap so that the test can delete it while the buffer and the spies still exist.
        auto* reader = new ZelReader;
        Spies spies(reader);
        common::Error error;
        reader->load(error, &buffer, QStringLiteral("zel"));
        QTRY_COMPARE(spies.loaded.count(), 1);
        // QPointer turns null when its object is destroyed, which lets the test see the deletion
        // without touching freed memory.
        QPointer<QIODevice> content = reader->extraContent();
        QVERIFY(content);
        QVERIFY(reader->unload());
        // No event loop runs between unload() and this check, so the content must be deleted
        // within the call and not by a deferred delete. Anyone holding the device loses it at that
        // moment.
        QVERIFY(!content);
        QVERIFY(!reader->extraContent());
        // Only the content goes; the title read from the header stays available after unload().
        QCOMPARE(reader->title(), QStringLiteral("Trickled Book"));

        // Destroying a reader with its content open releases everything.
        reader->load(error, &buffer, QStringLiteral("zel"));
        QTRY_COMPARE(spies.loaded.count(), 2);
        content = reader->extraContent();
        delete reader;
        QVERIFY(!content);
    }
};

// Starts a QCoreApplication without a GUI, which supplies the event loop that the timers, the
// retries and the QTRY checks depend on.
QTEST_GUILESS_MAIN(tst_ZelReader)
#include "tst_zelreader.moc"
