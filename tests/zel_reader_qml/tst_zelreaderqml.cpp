/*
 * Loads book containers through the ZelReader QML element and checks its properties, its error
 * object and the exact order of its notifications. Container bytes are made in memory and put
 * behind a device, which goes to the element's load method through the meta-object system. The
 * element's trace string collects each handled signal, so a test clears it between phases and
 * compares it afterwards. Success is tried with a device of the test's own thread and with one of
 * a device thread, failure with three kinds of bad input.
 */
#include "ContainerWriter.h"

#include <common/DeviceThread.h>
#include <common/Error.h>
#include <testsupport/TrickleDevice.h>

#include <QBuffer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QtTest>

#include <memory>

namespace {

// The element as the reader screen gets it: from the module in the build tree, with a
// trace of every notification in the order QML sees them. The error value of loadFailed
// has no properties in QML; screens read the element's error object.
const char* const ElementQml = R"(
import QtQml 2.15
import orvane.zelreader 1.0
ZelReader {
    property string trace: ""
    onLoaded: trace += "loaded,"
    onLoadFailed: trace += "loadFailed(" + error.code + "),"
    onExtraDeviceChanged: trace += "extraDeviceChanged,"
    onMimeChanged: trace += "mimeChanged,"
    onAbnChanged: trace += "abnChanged,"
    onTitleChanged: trace += "titleChanged,"
    onVersionChanged: trace += "versionChanged,"
    onLoadStateChanged: trace += "loadStateChanged,"
    onErrorChanged: trace += "errorChanged,"
}
)";

// The run of change signals expected once when loading starts and again when it ends. On success
// "loaded," comes before the second run; on failure "loadFailed(...)," comes after it.
const QString Announce = QStringLiteral("loadStateChanged,extraDeviceChanged,titleChanged,abnChanged,mimeChanged,versionChanged,");

// Compared with the loadState property read as an int, so the numbers must match those of the
// element.
enum LoadState { NotLoaded = 0, Loading = 1, Loaded = 2, Failed = 3 };

} // namespace

class tst_ZelReaderQml : public QObject
{
    Q_OBJECT

private:
    // Must outlive the elements created from it; each test holds its element in a local pointer,
    // which goes first.
    QQmlEngine m_engine;

    // Returns null when the QML does not compile or the element cannot be made, after printing the
    // reasons, so callers verify the result. The caller owns the element.
    std::unique_ptr<QObject> create()
    {
        QQmlComponent component(&m_engine);
        component.setData(ElementQml, QUrl());
        std::unique_ptr<QObject> element(component.create());
        if (!element)
            qWarning() << component.errors();
        return element;
    }

    // A failed QVERIFY here leaves only this helper: the test is marked as failed, but its caller
    // runs on.
    static void load(QObject* element, QIODevice* device, const QString& mime)
    {
        QVERIFY(QMetaObject::invokeMethod(element, "load", Q_ARG(QIODevice*, device), Q_ARG(QString, mime)));
    }

    static QString trace(QObject* element) { return element->property("trace").toString(); }
    static void clearTrace(QObject* element) { element->setProperty("trace", QString()); }
    static common::Error* error(QObject* element) { return element->property("error").value<common::Error*>(); }

private slots:
    void loadsAndAnnouncesInOrder_data()
    {
        QTest::addColumn<bool>("deviceThread");
        QTest::newRow("device of this thread") << false;
        QTest::newRow("device of a device thread") << true;
    }
    // A device of a device thread is read there by a reader of that thread; the element
    // tells the same in the same order.
    void loadsAndAnnouncesInOrder()
    {
        QFETCH(bool, deviceThread);
        zelpack::ContainerContents contents;
        contents.version = 4;
        contents.abn = 321;
        contents.title = QStringLiteral("QML Book");
        contents.properties = {{QStringLiteral("view-type"), QStringLiteral("application/epub+zip")}};
        auto* buffer = new QBuffer;
        buffer->setData(zelpack::ContainerWriter::container(contents, "EPUB BYTES"));
        QVERIFY(buffer->open(QIODevice::ReadOnly));
        common::DeviceThread* thread = nullptr;
        std::unique_ptr<QBuffer> own(buffer);
        if (deviceThread) {
            thread = common::DeviceThread::create(QStringLiteral("book"));
            // The buffer is moved while it still belongs to this thread, as moveToThread demands.
            // From then on the unique_ptr must not delete it here, so ownership is let go and the
            // device thread releases the buffer at the end.
            buffer->moveToThread(thread);
            own.release();
        }

        auto element = create();
        QVERIFY(element);
        QCOMPARE(element->property("loadState").toInt(), int(NotLoaded));
        load(element.get(), buffer, QStringLiteral("zel"));
        // No event loop has run since load, so the state and the first run of signals must be
        // there when load returns.
        QCOMPARE(element->property("loadState").toInt(), int(Loading));
        QCOMPARE(trace(element.get()), Announce);
        clearTrace(element.get());

        // Spins the event loop until the state matches or the wait times out; queued results from
        // the device thread need that.
        QTRY_COMPARE(element->property("loadState").toInt(), int(Loaded));
        QCOMPARE(trace(element.get()), QStringLiteral("loaded,") + Announce);
        QCOMPARE(element->property("title").toString(), QStringLiteral("QML Book"));
        QCOMPARE(element->property("abn").toLongLong(), qint64(321));
        QCOMPARE(element->property("version").toInt(), 4);
        // The mime comes from the view-type property inside the container, not from the "zel"
        // given to load.
        QCOMPARE(element->property("mime").toString(), QStringLiteral("application/epub+zip"));
        auto* device = element->property("extraDevice").value<QIODevice*>();
        QVERIFY(device);
        QCOMPARE(device->thread(), buffer->thread());
        QByteArray content;
        // The device must be read in its own thread. The blocking call also keeps the captured
        // local content valid until it is filled; within one thread it would deadlock, hence the
        // direct connection there.
        QMetaObject::invokeMethod(device, [&] { content = device->readAll(); },
                                  deviceThread ? Qt::BlockingQueuedConnection : Qt::DirectConnection);
        QCOMPARE(content, QByteArray("EPUB BYTES"));
        QCOMPARE(error(element.get())->code(), 0);

        // unload drops the device but leaves the state and says nothing.
        clearTrace(element.get());
        QVERIFY(QMetaObject::invokeMethod(element.get(), "unload"));
        QCOMPARE(element->property("loadState").toInt(), int(Loaded));
        QVERIFY(!element->property("extraDevice").value<QIODevice*>());
        QCOMPARE(trace(element.get()), QString());
        // The element goes before the buffer it was given is released.
        element.reset();
        if (thread)
            thread->release(buffer);
    }

    void failures_data()
    {
        // A true readError leaves the device unopened; the row that breaks while reading is picked
        // by its code, 980.
        QTest::addColumn<QString>("mime");
        QTest::addColumn<bool>("readError");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("message");
        QTest::newRow("pdf refused at once") << "pdf" << false << 977 << "file is not zel";
        QTest::newRow("closed device refused at once") << "zel" << true << 978 << "bad device";
        QTest::newRow("read error later") << "zel" << false << 980 << "a general problem occurred while reading file";
    }
    void failures()
    {
        QFETCH(QString, mime);
        QFETCH(bool, readError);
        QFETCH(int, code);
        QFETCH(QString, message);
        const QByteArray bytes = zelpack::ContainerWriter::container(zelpack::ContainerContents(), "x");
        testsupport::TrickleDevice device(bytes, bytes.size());
        if (!readError)
            QVERIFY(device.open(QIODevice::ReadOnly));
        if (code == 980)
            device.fail(QStringLiteral("broken"));

        auto element = create();
        QVERIFY(element);
        load(element.get(), &device, mime);
        QTRY_COMPARE(element->property("loadState").toInt(), int(Failed));
        QCOMPARE(error(element.get())->code(), code);
        QCOMPARE(error(element.get())->message(), message);
        const QString failed = QStringLiteral("loadFailed(%1),").arg(code);
        // Only the tail is compared, since the announcement of the start may precede it. For "pdf"
        // the trace must end with "errorChanged,", the full run and "loadFailed(977),". The
        // handler reads error.code, so the error must be set before loadFailed is emitted.
        QVERIFY2(trace(element.get()).endsWith(QStringLiteral("errorChanged,") + Announce + failed),
                 qPrintable(trace(element.get())));
        QVERIFY(!element->property("extraDevice").value<QIODevice*>());
    }
};

QTEST_MAIN(tst_ZelReaderQml)
#include "tst_zelreaderqml.moc"
