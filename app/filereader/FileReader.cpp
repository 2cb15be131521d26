#include "filereader/FileReader.h"

#include "store/ServerSettings.h"

#include "filereader/BookType.h"
#include "filereader/RemoteSource.h"

#include <common/CacheDevice.h>
#include <common/DeviceThread.h>

#include <QDateTime>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>

namespace {
const QString ContainerType = QStringLiteral("zel");
} // namespace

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
    QString mime = ContainerType;
    if (!name.endsWith(QLatin1String("zel"))) {
        // The database gives every HTTP URL the default type: judge remote files by their name.
        const QMimeDatabase database;
        mime = url.isLocalFile() ? database.mimeTypeForUrl(url).name()
                                 : database.mimeTypeForFile(name, QMimeDatabase::MatchExtension).name();
        // A local book whose name does not say what it is (no suffix, a wrong one) is known by its start.
        if (url.isLocalFile() && mime != QLatin1String("application/pdf")
            && mime != QLatin1String("application/epub+zip")) {
            QFile file(url.toLocalFile());
            if (file.open(QIODevice::ReadOnly)) {
                const QString byContent = BookType::fromBytes(file.read(BookType::HeadBytes));
                if (!byContent.isEmpty())
                    mime = byContent;
            }
        }
    }
    setMime(mime);

    if (url.isLocalFile())
        openLocal();
    else
        openRemote();
}

void FileReader::openLocal()
{
    // Opened here, so that the file loads at once, then handed to a thread of its own.
    auto* file = new QFile(m_url.toLocalFile());
    if (!file->open(QIODevice::ReadOnly)) {
        qDebug() << file->errorString();
        delete file;
        qCritical() << "can not open file";
        setState(NotLoaded);
        emit loadFailed();
        return;
    }
    QIODevice* device = file;
    if (m_useCacheForLocalFiles) {
        auto* cache = new common::CacheDevice(file, LocalCacheBytes, CacheBlockBytes);
        file->setParent(cache);
        if (!cache->open(QIODevice::ReadOnly)) {
            qDebug() << cache->errorString();
            delete cache;
            qCritical() << "can not open file (2)";
            setState(NotLoaded);
            emit loadFailed();
            return;
        }
        device = cache;
    }
    m_thread = common::DeviceThread::create(QStringLiteral("book"));
    device->moveToThread(m_thread);
    m_local = device;
    const QFileInfo info(file->fileName());
    m_identity = QStringLiteral("file\n%1\n%2\n%3")
                     .arg(info.absoluteFilePath())
                     .arg(info.size())
                     .arg(info.lastModified().toMSecsSinceEpoch());
    setReceived(file->size(), file->size());
    publish(device);
}

void FileReader::openRemote()
{
    m_thread = common::DeviceThread::create(QStringLiteral("book"));
    auto* remote = new RemoteSource(m_url, m_mime, ServerSettings::transferTimeoutMs());
    remote->moveToThread(m_thread);
    m_remote = remote;
    const int serial = m_serial;
    connect(remote, &RemoteSource::published, this,
            [this, serial](QIODevice* device, const QString& mime, const QString& version) {
        if (serial != m_serial)
            return;
        setMime(mime);
        m_identity.clear();
        if (!version.isEmpty()) {
            // The query of a store link is a ticket that changes with every download.
            const QUrl address = m_url.adjusted(QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo);
            m_identity = QStringLiteral("remote\n%1\n%2").arg(address.toString(QUrl::FullyEncoded), version);
        }
        publish(device);
    });
    connect(remote, &RemoteSource::captureFailed, this, [this, serial] {
        if (serial != m_serial)
            return;
        setState(NotLoaded);
        qDebug() << "capturing header failed [141847651]";
        emit loadFailed();
    });
    connect(remote, &RemoteSource::openFailed, this, [this, serial](const QString& why) {
        if (serial != m_serial)
            return;
        if (!why.isEmpty())
            qDebug() << why;
        release();
        setState(NotLoaded);
        emit loadFailed();
    });
    connect(remote, &RemoteSource::failed, this, [this, serial](const QString& message) {
        if (serial == m_serial)
            onRemoteFailed(message);
    });
    connect(remote, &RemoteSource::progress, this, [this, serial](qint64 received, qint64 total) {
        if (serial == m_serial)
            setReceived(received, total);
    });
    m_thread->post([remote] { remote->start(); });
}

void FileReader::onRemoteFailed(const QString& message)
{
    if (m_state == NotLoaded)
        return;
    qCritical().noquote() << QStringLiteral("the book file stopped downloading [31FR17]: %1").arg(message);
    // A published device stays: whoever reads it learns of the failure from its reads.
    if (m_state == Loading)
        release();
    setState(NotLoaded);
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
    ++m_serial;
    m_device = nullptr;
    m_identity.clear();
    if (!m_thread)
        return;
    // Closed now on their thread; deleted there once no reader holds the thread.
    QObject* kept = nullptr;
    if (m_remote) {
        RemoteSource* remote = m_remote;
        disconnect(remote, nullptr, this, nullptr);
        m_thread->post([remote] { remote->close(); });
        kept = remote;
    } else if (m_local) {
        QIODevice* local = m_local;
        m_thread->post([local] { local->close(); });
        kept = local;
    }
    m_thread->release(kept);
    m_thread = nullptr;
    m_remote = nullptr;
    m_local = nullptr;
    setReceived(0, 0);
}

void FileReader::setReceived(qint64 received, qint64 total)
{
    if (received == m_receivedBytes && total == m_totalBytes)
        return;
    m_receivedBytes = received;
    m_totalBytes = total;
    emit receivedBytesChanged();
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

