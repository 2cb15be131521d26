#include "ZelReaderQml.h"

#include <zel_reader/ZelReader.h>

ZelReaderQml::ZelReaderQml(QObject* parent)
    : QObject(parent)
    , m_reader(new zel_reader::ZelReader(this))
{
    connect(m_reader, &zel_reader::ZelReader::loaded, this, &ZelReaderQml::loaded);
    connect(m_reader, &zel_reader::ZelReader::loaded, this, [this] { setLoadState(Loaded); });
    connect(m_reader, &zel_reader::ZelReader::loadFailed, this, [this](const common::Error& err) {
        if (err.code() != m_error.code() || err.message() != m_error.message()) {
            m_error.set(err.code(), err.message());
            emit m_error.changed();
            emit errorChanged();
        }
        setLoadState(Failed);
        emit loadFailed(err);
    });
}

ZelReaderQml::~ZelReaderQml()
{
    if (m_reader) {
        m_reader->unload();
        m_reader->deleteLater();
    }
}

QIODevice* ZelReaderQml::extraDevice() const
{
    return m_reader ? m_reader->extraContent() : nullptr;
}

QString ZelReaderQml::mime() const
{
    return m_reader ? m_reader->mime() : QString();
}

qint64 ZelReaderQml::abn() const
{
    return m_reader ? m_reader->abn() : 0;
}

QString ZelReaderQml::title() const
{
    return m_reader ? m_reader->title() : QString();
}

int ZelReaderQml::version() const
{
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
    setLoadState(Loading);
    m_reader->load(m_error, device, mime);
    if (m_error.code() > 0) {
        emit errorChanged();
        setLoadState(Failed);
        emit loadFailed(common::Error(m_error));
    }
}

void ZelReaderQml::unload()
{
    if (m_reader)
        m_reader->unload();
}
