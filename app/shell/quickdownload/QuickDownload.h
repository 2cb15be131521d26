#pragma once

#include <QObject>
#include <QPointer>
#include <QUrl>

#include <memory>

class QNetworkReply;
class QSaveFile;
class QTimer;

namespace lumelo {

// The QML element Download: fetches url with HTTP GET and writes the body to destination (a
// local file or file URL). The file is replaced only when the whole body arrived; a failure
// leaves an existing file as it was. A transfer without progress for
// ServerSettings::transferTimeoutMs(), or one still running after deadlineMs (when not 0),
// fails with ServerSettings::timeoutErrorCode; a body longer than maximumBytes (when not 0)
// is cut off as it arrives and fails with TooLarge.
// Thread: GUI thread.
class QuickDownload : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QUrl url READ url WRITE setUrl NOTIFY urlChanged)
    Q_PROPERTY(QUrl destination READ destination WRITE setDestination NOTIFY destinationChanged)
    Q_PROPERTY(bool running READ running WRITE setRunning NOTIFY runningChanged)
    Q_PROPERTY(qreal progress READ progress NOTIFY progressChanged)
    Q_PROPERTY(bool followRedirects READ followRedirects WRITE setFollowRedirects NOTIFY followRedirectsChanged)
    Q_PROPERTY(bool overwrite READ overwrite WRITE setOverwrite NOTIFY overwriteChanged)
    Q_PROPERTY(qint64 maximumBytes READ maximumBytes WRITE setMaximumBytes NOTIFY maximumBytesChanged)
    Q_PROPERTY(int deadlineMs READ deadlineMs WRITE setDeadlineMs NOTIFY deadlineMsChanged)

public:
    // Codes of failures that are not the network's (those carry QNetworkReply::NetworkError).
    enum LocalError {
        InvalidUrl = 1001,
        InvalidDestination = 1002,
        DestinationExists = 1003,
        WriteFailed = 1004,
        TooLarge = 1005,
    };
    Q_ENUM(LocalError)

    explicit QuickDownload(QObject* parent = nullptr);
    ~QuickDownload() override;

    QUrl url() const { return m_url; }
    void setUrl(const QUrl& url);
    QUrl destination() const { return m_destination; }
    void setDestination(const QUrl& destination);
    bool running() const { return m_running; }
    // true starts a download, false stops the one under way without a signal.
    void setRunning(bool running);
    qreal progress() const { return m_progress; }
    bool followRedirects() const { return m_followRedirects; }
    void setFollowRedirects(bool follow);
    bool overwrite() const { return m_overwrite; }
    void setOverwrite(bool overwrite);
    qint64 maximumBytes() const { return m_maximumBytes; }
    void setMaximumBytes(qint64 bytes);
    int deadlineMs() const { return m_deadlineMs; }
    void setDeadlineMs(int ms);

    Q_INVOKABLE void start();
    Q_INVOKABLE void stop();

signals:
    void urlChanged();
    void destinationChanged();
    void runningChanged();
    void progressChanged();
    void followRedirectsChanged();
    void overwriteChanged();
    void maximumBytesChanged();
    void deadlineMsChanged();
    void started();
    void finished();
    void error(int errorCode, const QString& errorString);

private:
    void onReadyRead();
    void onFinished();
    void tooLarge();
    void fail(int code, const QString& text);
    void setProgress(qreal progress);
    void setRunningState(bool running);
    void dropReply();

    QUrl m_url;
    QUrl m_destination;
    bool m_running = false;
    qreal m_progress = 0;
    bool m_followRedirects = false;
    bool m_overwrite = false;
    qint64 m_maximumBytes = 0;
    int m_deadlineMs = 0;
    qint64 m_written = 0;
    QTimer* m_deadline = nullptr;
    QPointer<QNetworkReply> m_reply;
    std::unique_ptr<QSaveFile> m_file;
};

} // namespace lumelo
