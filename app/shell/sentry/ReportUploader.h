#pragma once

#include <QByteArray>
#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QUrl>

#include <memory>

class QNetworkReply;

namespace lumelo {

class ReportQueue;

// Sends queued reports to the crash-report server one at a time and removes each one the
// server accepted. A network failure or a busy server pauses the queue for a while; a report
// the server refuses for good is dropped. Thread: GUI thread (it lives there, so no thread of
// its own exists before the application object does).
class ReportUploader : public QObject
{
    Q_OBJECT

public:
    static constexpr int RetryMs = 60000;

    ReportUploader(std::shared_ptr<ReportQueue> queue, const QUrl& storeUrl, const QByteArray& auth,
                   QObject* parent = nullptr);

    // "<scheme>://<key>@<host>[:port]/<project>" gives the store URL and the auth header value.
    static bool parseDsn(const QByteArray& dsn, QUrl* storeUrl, QByteArray* auth);

public slots:
    // Sends the next report unless one is on its way or the queue is paused.
    void pump();

private:
    void onFinished();

    std::shared_ptr<ReportQueue> m_queue;
    const QUrl m_storeUrl;
    const QByteArray m_auth;
    QNetworkAccessManager m_network;
    QTimer m_retry;
    QPointer<QNetworkReply> m_reply;
    QString m_current;
};

} // namespace lumelo
