// The shared thread of a book's devices and readers: it ends when the last holder lets go,
// and what was handed over is deleted then, in the order it came.
#include <common/DeviceThread.h>

#include <QBuffer>
#include <QQmlEngine>
#include <QtTest>

#include <atomic>
#include <memory>

using common::DeviceThread;

class tst_DeviceThread : public QObject
{
    Q_OBJECT

private slots:
    void lastHolderEndsIt();
    void wrappedDeviceDeletedOnTheScriptThread();
};

void tst_DeviceThread::lastHolderEndsIt()
{
    DeviceThread* thread = DeviceThread::create(QStringLiteral("book"));
    auto deleted = std::make_shared<QStringList>();
    const auto kept = [&](const QString& name) -> QBuffer* {
        auto* device = new QBuffer;
        device->moveToThread(thread);
        connect(device, &QObject::destroyed, [deleted, name] { deleted->append(name); });
        return device;
    };
    QBuffer* file = kept(QStringLiteral("file"));
    QBuffer* content = kept(QStringLiteral("content"));
    QCOMPARE(DeviceThread::of(file), thread);
    QVERIFY(thread->hold()); // the container reader
    QVERIFY(thread->hold()); // the engine
    QVERIFY(!DeviceThread::of(this));

    // The file's owner goes first: its device stays for the readers still there.
    thread->release(file);
    thread->release(content);
    std::atomic<bool> ran{false};
    thread->post([&ran] { ran = true; });
    QTRY_VERIFY(ran.load());
    QVERIFY(deleted->isEmpty());
    QVERIFY(!thread->isFinished());

    thread->release();
    QVERIFY(thread->wait(5000));
    QCOMPARE(*deleted, (QStringList{"file", "content"}));
    QVERIFY(!thread->hold());
}

// Freeing a script wrapper off the engine's thread corrupted the heap. The device's running
// timer must not leak either when the program ends before the GUI thread runs its queue.
void tst_DeviceThread::wrappedDeviceDeletedOnTheScriptThread()
{
    QQmlEngine engine;
    DeviceThread* thread = DeviceThread::create(QStringLiteral("book"));
    auto* device = new QBuffer;
    auto* stall = new QTimer(device);
    QJSValue wrapper = engine.newQObject(device);
    QQmlEngine::setObjectOwnership(device, QQmlEngine::CppOwnership);
    device->moveToThread(thread);
    thread->post([stall] { stall->start(60000); });
    QThread* deletedOn = nullptr;
    connect(device, &QObject::destroyed, this, [&deletedOn] { deletedOn = QThread::currentThread(); },
            Qt::DirectConnection);
    thread->release(device);
    QVERIFY(thread->wait(5000));
    // As at the exit: only the deferred deletes run.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(deletedOn, QThread::currentThread());
}

QTEST_MAIN(tst_DeviceThread)
#include "tst_devicethread.moc"
