#pragma once

#include "store/HttpRequestParams.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>

class QBuffer;
class QNetworkAccessManager;
class QNetworkReply;
class QTimer;

// The application's only HTTP client: one worker per request. It builds and sends the
// request and records what the reply left (body, status, network error); it does not
// interpret the answer. Every worker shares one network access manager, which lives from
// the first worker's construction to the last worker's destruction.
// GUI thread only (the manager and the live-worker count need no lock for that reason).
class HttpRequestWorker : public QObject
{
    Q_OBJECT

public:
    explicit HttpRequestWorker(QObject* parent = nullptr);
    // Aborts a reply still in flight; on_execution_finished does not follow.
    ~HttpRequestWorker() override;

    // Builds and sends the request; params may be discarded once this returns.
    void execute(const HttpRequestParams& params);

    QByteArray response() const { return m_response; }
    // An empty variant when no HTTP answer arrived; -1 before any reply finished.
    QVariant httpStatus() const { return m_httpStatus; }
    // QNetworkReply::NetworkError of the finished reply (0: none; HTTP 4xx/5xx are errors too).
    // A transfer without progress for ServerSettings::transferTimeoutMs(), or one still
    // running after ServerSettings::requestDeadlineMs(), ends with
    // ServerSettings::timeoutErrorCode, never with OperationCanceledError. An answer longer
    // than maxAnswerBytes is cut off as it arrives and ends with answerTooLargeCode.
    // httpStatus is then empty, so that the code is what callers report.
    int errorType() const { return m_errorType; }
    QString errorString() const { return m_errorString; }
    QString userAgent() const { return m_userAgent; }

    // No store answer is larger: the library of a big account is well below it.
    static constexpr qint64 maxAnswerBytes = 8 * 1024 * 1024;
    static constexpr int answerTooLargeCode = 1003;

    // The body pieces, public so that their exact bytes can be checked.
    static QByteArray percentEncoded(const QMap<QString, QVariant>& variables);
    static QByteArray jsonBody(const QMap<QString, QVariant>& variables);
    // Writes the multipart body of params with the given boundary.
    static QByteArray multipartBody(const HttpRequestParams& params, const QByteArray& boundary);
    static QByteArray newBoundary();
    // name="value", or name="plain"; name*=utf-8''extended (RFC 8187) when value needs it.
    static QString dispositionParameter(const QString& name, const QString& value);

    // Live workers of the process, and the shared manager (null when there are none).
    static int liveWorkers();
    static QNetworkAccessManager* sharedManager();

signals:
    // Exactly once per completed reply, after the outcome fields are filled in.
    void on_execution_finished(HttpRequestWorker* worker);

public slots:
    // The completion steps for reply.
    void handle_reply(QNetworkReply* reply);

private:
    void dropReply();
    // Ends the reply in flight with code (timeout or too large), as if the network had.
    void cutOff(int code);

    QByteArray m_response;
    QVariant m_httpStatus = -1;
    int m_errorType = 0;
    QString m_errorString;
    QString m_userAgent = QStringLiteral("http worker");
    QPointer<QNetworkReply> m_reply; // in flight, owned until it finishes
    QPointer<QBuffer> m_body;        // body of a custom-verb request; must outlive m_reply
    QTimer* m_deadline = nullptr;
    int m_cutOffCode = 0;            // why the worker ended the reply itself, 0 if it did not

    static QNetworkAccessManager* s_manager;
    static int s_liveWorkers;
};
