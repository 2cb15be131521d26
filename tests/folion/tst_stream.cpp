// The engine stream over a non-blocking device: try-later, end of data, permanent errors, seeks.
#include "EngineContext.h"
#include "StreamState.h"

#include <folion/Stream.h>

#include <testsupport/TempFiles.h>
#include <testsupport/TrickleDevice.h>

#include <QBuffer>
#include <QSignalSpy>
#include <QTest>

using folion::Stream;

namespace {

// What one engine call did, flattened to plain values so that a test can compare them after the
// engine's error handling is over.
struct Outcome
{
    int code = 0;   // engine error code, 0 for none
    QString message;
    int value = 0;  // bytes read, or the position after a seek
};

// Holds no C++ object across engine calls.
void readInto(fz_context* ctx, fz_stream* stm, unsigned char* buf, size_t len, int* got, folion::CaughtError* err)
{
    // The engine throws with longjmp, which runs no destructors. The buffer and the error object
    // therefore live in the caller, and this frame holds only pointers; results go out through
    // them, since locals changed after fz_try may be lost.
    fz_try(ctx)
        *got = int(fz_read(ctx, stm, buf, len));
    fz_catch(ctx)
        err->take(ctx);
}

// The refill callback itself: the engine's readers turn its permanent errors into a warning
// and end of data, so they are checked at the source.
void refillInto(fz_context* ctx, fz_stream* stm, int* byte, folion::CaughtError* err)
{
    fz_try(ctx)
        *byte = folion::streamNext(ctx, stm, 1);
    fz_catch(ctx)
        err->take(ctx);
}

// The position is asked for inside the same try, so a failed seek leaves the caller's value
// untouched.
void seekTo(fz_context* ctx, fz_stream* stm, int64_t offset, int whence, int* pos, folion::CaughtError* err)
{
    fz_try(ctx)
    {
        fz_seek(ctx, stm, offset, whence);
        *pos = int(fz_tell(ctx, stm));
    }
    fz_catch(ctx)
        err->take(ctx);
}

} // namespace

class TestStream : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void constructionRewinds();
    void tryLaterThenBytes();
    void endOfData();
    void writeOnlyDevice();
    void failingDevice();
    void refillAsksFor256();
    void seeks_data();
    void seeks();
    void lockSet();

private:
    fz_stream* open(Stream& stream);
    Outcome read(fz_stream* stm, size_t len);
    Outcome refill(fz_stream* stm);
    Outcome seek(fz_stream* stm, qint64 offset, int whence);

    // One context serves all the tests. It is made without lock callbacks, so it must stay on this
    // thread.
    fz_context* m_ctx = nullptr;
};

void TestStream::initTestCase()
{
    m_ctx = fz_new_context(nullptr, nullptr, FZ_STORE_DEFAULT);
    QVERIFY(m_ctx);
}

void TestStream::cleanupTestCase()
{
    fz_drop_context(m_ctx);
}

// The caller owns the stream and drops it with fz_drop_stream. The state is discarded here; a test
// that needs to detach calls generateStream itself.
fz_stream* TestStream::open(Stream& stream)
{
    folion::StreamState* state = nullptr;
    return folion::generateStream(m_ctx, &stream, &state);
}

Outcome TestStream::read(fz_stream* stm, size_t len)
{
    QByteArray buf(int(len), '\0');
    folion::CaughtError err;
    int got = 0;
    readInto(m_ctx, stm, reinterpret_cast<unsigned char*>(buf.data()), len, &got, &err);
    return Outcome{err.code, err.text(), got};
}

Outcome TestStream::refill(fz_stream* stm)
{
    folion::CaughtError err;
    // -2 is neither a byte (0 to 255) nor the engine's end mark of -1, so a refill that threw can
    // be told from one that returned.
    int byte = -2;
    refillInto(m_ctx, stm, &byte, &err);
    return Outcome{err.code, err.text(), byte};
}

Outcome TestStream::seek(fz_stream* stm, qint64 offset, int whence)
{
    folion::CaughtError err;
    int pos = -1;
    seekTo(m_ctx, stm, offset, whence, &pos, &err);
    return Outcome{err.code, err.text(), pos};
}

// The device is left at 400 on purpose: the stream must start at 0 whatever was read before, and
// must pass on the device's readyRead.
void TestStream::constructionRewinds()
{
    QByteArray bytes(1000, 'a');
    QBuffer buffer(&bytes);
    QVERIFY(buffer.open(QIODevice::ReadOnly));
    QVERIFY(buffer.seek(400));
    Stream stream(&buffer);
    QCOMPARE(buffer.pos(), qint64(0));
    QSignalSpy available(&stream, &Stream::dataIsAvailable);
    emit buffer.readyRead();
    QCOMPARE(available.count(), 1);
}

// A try-later error must not stick: the same stream, without being reopened, delivers its bytes
// once they have arrived.
void TestStream::tryLaterThenBytes()
{
    testsupport::TrickleDevice device(testsupport::randomBytes(2000), 0);
    QVERIFY(device.open(QIODevice::ReadOnly));
    Stream stream(&device);
    fz_stream* stm = open(stream);
    Outcome first = read(stm, 100);
    QCOMPARE(first.code, int(FZ_ERROR_TRYLATER));
    QCOMPARE(first.message, QStringLiteral("data not available now [C] (offset=0)"));

    device.grow(300);
    Outcome second = read(stm, 100);
    QCOMPARE(second.code, 0);
    QCOMPARE(second.value, 100);
    fz_drop_stream(m_ctx, stm);
}

void TestStream::endOfData()
{
    QByteArray bytes = testsupport::randomBytes(300);
    QBuffer buffer(&bytes);
    QVERIFY(buffer.open(QIODevice::ReadOnly));
    Stream stream(&buffer);
    fz_stream* stm = open(stream);
    // A short count is not an error: 1000 asked, 300 delivered. The next read then gives 0 bytes
    // with code 0, which is how the end differs from try-later.
    QCOMPARE(read(stm, 1000).value, 300);
    const Outcome end = read(stm, 10);
    QCOMPARE(end.code, 0);
    QCOMPARE(end.value, 0);
    fz_drop_stream(m_ctx, stm);
}

void TestStream::writeOnlyDevice()
{
    QBuffer buffer;
    QVERIFY(buffer.open(QIODevice::WriteOnly));
    Stream stream(&buffer);
    fz_stream* stm = open(stream);
    const Outcome out = refill(stm);
    // A device that cannot be read is a permanent error, so waiting would not help. The whole
    // message is compared, and changing it in the engine means changing it here.
    QCOMPARE(out.code, int(FZ_ERROR_GENERIC));
    QCOMPARE(out.message, QStringLiteral("the file is not downloadble (686800HK)"));
    fz_drop_stream(m_ctx, stm);

    // A device closed after the stream was made asks to try later.
    QBuffer closed;
    // This buffer is not open at all, which may still change, so the answer is try-later and not
    // the permanent error of the write-only case.
    Stream again(&closed);
    stm = open(again);
    const Outcome later = read(stm, 10);
    QCOMPARE(later.code, int(FZ_ERROR_TRYLATER));
    QCOMPARE(later.message, QStringLiteral("data not available now [A] (offset=0)"));
    fz_drop_stream(m_ctx, stm);
}

void TestStream::failingDevice()
{
    testsupport::TrickleDevice device(testsupport::randomBytes(2000), 2000);
    // Unbuffered stops QIODevice from reading ahead into a buffer of its own, so the stream's
    // requests reach the device as they are made.
    QVERIFY(device.open(QIODevice::ReadOnly | QIODevice::Unbuffered));
    Stream stream(&device);
    fz_stream* stm = open(stream);
    device.fail("broken");
    const Outcome out = refill(stm);
    QCOMPARE(out.code, int(FZ_ERROR_GENERIC));
    QCOMPARE(out.message, QStringLiteral("an error occurred (6776ZXH0)"));
    fz_drop_stream(m_ctx, stm);

    // After a detach (the document was unloaded) the device is never read again.
    testsupport::TrickleDevice other(testsupport::randomBytes(100), 100);
    QVERIFY(other.open(QIODevice::ReadOnly | QIODevice::Unbuffered));
    Stream second(&other);
    folion::StreamState* state = nullptr;
    // Made directly rather than through open(), because detachStream needs the state.
    stm = folion::generateStream(m_ctx, &second, &state);
    folion::detachStream(state);
    const int calls = other.readCalls();
    QCOMPARE(refill(stm).code, int(FZ_ERROR_GENERIC));
    // The same permanent error looks different through fz_read: the reader swallows it and reports
    // 0 bytes. The call count shows that neither attempt touched the device.
    QCOMPARE(read(stm, 10).value, 0);
    QCOMPARE(other.readCalls(), calls);
    fz_drop_stream(m_ctx, stm);
}

void TestStream::refillAsksFor256()
{
    testsupport::TrickleDevice device(testsupport::randomBytes(5000), 5000);
    QVERIFY(device.open(QIODevice::ReadOnly | QIODevice::Unbuffered));
    Stream stream(&device);
    fz_stream* stm = open(stream);
    QCOMPARE(read(stm, 1).value, 1);
    QCOMPARE(device.pos(), qint64(256));
    QCOMPARE(read(stm, 1000).value, 1000);
    // One byte cost a refill of 256 and left 255 in the buffer. The next 1000 need 745 more, which
    // takes three refills, so the device stands at 1024.
    QCOMPARE(device.pos(), qint64(256 * 4));
    fz_drop_stream(m_ctx, stm);
}

// whence is 0 from the start, 1 from the current position and 2 from the end of the 1000 bytes. A
// target before the start is clamped to 0, while one past the end, 1001, is refused.
void TestStream::seeks_data()
{
    QTest::addColumn<qint64>("offset");
    QTest::addColumn<int>("whence");
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("position");
    QTest::newRow("start") << qint64(100) << 0 << 0 << 100;
    QTest::newRow("before start") << qint64(-10) << 0 << 0 << 0;
    QTest::newRow("relative") << qint64(50) << 1 << 0 << 50;
    QTest::newRow("end") << qint64(0) << 2 << 0 << 1000;
    QTest::newRow("end -10") << qint64(-10) << 2 << 0 << 990;
    QTest::newRow("past end") << qint64(1) << 2 << int(FZ_ERROR_GENERIC) << -1;
}

void TestStream::seeks()
{
    QFETCH(qint64, offset);
    QFETCH(int, whence);
    QFETCH(int, code);
    QFETCH(int, position);
    QByteArray bytes = testsupport::randomBytes(1000);
    QBuffer buffer(&bytes);
    QVERIFY(buffer.open(QIODevice::ReadOnly));
    Stream stream(&buffer);
    fz_stream* stm = open(stream);
    const Outcome out = seek(stm, offset, whence);
    QCOMPARE(out.code, code);
    if (code) {
        QCOMPARE(out.message, QStringLiteral("stream position is incorrect (767187WU71)"));
    } else {
        QCOMPARE(out.value, position);
        // The device itself must have moved, not just the position the engine keeps.
        QCOMPARE(buffer.pos(), qint64(position));
    }
    fz_drop_stream(m_ctx, stm);
}

// The callbacks are tested through the mutexes they should act on: locking number 2 must make
// tryLock fail on that mutex, and unlocking must free it again.
void TestStream::lockSet()
{
    folion::my_locks_context* locks = nullptr;
    QMutex* mutexes = nullptr;
    folion::defineLockSet(locks, mutexes);
    QVERIFY(locks && mutexes && locks->user == mutexes);
    locks->lock(locks->user, 2);
    QVERIFY(!mutexes[2].tryLock());
    locks->unlock(locks->user, 2);
    // A successful tryLock takes the mutex, so it is released before the set is replaced.
    QVERIFY(mutexes[2].tryLock());
    mutexes[2].unlock();
    folion::defineLockSet(locks, mutexes); // replaces the old set
    folion::deleteLockSet(locks, mutexes);
    // Both pointers are passed by reference and come back null.
    QVERIFY(!locks && !mutexes);
}

QTEST_GUILESS_MAIN(TestStream)
#include "tst_stream.moc"
