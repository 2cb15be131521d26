/*
 * Runs one HTTP download at a time into a temporary file that takes the destination's place on
 * commit. start() checks the settings, opens the file and sends the request; onReadyRead() moves
 * arriving bytes to the file, and onFinished() commits or discards it. Failures during the
 * transfer go through dropReply(), which gives up reply and file, and then fail(), which clears
 * the running state and emits error(). m_reply and m_file belong to the transfer under way and are
 * empty between transfers.
 */
#include "shell/quickdownload/QuickDownload.h"

#include "shell/quickdownload/QuickDownloadMaster.h"
#include "store/ServerSettings.h"

#include <QFileInfo>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>
#include <QTimer>

namespace lumelo {

QuickDownload::QuickDownload(QObject* parent)
    : QObject(parent)
    , m_deadline(new QTimer(this))
{
    m_deadline->setSingleShot(true);
    // The reply is dropped first, so by the time error() reaches a handler the old transfer is
    // gone and start() can be called again.
    connect(m_deadline, &QTimer::timeout, this, [this]() {
        dropReply();
        fail(ServerSettings::timeoutErrorCode, tr("The server did not answer in time"));
    });
}

QuickDownload::~QuickDownload()
{
    dropReply();
}

void QuickDownload::setUrl(const QUrl& url)
{
    if (m_url == url)
        return;
    m_url = url;
    emit urlChanged();
}

void QuickDownload::setDestination(const QUrl& destination)
{
    if (m_destination == destination)
        return;
    m_destination = destination;
    emit destinationChanged();
}

void QuickDownload::setFollowRedirects(bool follow)
{
    if (m_followRedirects == follow)
        return;
    m_followRedirects = follow;
    emit followRedirectsChanged();
}

void QuickDownload::setOverwrite(bool overwrite)
{
    if (m_overwrite == overwrite)
        return;
    m_overwrite = overwrite;
    emit overwriteChanged();
}

void QuickDownload::setMaximumBytes(qint64 bytes)
{
    if (m_maximumBytes == bytes)
        return;
    m_maximumBytes = bytes;
    emit maximumBytesChanged();
}

void QuickDownload::setDeadlineMs(int ms)
{
    if (m_deadlineMs == ms)
        return;
    m_deadlineMs = ms;
    emit deadlineMsChanged();
}

void QuickDownload::setRunning(bool running)
{
    if (running)
        start();
    else
        stop();
}

void QuickDownload::setProgress(qreal progress)
{
    // qFuzzyCompare() works relative to the size of its operands and is of no use near 0, so both
    // sides are moved up by 1.
    if (qFuzzyCompare(m_progress + 1, progress + 1))
        return;
    m_progress = progress;
    emit progressChanged();
}

void QuickDownload::setRunningState(bool running)
{
    if (m_running == running)
        return;
    m_running = running;
    emit runningChanged();
}

void QuickDownload::dropReply()
{
    m_deadline->stop();
    if (QNetworkReply* reply = m_reply) {
        // m_reply is cleared and the signals are disconnected before abort(), which emits
        // finished() at once; otherwise onFinished() would run for a transfer being given up.
        m_reply = nullptr;
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
    if (m_file) {
        m_file->cancelWriting();
        m_file.reset();
    }
}

void QuickDownload::start()
{
    if (m_running)
        return;
    setProgress(0);
    const QString scheme = m_url.scheme();
    if (!m_url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        fail(InvalidUrl, tr("The address is not a valid HTTP address: %1").arg(m_url.toString()));
        return;
    }
    // A destination without a scheme, such as "/tmp/a.zip", is taken as a plain path; another
    // scheme, such as "qrc", gives an empty path and is refused below.
    const QString path = m_destination.isLocalFile() ? m_destination.toLocalFile()
                         : m_destination.scheme().isEmpty() ? m_destination.path()
                                                            : QString();
    if (path.isEmpty()) {
        fail(InvalidDestination, tr("The destination is not a local file: %1").arg(m_destination.toString()));
        return;
    }
    if (!m_overwrite && QFileInfo::exists(path)) {
        fail(DestinationExists, tr("The destination already exists: %1").arg(path));
        return;
    }
    m_file = std::make_unique<QSaveFile>(path);
    if (!m_file->open(QIODevice::WriteOnly)) {
        const QString reason = m_file->errorString();
        m_file.reset();
        fail(WriteFailed, reason);
        return;
    }

    QNetworkRequest request(m_url);
    // A server that accepts and never answers must not keep the sign-in screen waiting.
    request.setTransferTimeout(ServerSettings::transferTimeoutMs());
    // With redirects off, a 302 answer is not followed and ends in onFinished() as a failure with
    // code 302.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         m_followRedirects ? QNetworkRequest::NoLessSafeRedirectPolicy
                                           : QNetworkRequest::ManualRedirectPolicy);
    m_written = 0;
    m_reply = QuickDownloadMaster::instance()->networkAccessManager()->get(request);
    // The network thread waits for us beyond this, so a fast endless answer cannot pile up.
    m_reply->setReadBufferSize(1024 * 1024);
    connect(m_reply, &QNetworkReply::readyRead, this, &QuickDownload::onReadyRead);
    connect(m_reply, &QNetworkReply::finished, this, &QuickDownload::onFinished);
    connect(m_reply, &QNetworkReply::downloadProgress, this, [this](qint64 received, qint64 total) {
        // A size announced beyond the cap ends it before the bytes come.
        if (m_maximumBytes > 0 && total > m_maximumBytes) {
            tooLarge();
            return;
        }
        // total is -1 when the server announced no length; progress then stays at 0 until the end.
        // With 300 of 1200 bytes it becomes 0.25.
        if (total > 0)
            setProgress(static_cast<qreal>(received) / static_cast<qreal>(total));
    });
    if (m_deadlineMs > 0)
        m_deadline->start(m_deadlineMs);
    setRunningState(true);
    emit started();
}

void QuickDownload::stop()
{
    if (!m_running)
        return;
    dropReply();
    setRunningState(false);
}

void QuickDownload::onReadyRead()
{
    if (!m_reply || !m_file)
        return;
    const QByteArray bytes = m_reply->readAll();
    m_written += bytes.size();
    // Counted before writing, so bytes beyond the cap never reach the file: with a cap of 100,
    // reads of 60 and 50 bytes fail on the second, and a total of exactly 100 passes.
    if (m_maximumBytes > 0 && m_written > m_maximumBytes) {
        tooLarge();
        return;
    }
    if (m_file->write(bytes) != bytes.size()) {
        const QString reason = m_file->errorString();
        dropReply();
        fail(WriteFailed, reason);
    }
}

void QuickDownload::onFinished()
{
    QNetworkReply* reply = m_reply;
    if (!reply)
        return;
    // Bytes can still wait in the reply's buffer; they have to be in the file before commit().
    onReadyRead();
    if (!m_reply)
        return;
    m_reply = nullptr;
    m_deadline->stop();
    reply->deleteLater();

    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->error() != QNetworkReply::NoError || status < 200 || status >= 300) {
        m_file->cancelWriting();
        m_file.reset();
        // Qt has its own error number for a 404 and the like, and that one is passed on; the plain
        // status is used for answers Qt does not count as errors, such as a redirect left
        // unfollowed.
        int code = reply->error() != QNetworkReply::NoError ? int(reply->error()) : status;
        QString text = reply->error() != QNetworkReply::NoError ? reply->errorString()
                                                                 : tr("The server answered %1").arg(status);
        // stop() disconnects before it aborts, so a cancel seen here is the transfer timeout.
        if (reply->error() == QNetworkReply::OperationCanceledError) {
            code = ServerSettings::timeoutErrorCode;
            text = tr("The server did not answer in time");
        }
        fail(code, text);
        return;
    }
    const bool committed = m_file->commit();
    const QString reason = m_file->errorString();
    m_file.reset();
    if (!committed) {
        fail(WriteFailed, reason);
        return;
    }
    setProgress(1);
    setRunningState(false);
    emit finished();
}

void QuickDownload::tooLarge()
{
    dropReply();
    fail(TooLarge, tr("The file is larger than %1 bytes").arg(m_maximumBytes));
}

void QuickDownload::fail(int code, const QString& text)
{
    // The state changes first, so a handler of error() sees running as false. When start() refused
    // its settings it was false already, and runningChanged() is not emitted.
    setRunningState(false);
    emit error(code, text);
}

} // namespace lumelo
