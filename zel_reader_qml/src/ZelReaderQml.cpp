/*
 * Runs each load in one of two places: with the element's own reader on this thread, or with a
 * reader made for that load on the device's thread. The far path holds the thread, posts the work
 * there and copies the results back when the reader's signal arrives. m_useFar tells the getters
 * which side to answer from, and m_serial separates the current far load from earlier ones. Both
 * paths give out the same signals in the same order.
 */
#include "ZelReaderQml.h"

#include <common/DeviceThread.h>
#include <zel_reader/ZelReader.h>

ZelReaderQml::ZelReaderQml(QObject* parent)
    : QObject(parent)
    , m_reader(new zel_reader::ZelReader(this))
{
    // Slots run in the order they were connected: loaded goes out while the state is still
    // Loading, then the state changes.
    connect(m_reader, &zel_reader::ZelReader::loaded, this, &ZelReaderQml::loaded);
    connect(m_reader, &zel_reader::ZelReader::loaded, this, [this] { setLoadState(Loaded); });
    connect(m_reader, &zel_reader::ZelReader::loadFailed, this, &ZelReaderQml::onFailed);
}

void ZelReaderQml::onFailed(const common::Error& err)
{
    // A repeat of the error already held is not announced again, but the state and loadFailed
    // still follow.
    if (err.code() != m_error.code() || err.message() != m_error.message()) {
        m_error.set(err.code(), err.message());
        emit m_error.changed();
        emit errorChanged();
    }
    setLoadState(Failed);
    emit loadFailed(err);
}

ZelReaderQml::~ZelReaderQml()
{
    dropFar();
    if (m_reader) {
        m_reader->unload();
        m_reader->deleteLater();
    }
}

QIODevice* ZelReaderQml::extraDevice() const
{
    if (m_useFar)
        return m_farResults.content;
    return m_reader ? m_reader->extraContent() : nullptr;
}

QString ZelReaderQml::mime() const
{
    if (m_useFar)
        return m_farResults.mime;
    return m_reader ? m_reader->mime() : QString();
}

qint64 ZelReaderQml::abn() const
{
    if (m_useFar)
        return m_farResults.abn;
    return m_reader ? m_reader->abn() : 0;
}

QString ZelReaderQml::title() const
{
    if (m_useFar)
        return m_farResults.title;
    return m_reader ? m_reader->title() : QString();
}

int ZelReaderQml::version() const
{
    if (m_useFar)
        return m_farResults.version;
    return m_reader ? m_reader->version() : -1;
}

void ZelReaderQml::setLoadState(LoadState state)
{
    if (m_loadState == state)
        return;
    m_loadState = state;
    emit loadStateChanged();
    // Every state change announces all result properties, after the state itself, so
    // that handlers connected later (QML's) see them in this order too.
    emit extraDeviceChanged();
    emit titleChanged();
    emit abnChanged();
    emit mimeChanged();
    emit versionChanged();
}

void ZelReaderQml::load(QIODevice* device, QString mime)
{
    m_error.clear();
    if (!m_reader) {
        m_error.set(ErrorGeneric, QStringLiteral("the ZelReader is not ready"));
        emit m_error.changed();
        return;
    }
    dropFar();
    common::DeviceThread* thread = common::DeviceThread::of(device);
    if (thread && thread != this->thread()) {
        // The local reader gives up its run and content, since the results now come from the far
        // one.
        m_reader->unload();
        loadThere(thread, device, mime);
        return;
    }
    m_useFar = false;
    setLoadState(Loading);
    m_reader->load(m_error, device, mime);
    // Only refusals made during the call show up here; a later parse failure comes through
    // onFailed.
    if (m_error.code() > 0) {
        emit errorChanged();
        setLoadState(Failed);
        emit loadFailed(common::Error(m_error));
    }
}

void ZelReaderQml::loadThere(common::DeviceThread* thread, QIODevice* device, const QString& mime)
{
    m_useFar = true;
    // Emptied before Loading is announced, so handlers read a null device and version -1, not the
    // previous results.
    m_farResults = Results();
    setLoadState(Loading);
    // The reader's own refusals, made here so that they come at once as they do on this
    // thread; the device's flags are only read.
    if (!device->isOpen() || !device->isReadable() || !thread->hold())
        m_error.set(zel_reader::ZelReader::BadDeviceErr.code(), zel_reader::ZelReader::BadDeviceErr.message());
    else if (mime.toLower() != QLatin1String("zel"))
        m_error.set(zel_reader::ZelReader::NotZelErr.code(), zel_reader::ZelReader::NotZelErr.message());
    if (m_error.code() > 0) {
        // The hold is the last of the device checks, so a bad device means none was taken. A wrong
        // mime is found with the hold in place, and it must be given back.
        if (m_error.code() != zel_reader::ZelReader::BadDeviceErr.code())
            thread->release();
        emit m_error.changed();
        emit errorChanged();
        setLoadState(Failed);
        emit loadFailed(common::Error(m_error));
        return;
    }
    // No parent: Qt does not move an object that has one to another thread.
    auto* far = new zel_reader::ZelReader;
    far->moveToThread(thread);
    m_far = far;
    m_farThread = thread;
    // Signals carry the serial of their load. If a load gets 1, the next drop makes it 2 and the
    // following load 3, so a late signal with 1 is ignored.
    const int serial = ++m_serial;
    // Queued: the results are read once the reader has made them and waits for the next call.
    connect(far, &zel_reader::ZelReader::loaded, this, [this, serial] {
        if (serial != m_serial || !m_far)
            return;
        m_farResults.content = m_far->extraContent();
        m_farResults.mime = m_far->mime();
        m_farResults.title = m_far->title();
        m_farResults.abn = m_far->abn();
        m_farResults.version = m_far->version();
        emit loaded();
        setLoadState(Loaded);
    });
    connect(far, &zel_reader::ZelReader::loadFailed, this, [this, serial](const common::Error& err) {
        if (serial == m_serial)
            onFailed(err);
    });
    // The error is local because m_error belongs to the element's thread; a refusal is turned into
    // loadFailed to cross back like any other failure.
    thread->post([far, device, mime] {
        common::Error error;
        far->load(error, device, mime);
        if (error.code() > 0)
            emit far->loadFailed(error);
    });
}

void ZelReaderQml::dropFar()
{
    if (!m_far)
        return;
    // Disconnecting does not recall calls already queued to this thread; the new serial makes them
    // return without effect.
    ++m_serial;
    disconnect(m_far, nullptr, this, nullptr);
    // The content device may still be read on its thread: it goes with the thread's last holder.
    m_farThread->release(m_far);
    m_far = nullptr;
    m_farThread = nullptr;
    // The device goes with its reader, so the pointer must not outlive it here; the copied texts
    // and numbers stay valid.
    m_farResults.content = nullptr;
}

void ZelReaderQml::unload()
{
    dropFar();
    if (m_reader)
        m_reader->unload();
}
