/*
 * Learns with one small request whether the server still has the version of a kept copy, and
 * fetches the book again only when it seems to have another. start() sends the request and
 * compares the validators of the answer; only a difference leads on to download(), which uses the
 * same network manager. Both end in checked() or replaced(), so a caller can wait for these two
 * signals whatever happened on the way.
 */
#include "filereader/KeptRefresh.h"

#include <common/NetFile.h>

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QtDebug>

KeptRefresh::KeptRefresh(const QUrl& url, const QString& keptFolder, const KeptBooks::Copy& copy,
                         int transferTimeoutMs, QObject* parent)
    : QObject(parent)
    , m_url(url)
    , m_folder(keptFolder)
    , m_copy(copy)
    , m_transferTimeoutMs(transferTimeoutMs)
{
}

void KeptRefresh::start()
{
    m_manager = new QNetworkAccessManager(this);
    QNetworkRequest request(m_url);
    // One byte: the validators are what is asked for, and a server without conditional
    // requests costs no more than that.
    request.setRawHeader("Range", "bytes=0-0");
    if (!m_copy.etag.isEmpty())
        request.setRawHeader("If-None-Match", m_copy.etag);
    else
        request.setRawHeader("If-Modified-Since", m_copy.lastModified);
    // Qt asks for gzip by itself when this header is not set, and a server may give a compressed
    // body another ETag than the plain file has.
    request.setRawHeader("Accept-Encoding", "identity");
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setTransferTimeout(m_transferTimeoutMs);
    QNetworkReply* reply = m_manager->get(request);
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        reply->deleteLater();
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const QByteArray etag = reply->rawHeader("ETag");
        const QByteArray modified = reply->rawHeader("Last-Modified");
        const bool answered = status == 200 || status == 206;
        // A validator the answer leaves out is not compared, but one of the two must be there: the
        // kept ETag without a Last-Modified is the same version, an answer with neither header
        // counts as changed.
        const bool same = (etag.isEmpty() || etag == m_copy.etag) && (modified.isEmpty() || modified == m_copy.lastModified)
            && !(etag.isEmpty() && modified.isEmpty());
        // Without an HTTP answer the status is 0, which ends here just as a 404 does.
        if (status == 304 || !answered || same) {
            qDebug().noquote() << QStringLiteral("the kept copy was checked (HTTP status %1) [31KR10]").arg(status);
            emit checked();
            return;
        }
        qInfo() << "the server has a newer version of a kept book, it is downloaded [31KR11]";
        download();
    });
}

void KeptRefresh::download()
{
    const KeptBooks books(m_folder);
    m_net = new common::NetFile(m_url, m_manager, this);
    m_net->setTransferTimeout(m_transferTimeoutMs);
    if (!m_net->setPartFile(books.partPath(m_copy.key))) {
        emit checked(); // another program downloads it
        return;
    }
    connect(m_net, &common::NetFile::finished, this, [this] {
        const KeptBooks books(m_folder);
        // Promoted before close(), while the network file still holds the part, and under the old
        // copy's key and type.
        const KeptBooks::Copy copy = books.promote(m_copy.key, m_net->partFile(), m_net->size(), m_net->etag(),
                                                   m_net->lastModified(), m_copy.mime);
        m_net->close();
        if (copy.isValid())
            emit replaced(copy.path);
        else
            emit checked();
    });
    const auto gaveUp = [this] {
        qInfo() << "the newer version of a kept book did not arrive; the copy stays [31KR12]";
        m_net->close();
        emit checked();
    };
    // Nobody is asked for a fresh link here, so an expired one ends the refresh like a failure.
    connect(m_net, &common::NetFile::failed, this, gaveUp);
    connect(m_net, &common::NetFile::_captureFailed, this, gaveUp);
    connect(m_net, &common::NetFile::linkExpired, this, gaveUp);
    m_net->open(QIODevice::ReadOnly);
}
