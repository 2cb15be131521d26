#include "filereader/FileReader.h"

#include "store/ServerSettings.h"

#include <common/CacheDevice.h>
#include <common/NetFile.h>

#include <QDateTime>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>

namespace {

const QString PdfType = QStringLiteral("application/pdf");
const QString EpubType = QStringLiteral("application/epub+zip");
const QString ContainerType = QStringLiteral("zel");

// The reader's type for a server's Content-Type, or empty when it names none the readers
// open (servers often say "application/octet-stream" for anything).
QString mimeFromContentType(const QString& contentType)
{
    if (contentType == QLatin1String("application/x-zel") || contentType == QLatin1String("application/zel"))
        return ContainerType;
    if (contentType.isEmpty())
        return QString();
    // Aliases such as "application/x-pdf" come back under their proper name.
    const QString name = QMimeDatabase().mimeTypeForName(contentType).name();
    return name == PdfType || name == EpubType ? name : QString();
}

// The type the first bytes of a file show, or empty.
QString mimeFromBytes(const QByteArray& head)
{
    if (head.startsWith("ZELABOOK"))
        return ContainerType;
    // An EPUB is a zip whose first entry is "mimetype", stored, holding the type.
    if (head.startsWith("PK\x03\x04") && head.size() >= 30) {
        const auto u16 = [&](int at) { return int(uchar(head.at(at))) | int(uchar(head.at(at + 1))) << 8; };
        const int nameLength = u16(26);
        const int data = 30 + nameLength + u16(28);
        if (u16(8) == 0 && head.mid(30, nameLength) == "mimetype" && head.mid(data, EpubType.size()) == EpubType.toLatin1())
            return EpubType;
        return QString();
    }
    // Readers accept the header anywhere in the first KiB.
    if (head.left(1024).contains("%PDF-"))
        return PdfType;
    return QString();
}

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
    net->setTransferTimeout(ServerSettings::transferTimeoutMs());
    m_source = net;
    m_context = new QObject(this);
    connect(net, &common::NetFile::headCaptured, m_context, [this] { onHeadCaptured(); });
    // The first bytes may still be needed for the type.
    const auto more = [this, net] {
        if (net->isHeadCaptured())
            publishRemote();
    };
    connect(net, &QIODevice::readyRead, m_context, more);
    connect(net, &common::NetFile::finished, m_context, more);
    connect(net, &common::NetFile::_captureFailed, m_context, [this] { onCaptureFailed(); });
    // Not through the context: a transfer can fail long after the device was published.
    connect(net, &common::NetFile::failed, this, [this, net](const QString& message) {
        if (m_source == net)
            onRemoteFailed(message);
    });
    net->open(QIODevice::ReadOnly);
}

void FileReader::onHeadCaptured()
{
    if (!m_source || !m_source->isOpen() || !m_source->isReadable()) {
        release();
        setState(NotLoaded);
        emit loadFailed();
        return;
    }
    publishRemote();
}

void FileReader::publishRemote()
{
    auto* net = qobject_cast<common::NetFile*>(m_source);
    if (!net || !m_context || net->hasFailed())
        return;
    QString mime = mimeFromContentType(net->contentType());
    if (mime.isEmpty()) {
        const qint64 need = qMin(net->size(), SniffBytes);
        if (!net->seek(0) || net->bytesAvailable() < need)
            return; // on the next readyRead
        mime = mimeFromBytes(net->peek(need));
        if (mime.isEmpty())
            mime = m_mime; // by the name
    }
    // Later signals of this network file are not ours to handle.
    net->disconnect(m_context);
    m_context->deleteLater();
    m_context = nullptr;
    setMime(mime);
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

QString FileReader::identity() const
{
    if (!m_device || !m_source)
        return QString();
    if (auto* file = qobject_cast<QFile*>(m_source)) {
        const QFileInfo info(file->fileName());
        return QStringLiteral("file\n%1\n%2\n%3")
            .arg(info.absoluteFilePath())
            .arg(info.size())
            .arg(info.lastModified().toMSecsSinceEpoch());
    }
    if (auto* net = qobject_cast<common::NetFile*>(m_source)) {
        const QByteArray version = !net->etag().isEmpty() ? net->etag() : net->lastModified();
        if (version.isEmpty())
            return QString();
        // The query of a store link is a ticket that changes with every download.
        const QUrl address = m_url.adjusted(QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo);
        return QStringLiteral("remote\n%1\n%2\n%3")
            .arg(address.toString(QUrl::FullyEncoded))
            .arg(net->size())
            .arg(QString::fromLatin1(version));
    }
    return QString();
}
