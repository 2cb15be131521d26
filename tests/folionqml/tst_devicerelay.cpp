/*
 * Checks that a device can be read from one thread while its source is served on another. Each
 * read goes through readAt, which runs seek and read on a pool thread and keeps the test's own
 * event loop turning until the answer is there. The source lives on the test's thread, so without
 * that loop a request could not be answered. The tests cover whole and repeated reads, bytes that
 * arrive later, and a link or source that ends.
 */
#include "DeviceRelay.h"

#include <testsupport/TrickleDevice.h>

#include <QThread>
#include <QtConcurrent>
#include <QtTest>

#include <memory>

using folionqml::DeviceRelay;

namespace {

// The i / 251 term breaks the 256-byte cycle of i * 7: byte 0 is 0 and byte 256 is 1, so data
// taken from 256 bytes too far does not compare equal.
QByteArray sample(int size)
{
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i)
        bytes[i] = char((i * 7 + i / 251) & 0xff);
    return bytes;
}

// Reads on another thread, as the document thread does, while this one answers.
QByteArray readAt(DeviceRelay* relay, qint64 offset, qint64 length, qint64* result)
{
    QFuture<QByteArray> future = QtConcurrent::run([relay, offset, length, result] {
        // A refused seek gives -2, apart from the -1 of a failed read. Both come back as an empty
        // array.
        QByteArray bytes(int(length), '\0');
        *result = relay->seek(offset) ? relay->read(bytes.data(), length) : -2;
        bytes.resize(int(qMax<qint64>(*result, 0)));
        return bytes;
    });
    // Waiting on the future directly would block the thread that has to answer. The loop also
    // keeps the captured result pointer valid until the worker is done.
    while (!future.isFinished())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return future.result();
}

} // namespace

class tst_DeviceRelay : public QObject
{
    Q_OBJECT

private slots:
    void reads_data()
    {
        QTest::addColumn<qint64>("offset");
        QTest::addColumn<qint64>("length");
        QTest::newRow("start") << qint64(0) << qint64(256);
        // Starts 10 bytes before the first block boundary, so the answer has to be joined from
        // more than one block.
        QTest::newRow("across blocks") << DeviceRelay::BlockBytes - 10 << qint64(300);
        QTest::newRow("several blocks") << qint64(1000) << 3 * DeviceRelay::BlockBytes;
        // Asks for 256 bytes with 100 left; mid() cuts the expected bytes in the same way.
        QTest::newRow("tail") << qint64(300000 - 100) << qint64(256);
    }
    void reads()
    {
        QFETCH(qint64, offset);
        QFETCH(qint64, length);
        const QByteArray bytes = sample(300000);
        testsupport::TrickleDevice source(bytes, bytes.size());
        QVERIFY(source.open(QIODevice::ReadOnly));
        std::unique_ptr<DeviceRelay> relay(new DeviceRelay(&source));
        QCOMPARE(relay->size(), qint64(bytes.size()));
        qint64 n = 0;
        // Twice: the second answer comes from the relay's blocks.
        for (int i = 0; i < 2; ++i) {
            const QByteArray got = readAt(relay.get(), offset, length, &n);
            QCOMPARE(got, bytes.mid(int(offset), int(length)));
        }
    }

    // Missing bytes read short, as from the source; their arrival is relayed.
    void missingBytes()
    {
        const QByteArray bytes = sample(200000);
        testsupport::TrickleDevice source(bytes, 1000);
        QVERIFY(source.open(QIODevice::ReadOnly));
        QThread thread;
        thread.start();
        auto* relay = new DeviceRelay(&source);
        relay->moveToThread(&thread);
        QSignalSpy arrived(relay, &QIODevice::readyRead);
        qint64 n = -1;
        QCOMPARE(readAt(relay, 500, 1000, &n), bytes.mid(500, 500));
        QCOMPARE(readAt(relay, 150000, 100, &n), QByteArray());
        // Bytes that have not arrived read as 0, not as -1, which stands for a link that has
        // ended.
        QCOMPARE(n, qint64(0));
        source.fillAll();
        // The signal crosses threads, so it is awaited with the event loop running.
        QTRY_COMPARE(arrived.count(), 1);
        QCOMPARE(readAt(relay, 150000, 100, &n), bytes.mid(150000, 100));
        // The relay is deleted on the thread it lives in, and the call blocks until that is done.
        // Only then may the thread quit, and it must have ended before its QThread object goes out
        // of scope.
        QMetaObject::invokeMethod(relay, [relay] { delete relay; }, Qt::BlockingQueuedConnection);
        thread.quit();
        thread.wait();
    }

    // A closed link or a source that went away fails reads; nothing waits for them.
    void endings_data()
    {
        QTest::addColumn<bool>("deleteSource");
        QTest::newRow("link closed") << false;
        QTest::newRow("source gone") << true;
    }
    void endings()
    {
        QFETCH(bool, deleteSource);
        const QByteArray bytes = sample(1000);
        auto source = std::make_unique<testsupport::TrickleDevice>(bytes, bytes.size());
        QVERIFY(source->open(QIODevice::ReadOnly));
        std::unique_ptr<DeviceRelay> relay(new DeviceRelay(source.get()));
        if (deleteSource)
            source.reset();
        else
            relay->link()->close();
        qint64 n = 0;
        readAt(relay.get(), 0, 100, &n);
        // A result of -1 also shows that the seek was still accepted, since a refused one would
        // give -2.
        QCOMPARE(n, qint64(-1));
    }
};

QTEST_MAIN(tst_DeviceRelay)
#include "tst_devicerelay.moc"
