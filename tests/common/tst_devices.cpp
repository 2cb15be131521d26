/*
 * Reads the same random bytes through a block cache, a window, and a cache over a window, and
 * compares each read with a plain slice of those bytes. build() assembles a stack over a source
 * whose delivered length the test controls, and reachable() says how much of the expected content
 * has come in so far, so the expected length of each read can be computed. The other tests pin
 * down single rules by hand: the cache's size limit, partly delivered blocks, readyRead, refused
 * opens, errors passed up, a deleted source and transactions. In each of them a device's source
 * must be open before the device itself is opened.
 */
#include <common/CacheDevice.h>
#include <common/MapDevice.h>

#include <testsupport/TempFiles.h>
#include <testsupport/TrickleDevice.h>

#include <QBuffer>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

using testsupport::TrickleDevice;

namespace {

// The device stacks the application builds: a cache over a source, a window over a
// source, and a cache over a window (the container's content).
enum class Stack { Cache, Map, CacheOverMap };

// The devices are linked by raw pointers, so member order matters: members are destroyed in
// reverse, which takes down top first, then window, then source. Putting source last would leave
// the upper devices pointing at a dead one while they are destroyed.
struct Built
{
    std::unique_ptr<TrickleDevice> source;
    std::unique_ptr<QIODevice> window;
    std::unique_ptr<QIODevice> top;
    QByteArray expected; // what `top` must read as, once everything has arrived
};

// Moving the result out is fine, because the unique_ptrs move while the devices stay at the same
// heap addresses, so the raw pointers between them remain valid.
Built build(Stack stack, const QByteArray& bytes, qint64 available, uint cacheBytes, uint blockBytes)
{
    Built b;
    b.source = std::make_unique<TrickleDevice>(bytes, available);
    b.source->open(QIODevice::ReadOnly);
    // Uneven margins on both sides. For the 307213 bytes of randomReads the window is [1000,
    // 306436), 305436 bytes long, so the 1024-byte blocks of a cache above it do not line up with
    // round offsets in the source.
    const uint start = 1000, end = uint(bytes.size()) - 777;
    switch (stack) {
    case Stack::Cache:
        b.top = std::make_unique<common::CacheDevice>(b.source.get(), cacheBytes, blockBytes);
        b.expected = bytes;
        break;
    case Stack::Map:
        b.top = std::make_unique<common::MapDevice>(b.source.get(), start, end);
        b.expected = bytes.mid(int(start), int(end - start));
        break;
    case Stack::CacheOverMap:
        b.window = std::make_unique<common::MapDevice>(b.source.get(), start, end);
        b.window->open(QIODevice::ReadOnly);
        b.top = std::make_unique<common::CacheDevice>(b.window.get(), cacheBytes, blockBytes);
        b.expected = bytes.mid(int(start), int(end - start));
        break;
    }
    b.top->open(QIODevice::ReadOnly);
    return b;
}

// How many bytes of `expected` (counted from the top device's 0) the source has delivered.
qint64 reachable(Stack stack, const TrickleDevice& source)
{
    // The first 1000 delivered bytes lie before the window: 1500 delivered means 500 reachable,
    // and 400 delivered means 0, not -600. The result is not cut at the window's end, so the
    // caller has to limit it.
    return stack == Stack::Cache ? source.available() : qMax<qint64>(0, source.available() - 1000);
}

} // namespace

// Needed to carry the enum through addColumn and QFETCH. It has to stand outside the anonymous
// namespace, since it specialises a template of the global namespace.
Q_DECLARE_METATYPE(Stack)

class tst_Devices : public QObject
{
    Q_OBJECT

private slots:
    void randomReads_data()
    {
        QTest::addColumn<Stack>("stack");
        QTest::addColumn<bool>("growing");
        QTest::addColumn<uint>("cacheBytes");
        for (const bool growing : {false, true}) {
            const char* g = growing ? "growing" : "complete";
            QTest::newRow(qPrintable(QString("cache %1").arg(g))) << Stack::Cache << growing << 16u * 1024;
            // 100 bytes is less than one 1024-byte block, so no whole block fits the limit and
            // reads must still come out right.
            QTest::newRow(qPrintable(QString("tiny cache %1").arg(g))) << Stack::Cache << growing << 100u;
            // A plain window has no cache, so build() ignores the 0 here.
            QTest::newRow(qPrintable(QString("map %1").arg(g))) << Stack::Map << growing << 0u;
            QTest::newRow(qPrintable(QString("cache over map %1").arg(g))) << Stack::CacheOverMap << growing << 8u * 1024;
        }
    }

    // Whatever the read sizes and seek order, the bytes are exactly the source's bytes;
    // a read of bytes not there yet is short, never blocks and leaves the position where
    // the delivered bytes end.
    void randomReads()
    {
        QFETCH(Stack, stack);
        QFETCH(bool, growing);
        QFETCH(uint, cacheBytes);

        const QByteArray bytes = testsupport::randomBytes(300 * 1024 + 13, 7);
        Built b = build(stack, bytes, growing ? 0 : bytes.size(), cacheBytes, 1024);
        QVERIFY(b.top->isOpen());
        QCOMPARE(b.top->size(), qint64(b.expected.size()));

        // A fixed seed gives the same seeks and lengths on each run, so a failing step can be
        // repeated.
        QRandomGenerator rng(42);
        for (int i = 0; i < 4000; ++i) {
            // 400 steps of at most 599 bytes add up to 239600, less than the 307213 of the source,
            // so a growing row is still incomplete when the loop ends.
            if (growing && i % 10 == 0)
                b.source->grow(rng.bounded(600));
            // bounded() excludes its upper limit; the + 1 lets the position be the very end, where
            // a read gives 0 bytes and atEnd() holds.
            const qint64 at = rng.bounded(b.expected.size() + 1);
            const qint64 length = rng.bounded(1, 9000);
            QVERIFY(b.top->seek(at));
            QByteArray got(int(length), '\0');
            const qint64 n = b.top->read(got.data(), length);
            // With a window, 1500 bytes delivered, at = 200 and length = 1000, have is 500 - 200 =
            // 300, so 300 bytes are expected. A position beyond the delivered bytes gives 0.
            const qint64 have = qBound<qint64>(0, reachable(stack, *b.source) - at, length);
            const qint64 full = qMin<qint64>(length, b.expected.size() - at);
            QVERIFY2(n >= 0, qPrintable(b.top->errorString()));
            QCOMPARE(n, growing ? qMin(have, full) : full);
            QCOMPARE(got.left(int(n)), b.expected.mid(int(at), int(n)));
            QCOMPARE(b.top->pos(), at + n);
            // The end is that of the full content, not of what has been delivered: a short read in
            // a growing row must not look like the end.
            QCOMPARE(b.top->atEnd(), at + n == b.expected.size());
        }
        // Once the source is complete, a straight read gives the whole content.
        b.source->fillAll();
        QVERIFY(b.top->seek(0));
        QCOMPARE(b.top->readAll(), b.expected);
        QVERIFY(b.top->atEnd());
    }

    void cacheStaysWithinItsLimit()
    {
        const QByteArray bytes = testsupport::randomBytes(64 * 1024, 3);
        TrickleDevice source(bytes, bytes.size());
        source.open(QIODevice::ReadOnly);
        common::CacheDevice cache(&source, 4096, 1024);
        QVERIFY(cache.open(QIODevice::ReadOnly));
        QRandomGenerator rng(5);
        for (int i = 0; i < 500; ++i) {
            cache.seek(rng.bounded(bytes.size()));
            cache.read(rng.bounded(1, 3000));
            QVERIFY(cache.cachedBytes() <= 4096);
        }
        // The limit is exactly four blocks of 1024. After 500 reads spread over 64 blocks the
        // cache must be full, which also rules out a cache that keeps the limit by storing
        // nothing.
        QCOMPARE(cache.cachedBytes(), qint64(4096));

        // Warm: reading a cached block again does not touch the source.
        cache.seek(0);
        // Loads block 0, bytes 0 to 1023. The next read covers bytes 5 to 14 of the same block, so
        // the source's call count must stay as it is.
        cache.read(10);
        const int calls = source.readCalls();
        cache.seek(5);
        QCOMPARE(cache.read(10), bytes.mid(5, 10));
        QCOMPARE(source.readCalls(), calls);
    }

    void partialBlockIsNotCachedAsComplete()
    {
        const QByteArray bytes = testsupport::randomBytes(4096, 9);
        TrickleDevice source(bytes, 100);
        source.open(QIODevice::ReadOnly);
        // The limit of 1 MiB is far above the 4096 bytes of content, so the 0 cached bytes below
        // come from the block being incomplete and not from lack of room.
        common::CacheDevice cache(&source, 1 << 20, 1024);
        QVERIFY(cache.open(QIODevice::ReadOnly));
        QCOMPARE(cache.read(1024), bytes.left(100));
        QCOMPARE(cache.cachedBytes(), qint64(0));
        QVERIFY(!cache.atEnd());
        QCOMPARE(cache.read(10), QByteArray()); // nothing more yet: 0 bytes, no block, no error
        source.setAvailable(1024);
        // Reading goes on at position 100, and 1024 - 100 = 924 bytes are there. Block 0 is now
        // whole, so it is kept and counts as 1024 bytes.
        QCOMPARE(cache.read(2000), bytes.mid(100, 924));
        QCOMPARE(cache.cachedBytes(), qint64(1024));
    }

    void announcesNewBytes()
    {
        TrickleDevice source(QByteArray(5000, 'x'), 0);
        source.open(QIODevice::ReadOnly);
        common::MapDevice window(&source, 10, 4000);
        // A cache may be constructed over a closed window; the window only has to be open by the
        // time the cache is opened.
        common::CacheDevice cache(&window, 4096, 1024);
        window.open(QIODevice::ReadOnly);
        cache.open(QIODevice::ReadOnly);
        QSignalSpy windowSpy(&window, &QIODevice::readyRead);
        QSignalSpy cacheSpy(&cache, &QIODevice::readyRead);
        // Of these 100 bytes the window skips the first 10 and gains 90. One growth must give one
        // readyRead at each level, passed on from source to window to cache.
        source.grow(100);
        QCOMPARE(windowSpy.count(), 1);
        QCOMPARE(cacheSpy.count(), 1);
    }

    void refusesWhatItCannotDo()
    {
        QBuffer notOpen;
        common::CacheDevice cache(&notOpen, 4096, 1024);
        QVERIFY(!cache.open(QIODevice::ReadOnly));
        common::MapDevice window(nullptr, 0, 10);
        QVERIFY(!window.open(QIODevice::ReadOnly));

        TrickleDevice source(QByteArray(100, 'a'), 100);
        source.open(QIODevice::ReadOnly);
        common::MapDevice writable(&source, 0, 100);
        QVERIFY(!writable.open(QIODevice::ReadWrite));
        common::MapDevice inverted(&source, 50, 10); // end before start: empty, not negative
        QVERIFY(inverted.open(QIODevice::ReadOnly));
        QCOMPARE(inverted.size(), qint64(0));
        QVERIFY(inverted.atEnd());
        QVERIFY(!inverted.seek(1));
    }

    void sourceErrorsSurface()
    {
        TrickleDevice source(QByteArray(5000, 'a'), 5000);
        source.open(QIODevice::ReadOnly);
        // With a cached block, the read after the failure could be answered from memory and the
        // error would not show.
        common::CacheDevice cache(&source, 0, 1024); // no cache: every read reaches the source
        common::MapDevice window(&source, 0, 5000);
        QVERIFY(cache.open(QIODevice::ReadOnly));
        QVERIFY(window.open(QIODevice::ReadOnly));
        // Shows that the stack works before the fault, so the -1 below is caused by fail().
        QCOMPARE(cache.read(10).size(), 10);
        source.fail(QStringLiteral("disk gone"));
        char buffer[10];
        QCOMPARE(cache.read(buffer, 10), qint64(-1));
        QCOMPARE(cache.errorString(), QStringLiteral("disk gone"));
        QCOMPARE(window.read(buffer, 10), qint64(-1));
        QCOMPARE(window.errorString(), QStringLiteral("disk gone"));
    }

    void sourceDeletedUnderneath()
    {
        auto source = std::make_unique<TrickleDevice>(QByteArray(100, 'a'), 100);
        source->open(QIODevice::ReadOnly);
        common::CacheDevice cache(source.get(), 0, 16);
        QVERIFY(cache.open(QIODevice::ReadOnly));
        // The cache was given a raw pointer. It has to notice that the source is gone, then answer
        // reads with -1 and report size 0 instead of using the pointer.
        source.reset();
        char buffer[4];
        QCOMPARE(cache.read(buffer, 4), qint64(-1));
        QCOMPARE(cache.size(), qint64(0));
    }

    void transactionsRollBack()
    {
        const QByteArray bytes = testsupport::randomBytes(3000, 11);
        TrickleDevice source(bytes, 3000);
        source.open(QIODevice::ReadOnly);
        common::CacheDevice cache(&source, 8192, 1024);
        QVERIFY(cache.open(QIODevice::ReadOnly));
        cache.seek(100);
        cache.startTransaction();
        // Bytes 100 to 2099 span three blocks, so the rollback has to undo a read put together
        // from several blocks, not just a step within one.
        QCOMPARE(cache.read(2000), bytes.mid(100, 2000));
        cache.rollbackTransaction();
        QCOMPARE(cache.pos(), qint64(100));
        QCOMPARE(cache.read(5), bytes.mid(100, 5));
    }
};

QTEST_GUILESS_MAIN(tst_Devices)
#include "tst_devices.moc"
