/*
 * Sends one HTTP request per worker at a time and keeps its result for the receiver of
 * on_execution_finished(). execute() encodes the variables and files by layout, abandons a reply
 * still under way, sends the request and starts the deadline. The answer stays in the reply's
 * buffer until handle_reply() reads it whole; the size checks and the deadline end a request early
 * through cutOff(), which leads to handle_reply() as well. dropReply() is the silent way out, used
 * by execute() and the destructor.
 */
#include "store/HttpRequestWorker.h"

#include "store/ServerSettings.h"

#include <QBuffer>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRandomGenerator>
#include <QTimer>
#include <QUrl>
#include <QtDebug>

// One manager serves all workers: the first constructor makes it and the last destructor deletes
// it, by the count in s_liveWorkers. Neither is locked, and a network access manager is bound to
// its thread, so workers belong on one thread.
QNetworkAccessManager* HttpRequestWorker::s_manager = nullptr;
int HttpRequestWorker::s_liveWorkers = 0;

namespace {

const QByteArray CRLF("\r\n");

} // namespace

HttpRequestWorker::HttpRequestWorker(QObject* parent)
    : QObject(parent)
    , m_deadline(new QTimer(this))
{
    m_deadline->setSingleShot(true);
    connect(m_deadline, &QTimer::timeout, this, [this]() { cutOff(ServerSettings::timeoutErrorCode); });
    if (!s_manager)
        s_manager = new QNetworkAccessManager();
    ++s_liveWorkers;
}

HttpRequestWorker::~HttpRequestWorker()
{
    dropReply();
    if (--s_liveWorkers == 0) {
        delete s_manager;
        s_manager = nullptr;
    }
}

int HttpRequestWorker::liveWorkers()
{
    return s_liveWorkers;
}

QNetworkAccessManager* HttpRequestWorker::sharedManager()
{
    return s_manager;
}

void HttpRequestWorker::cutOff(int code)
{
    if (!m_reply)
        return;
    // Has to be set before abort(), because handle_reply() runs inside that call and takes this
    // code as the reason.
    m_cutOffCode = code;
    // abort() finishes the reply at once, and the completion steps run.
    m_reply->abort();
}

void HttpRequestWorker::dropReply()
{
    m_deadline->stop();
    if (m_reply) {
        // Disconnect first: abort() finishes the reply synchronously, and an abandoned
        // reply must not reach the completion steps.
        m_reply->disconnect(this);
        m_reply->abort();
        m_reply->deleteLater();
    }
    m_reply = nullptr;
    if (m_body) {
        // The buffer may still be in use by the aborted reply, so it goes later, from the event
        // loop. Without clearing the parent, the worker's destruction would delete it at once.
        m_body->setParent(nullptr);
        m_body->deleteLater();
    }
    m_body = nullptr;
}

// Variables a = "x y" and b = 2 give "a=x%20y&b=2", for the query and the form body alike. A value
// without a text form, such as a map, leaves nothing after "=".
QByteArray HttpRequestWorker::percentEncoded(const QMap<QString, QVariant>& variables)
{
    QByteArray out;
    for (auto it = variables.cbegin(); it != variables.cend(); ++it) {
        if (!out.isEmpty())
            out += '&';
        out += QUrl::toPercentEncoding(it.key());
        out += '=';
        out += QUrl::toPercentEncoding(it.value().toString());
    }
    return out;
}

// Values keep their types here, so 2 stays a number and a list becomes an array. No variables give
// "{}", not an empty body.
QByteArray HttpRequestWorker::jsonBody(const QMap<QString, QVariant>& variables)
{
    QJsonObject object;
    for (auto it = variables.cbegin(); it != variables.cend(); ++it)
        object.insert(it.key(), QJsonValue::fromVariant(it.value()));
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// execute() calls this once per multipart request, since the body and the Content-Type header must
// carry the same boundary.
QByteArray HttpRequestWorker::newBoundary()
{
    return QByteArray("__-----------------------") + QByteArray::number(QDateTime::currentSecsSinceEpoch())
           + QByteArray::number(QRandomGenerator::global()->generate());
}

// Builds name="value" from the printable ASCII bytes. When other bytes, a slash or a backslash had
// to be left out, a second form with the percent-encoded UTF-8 text follows: filename and "é1.txt"
// give filename="1.txt"; filename*=utf-8''%C3%A91%2Etxt. An empty value takes the second form too.
QString HttpRequestWorker::dispositionParameter(const QString& name, const QString& value)
{
    const QByteArray bytes = value.toUtf8();
    QByteArray plain;
    bool extended = false;
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if (b >= 0x20 && b <= 0x7E && b != '/' && b != '\\') {
            if (b == '"')
                plain += "\\\"";
            else
                plain += c;
        } else {
            extended = true;
        }
    }
    if (plain.isEmpty() || extended) {
        QByteArray ext;
        for (const char c : bytes) {
            const auto b = static_cast<unsigned char>(c);
            if ((b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || (b >= '0' && b <= '9')) {
                ext += c;
            } else {
                ext += '%';
                ext += QByteArray::number(b, 16).rightJustified(2, '0').toUpper();
            }
        }
        // One arg() call fills all places in a single pass; in chained calls a "%3" inside the
        // value would be taken for a placeholder.
        return QStringLiteral("%1=\"%2\"; %1*=utf-8''%3")
            .arg(name, QString::fromLatin1(plain), QString::fromLatin1(ext));
    }
    return QStringLiteral("%1=\"%2\"").arg(name, QString::fromLatin1(plain));
}

// Variables come first, then the files, each read whole into memory. A file that has no path or
// field name, or cannot be opened, is passed over without an error and the rest is still sent.
QByteArray HttpRequestWorker::multipartBody(const HttpRequestParams& params, const QByteArray& boundary)
{
    QByteArray body;
    for (auto it = params.variables.cbegin(); it != params.variables.cend(); ++it) {
        body += "--" + boundary + CRLF;
        body += "Content-Disposition: form-data; " + dispositionParameter(QStringLiteral("name"), it.key()).toUtf8()
                + CRLF;
        body += "Content-Type: text/plain" + CRLF + CRLF;
        body += it.value().toString().toUtf8() + CRLF;
    }
    for (const HttpFilePart& part : params.files) {
        if (part.localPath.isEmpty() || part.variableName.isEmpty())
            continue;
        const QFileInfo info(part.localPath);
        if (!info.exists() || !info.isFile() || !info.isReadable())
            continue;
        QFile file(part.localPath);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        QString fileName = part.requestFileName;
        if (fileName.isEmpty())
            fileName = info.fileName();
        if (fileName.isEmpty())
            fileName = QStringLiteral("file");
        body += "--" + boundary + CRLF;
        body += QStringLiteral("Content-Disposition: form-data; %1; %2")
                    .arg(dispositionParameter(QStringLiteral("name"), part.variableName),
                         dispositionParameter(QStringLiteral("filename"), fileName))
                    .toUtf8()
                + CRLF;
        if (!part.mimeType.isEmpty())
            body += "Content-Type: " + part.mimeType.toUtf8() + CRLF;
        body += "Content-Transfer-Encoding: binary" + CRLF + CRLF;
        body += file.readAll() + CRLF;
        file.close();
    }
    body += "--" + boundary + "--";
    return body;
}

void HttpRequestWorker::execute(const HttpRequestParams& params)
{
    m_response.clear();
    m_errorType = 0;
    m_errorString.clear();
    m_cutOffCode = 0;

    BodyLayout layout = params.layout;
    if (!params.files.isEmpty()) {
        layout = BodyLayout::Multipart;
    } else if (layout == BodyLayout::NotSet) {
        const bool noBody = params.method == QLatin1String("GET") || params.method == QLatin1String("HEAD");
        layout = noBody ? BodyLayout::Query : BodyLayout::Json;
    }

    QString url = params.url;
    QByteArray body;
    QByteArray boundary;
    switch (layout) {
    case BodyLayout::Query:
        if (!params.variables.isEmpty())
            url += QLatin1Char('?') + QString::fromUtf8(percentEncoded(params.variables));
        break;
    case BodyLayout::UrlEncoded:
        body = percentEncoded(params.variables);
        break;
    case BodyLayout::Multipart:
        boundary = newBoundary();
        body = multipartBody(params, boundary);
        break;
    case BodyLayout::Json:
    case BodyLayout::NotSet:
        body = jsonBody(params.variables);
        break;
    }

    QNetworkRequest request(QUrl(url, QUrl::TolerantMode));
    // A server that accepts and never answers must not keep a screen waiting for ever.
    request.setTransferTimeout(ServerSettings::transferTimeoutMs());
    request.setHeader(QNetworkRequest::UserAgentHeader, m_userAgent);
    // Set after the user agent and before the content type: a caller's User-Agent replaces ours,
    // while a caller's Content-Type lasts only with the Query layout.
    for (auto it = params.headers.cbegin(); it != params.headers.cend(); ++it)
        request.setRawHeader(it.key().toUtf8(), it.value().toUtf8());

    switch (layout) {
    case BodyLayout::UrlEncoded:
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-www-form-urlencoded"));
        break;
    case BodyLayout::Multipart:
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("multipart/form-data; boundary=") + boundary);
        break;
    case BodyLayout::Json:
    case BodyLayout::NotSet:
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
        break;
    case BodyLayout::Query:
        break;
    }

    // Must come before m_body and m_reply are set again, or it would drop the new request. An
    // earlier request still running ends here without on_execution_finished().
    dropReply();

    QNetworkReply* reply = nullptr;
    const QString& method = params.method;
    if (method == QLatin1String("GET")) {
        reply = s_manager->get(request);
    } else if (method == QLatin1String("POST")) {
        reply = s_manager->post(request, body);
    } else if (method == QLatin1String("PUT")) {
        reply = s_manager->put(request, body);
    } else if (method == QLatin1String("HEAD")) {
        reply = s_manager->head(request);
    } else if (method == QLatin1String("DELETE")) {
        reply = s_manager->deleteResource(request);
    } else {
        // PATCH and other method texts end up here. The body is read from a device that must stay
        // valid until the reply has finished, so m_body keeps it for the completion steps to
        // release.
        auto* buffer = new QBuffer(this);
        buffer->setData(body);
        buffer->open(QIODevice::ReadOnly);
        m_body = buffer;
        reply = s_manager->sendCustomRequest(request, method.toLatin1(), buffer);
    }

    // Qt's network thread reads ahead of us as fast as loopback goes; a bounded buffer makes
    // it wait, so that the cap below is what the answer can cost.
    reply->setReadBufferSize(maxAnswerBytes + 256 * 1024);
    connect(reply, &QNetworkReply::finished, this, [this, reply]() { handle_reply(reply); });
    // Checked as bytes arrive, so that an endless answer costs at most the cap in memory.
    connect(reply, &QNetworkReply::downloadProgress, this, [this](qint64 received, qint64 total) {
        if (received > maxAnswerBytes || total > maxAnswerBytes)
            cutOff(answerTooLargeCode);
    });
    // Progress is reported in steps; what waits in the buffer is the exact count.
    connect(reply, &QNetworkReply::readyRead, this, [this, reply]() {
        // The read buffer is 256 KiB larger than the cap, so bytesAvailable() can get past the cap
        // and set this off.
        if (reply->bytesAvailable() > maxAnswerBytes)
            cutOff(answerTooLargeCode);
    });
    m_reply = reply;
    // Limits the whole request, whereas the transfer timeout starts over whenever bytes move.
    m_deadline->start(ServerSettings::requestDeadlineMs());
}

void HttpRequestWorker::handle_reply(QNetworkReply* reply)
{
    if (!reply)
        return;
    if (reply == m_reply)
        m_deadline->stop();
    m_errorType = reply->error();
    // The worker disconnects before it aborts a reply of its own, so a cancel that still
    // arrives here is the transfer timeout, which Qt reports as a cancel.
    if (m_errorType == QNetworkReply::OperationCanceledError)
        m_errorType = ServerSettings::timeoutErrorCode;
    // A cut-off of our own overrides the cancel seen above; the partial answer and its status are
    // thrown away, so a receiver cannot take them for a result.
    if (reply == m_reply && m_cutOffCode != 0) {
        m_errorType = m_cutOffCode;
        m_httpStatus = QVariant();
        m_response.clear();
        m_errorString = m_cutOffCode == answerTooLargeCode
                            ? tr("The server's answer is larger than %1 bytes").arg(maxAnswerBytes)
                            : tr("The server did not answer in time");
        qWarning().noquote() << QStringLiteral("store answer cut off [6221HW]: %1 for %2")
                                    .arg(m_errorString, reply->url().toString());
    } else {
        // The body of an HTTP error is kept as well: a 404 leaves ContentNotFoundError (203) in
        // m_errorType, 404 in m_httpStatus and the server's text in m_response.
        if (reply->isOpen()) {
            m_response = reply->readAll();
            m_httpStatus = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        }
        if (m_errorType == ServerSettings::timeoutErrorCode && reply->error() == QNetworkReply::OperationCanceledError)
            m_errorString = tr("The server did not answer in time");
        else if (m_errorType != QNetworkReply::NoError)
            m_errorString = reply->errorString();
    }

    reply->disconnect(this);
    reply->abort();
    reply->deleteLater();
    if (reply == m_reply) {
        m_reply = nullptr;
        if (m_body) {
            m_body->setParent(nullptr);
            m_body->deleteLater();
        }
        m_body = nullptr;
    }
    // Comes last, when m_reply and m_body are clear: a receiver may call execute() on the same
    // worker from here.
    emit on_execution_finished(this);
}
