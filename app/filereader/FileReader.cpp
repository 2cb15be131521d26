#include "filereader/FileReader.h"

#include <common/CacheDevice.h>
#include <common/NetFile.h>

#include <QDebug>
#include <QFile>
#include <QMimeDatabase>

FileReader::FileReader(QObject* parent)
    : QObject(parent)
{
}

FileReader::~FileReader()
{
    release();
}

void FileReader::setUseCacheForLocalFiles(bool use)
{
    if (m_useCacheForLocalFiles == use)
        return;
    m_useCacheForLocalFiles = use;
    emit useCacheForLocalFilesChanged();
}

void FileReader::setUrl(const QUrl& url)
{
    if (url == m_url)
        return;
    m_url = url;
    emit urlChanged();
    if (url.isEmpty())
        return;
    if (!url.isValid())
        qCritical() << "the given url is not valid";

    release();
    setState(Loading);
    setMime(QString());
    const QString name = url.fileName(QUrl::FullyDecoded);
    QString mime = QStringLiteral("zel");
    if (!name.endsWith(QLatin1String("zel"))) {
        // The database gives every HTTP URL the default type: judge remote files by their name.
        const QMimeDatabase database;
        mime = url.isLocalFile() ? database.mimeTypeForUrl(url).name()
                                 : database.mimeTypeForFile(name, QMimeDatabase::MatchExtension).name();
    }
    setMime(mime);

    if (url.isLocalFile())
        openLocal();
    else
        openRemote();
}

void FileReader::openLocal()
{
    auto* file = new QFile(m_url.toLocalFile(), this);
    m_source = file;
    if (!file->open(QIODevice::ReadOnly)) {
        qDebug() << file->errorString();
        release();
        qCritical() << "can not open file";
        setState(NotLoaded);
        emit loadFailed();
        return;
    }
    if (!m_useCacheForLocalFiles) {
        publish(file);
        return;
    }
    m_cache = new common::CacheDevice(file, LocalCacheBytes, CacheBlockBytes, this);
    if (!m_cache->open(QIODevice::ReadOnly)) {
        qDebug() << m_cache->errorString();
        release();
        qCritical() << "can not open file (2)";
        setState(NotLoaded);
        emit loadFailed();
        return;
    }
    publish(m_cache);
}

void FileReader::openRemote()
{
    auto* net = new common::NetFile(m_url, this);
    m_source = net;
    m_context = new QObject(this);
    connect(net, &common::NetFile::headCaptured, m_context, [this] { onHeadCaptured(); });
    connect(net, &common::NetFile::_captureFailed, m_context, [this] { onCaptureFailed(); });
    connect(net, &common::NetFile::finished, m_context, [this, net] {
        if (m_context) {
            net->disconnect(m_context);
            m_context->deleteLater();
            m_context = nullptr;
        }
    });
    net->open(QIODevice::ReadOnly);
}

void FileReader::onHeadCaptured()
{
    QObject* context = m_context;
    m_context = nullptr;
    // Later signals of this network file are not ours to handle.
    if (context) {
        m_source->disconnect(context);
        context->deleteLater();
    }
    if (!m_source || !m_source->isOpen() || !m_source->isReadable()) {
        release();
        setState(NotLoaded);
        emit loadFailed();
        return;
    }
    m_cache = new common::CacheDevice(m_source, RemoteCacheBytes, CacheBlockBytes, this);
    if (!m_cache->open(QIODevice::ReadOnly)) {
        qDebug() << m_cache->errorString();
        release();
        setState(NotLoaded);
        emit loadFailed();
        return;
    }
    publish(m_cache);
}

void FileReader::onCaptureFailed()
{
    QObject* context = m_context;
    m_context = nullptr;
    if (context) {
        m_source->disconnect(context);
        context->deleteLater();
    }
    setState(NotLoaded);
    qDebug() << "capturing header failed [141847651]";
    if (m_source)
        m_source->close();
    emit loadFailed();
}

void FileReader::publish(QIODevice* device)
{
    if (m_device != device) {
        m_device = device;
        emit deviceChanged();
    }
    setState(Loaded);
    emit loaded();
}

void FileReader::release()
{
    m_device = nullptr;
    if (m_context) {
        if (m_source)
            m_source->disconnect(m_context);
        m_context->deleteLater();
        m_context = nullptr;
    }
    for (QIODevice* device : {static_cast<QIODevice*>(m_cache), m_source}) {
        if (!device)
            continue;
        if (device->isOpen())
            device->close();
        device->deleteLater();
    }
    m_cache = nullptr;
    m_source = nullptr;
}

void FileReader::setState(State state)
{
    if (m_state == state)
        return;
    m_state = state;
    emit stateChanged();
}

void FileReader::setMime(const QString& mime)
{
    if (m_mime == mime)
        return;
    m_mime = mime;
    emit mimeChanged();
}
