/*
 * Posts queued events one by one, with the queue folder as the only list of work. pump() picks the
 * oldest readable event and sends it; onFinished() judges the answer, then either removes the file
 * and calls pump() again or starts m_retry, whose timeout calls pump() later.
 */
#include "shell/sentry/ReportUploader.h"

#include "shell/sentry/ReportQueue.h"

#include <QJsonDocument>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace lumelo {

ReportUploader::ReportUploader(std::shared_ptr<ReportQueue> queue, const QUrl& storeUrl, const QByteArray& auth,
                               QObject* parent)
    : QObject(parent)
    , m_queue(std::move(queue))
    , m_storeUrl(storeUrl)
    , m_auth(auth)
{
    // A single-shot timer is already inactive when timeout() is emitted; otherwise pump() would
    // see it active and return.
    m_retry.setSingleShot(true);
    m_retry.setInterval(RetryMs);
    connect(&m_retry, &QTimer::timeout, this, &ReportUploader::pump);
}

bool ReportUploader::parseDsn(const QByteArray& dsn, QUrl* storeUrl, QByteArray* auth)
{
    const QUrl url(QString::fromUtf8(dsn), QUrl::StrictMode);
    const QString project = url.path().section(QLatin1Char('/'), -1);
    if (!url.isValid() || url.host().isEmpty() || url.userName().isEmpty() || project.isEmpty()
        || (url.scheme() != QLatin1String("https") && url.scheme() != QLatin1String("http")))
        return false;
    QUrl store;
    store.setScheme(url.scheme());
    store.setHost(url.host());
    store.setPort(url.port());
    // The last path section is the project and the rest is kept as a prefix: /sub/7 becomes
    // /sub/api/7/store/, and /7 becomes /api/7/store/.
    const QString prefix = url.path().section(QLatin1Char('/'), 0, -2);
    store.setPath(prefix + QStringLiteral("/api/") + project + QStringLiteral("/store/"));
    *storeUrl = store;
    *auth = "Sentry sentry_version=7, sentry_client=lumelo-reports/1.0, sentry_key=" + url.userName().toUtf8();
    return true;
}

void ReportUploader::pump()
{
    if (m_reply || m_retry.isActive())
        return;
    for (const QString& name : m_queue->pending()) {
        const QByteArray body = m_queue->read(name);
        // An event that does not parse, including an empty body, is removed so that it cannot hold
        // up the ones behind it.
        if (QJsonDocument::fromJson(body).isNull()) {
            m_queue->remove(name);
            continue;
        }
        QNetworkRequest request(m_storeUrl);
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
        request.setRawHeader("X-Sentry-Auth", m_auth);
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
        // One name is enough because only one post is under way; onFinished() needs it to remove
        // the right file.
        m_current = name;
        m_reply = m_network.post(request, body);
        connect(m_reply, &QNetworkReply::finished, this, &ReportUploader::onFinished);
        return;
    }
}

void ReportUploader::onFinished()
{
    QNetworkReply* reply = m_reply;
    // Cleared first, because pump() returns at once while m_reply is set.
    m_reply = nullptr;
    if (!reply)
        return;
    reply->deleteLater();
    // Without an HTTP answer the attribute is missing and status is 0, which leads to the retry
    // branch, as do 408, 429 and 5xx.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status >= 200 && status < 300) {
        m_queue->remove(m_current);
    } else if (status >= 400 && status < 500 && status != 408 && status != 429) {
        // Refused for good: sending it again would block every report behind it.
        m_queue->remove(m_current);
    } else {
        // No warning here: it would become a report of its own.
        qDebug() << "crash report not sent, trying again later:" << status << reply->errorString();
        m_retry.start();
        return;
    }
    pump();
}

} // namespace lumelo
