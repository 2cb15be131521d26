#include "filereader/RemoteSource.h"

#include "filereader/BookType.h"
#include "filereader/FileReader.h"
#include "filereader/KeptBooks.h"

#include <common/CacheDevice.h>
#include <common/NetFile.h>

#include <QDebug>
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

} // namespace

RemoteSource::RemoteSource(const QUrl& url, const QString& mimeByName, int transferTimeoutMs,
                           const QString& keptFolder, const QString& key)
    : m_url(url)
    , m_mimeByName(mimeByName)
    , m_transferTimeoutMs(transferTimeoutMs)
    , m_keptFolder(keptFolder)
    , m_key(key)
{
}

RemoteSource::~RemoteSource()
{
    delete m_context;
    delete m_cache;
    delete m_net;
}

void RemoteSource::start()
{
    m_net = new common::NetFile(m_url, this);
    m_net->setTransferTimeout(m_transferTimeoutMs);
    const KeptBooks books(m_keptFolder);
    if (books.isValid() && !m_key.isEmpty() && !m_net->setPartFile(books.partPath(m_key)))
        qInfo() << "another program downloads this book now: it is read from the network [31RS20]";
    connect(m_net, &common::NetFile::finished, this, [this] { keep(); });
    m_context = new QObject(this);
    connect(m_net, &common::NetFile::headCaptured, m_context, [this] { onHeadCaptured(); });
    // The first bytes may still be needed for the type.
    const auto more = [this] {
        if (m_net->isHeadCaptured())
            publish();
    };
    connect(m_net, &QIODevice::readyRead, m_context, more);
    connect(m_net, &common::NetFile::finished, m_context, more);
    connect(m_net, &common::NetFile::_captureFailed, m_context, [this] {
        delete m_context;
        m_context = nullptr;
        const int failure = m_net->failure();
        const int status = m_net->httpStatus();
        m_net->close();
        emit captureFailed(failure, status);
    });
    // Not through the context: a transfer can fail long after the device was published.
    connect(m_net, &common::NetFile::failed, this, [this](const QString& message) {
        emit failed(message, m_net->failure(), m_net->httpStatus());
    });
    connect(m_net, &common::NetFile::linkExpired, this, [this] { emit linkExpired(m_net->httpStatus()); });
    connect(m_net, &QIODevice::readyRead, this, [this] { emit progress(m_net->receivedBytes(), m_net->size()); });
    m_net->open(QIODevice::ReadOnly);
}

void RemoteSource::close()
{
    delete m_context;
    m_context = nullptr;
    if (m_cache && m_cache->isOpen())
        m_cache->close();
    if (m_net && m_net->isOpen())
        m_net->close();
}

void RemoteSource::relink(const QUrl& url)
{
    if (!m_net || !m_net->relink(url))
        emit failed(QStringLiteral("nothing proves that the fresh link serves the same file"), common::NetFile::FileChanged, 0);
}

void RemoteSource::onHeadCaptured()
{
    if (!m_net->isOpen() || !m_net->isReadable()) {
        delete m_context;
        m_context = nullptr;
        emit openFailed(QString());
        return;
    }
    publish();
}

void RemoteSource::publish()
{
    if (!m_context || m_net->hasFailed())
        return;
    QString mime = mimeFromContentType(m_net->contentType());
    if (mime.isEmpty()) {
        const qint64 need = qMin(m_net->size(), FileReader::SniffBytes);
        if (!m_net->seek(0) || m_net->bytesAvailable() < need)
            return; // on the next readyRead
        mime = BookType::fromBytes(m_net->peek(need));
        if (mime.isEmpty())
            mime = m_mimeByName;
    }
    // Later signals of the network file are not ours to handle.
    m_net->disconnect(m_context);
    delete m_context;
    m_context = nullptr;
    m_cache = new common::CacheDevice(m_net, FileReader::RemoteCacheBytes, FileReader::CacheBlockBytes, this);
    if (!m_cache->open(QIODevice::ReadOnly)) {
        emit openFailed(m_cache->errorString());
        return;
    }
    // With the size, the validator tells this version of the file from another at the address.
    const QByteArray validator = !m_net->etag().isEmpty() ? m_net->etag() : m_net->lastModified();
    const QString version = validator.isEmpty()
        ? QString()
        : QStringLiteral("%1\n%2").arg(m_net->size()).arg(QString::fromLatin1(validator));
    m_mime = mime;
    emit published(m_cache, mime, version);
    // A file that arrived whole before its type was known is kept now.
    if (m_net->isComplete())
        keep();
}

void RemoteSource::keep()
{
    // A part that ends complete becomes the copy on this thread, while its lock is held.
    const QString part = m_net->partFile();
    if (part.isEmpty() || m_mime.isEmpty() || m_keptDone)
        return;
    m_keptDone = true;
    const KeptBooks books(m_keptFolder);
    const KeptBooks::Copy copy = books.promote(m_key, part, m_net->size(), m_net->etag(), m_net->lastModified(), m_mime);
    if (!copy.isValid())
        return;
    books.trim(KeptBooks::sizeLimit(m_keptFolder), m_key);
    emit kept(copy.path);
}
