#pragma once

#include <QObject>
#include <QString>
#include <QUrl>

class QIODevice;

namespace common {
class CacheDevice;
class NetFile;
}

// The file reader's remote file on the book's device thread: the network file (with its
// network manager) and the cache in front of it are made, read and closed there. It
// learns the type the readers need and reports in signals, which the file reader on the
// GUI thread receives queued.
// Device thread: created on the GUI thread, moved there, then start() is posted.
class RemoteSource : public QObject
{
    Q_OBJECT

public:
    // keptFolder and key (both or neither): the file is downloaded into its part there, goes on
    // from what an earlier download left, and becomes the kept copy once complete.
    RemoteSource(const QUrl& url, const QString& mimeByName, int transferTimeoutMs,
                 const QString& keptFolder = QString(), const QString& key = QString());
    // The cache goes before the network file it reads.
    ~RemoteSource() override;

    void start();
    // Stops the transfer; readers that still hold the device read errors from now on.
    void close();
    // After linkExpired(): goes on at url from the bytes held, or fails with FileChanged
    // when nothing proves that url serves the same file.
    void relink(const QUrl& url);

signals:
    // The device is readable, of type `mime`; `version` is its size and validator (empty
    // when the server sent no validator).
    void published(QIODevice* device, const QString& mime, const QString& version);
    // The size could not be learnt; `failure` is a common::NetFile::Failure, `status` the
    // HTTP status (0 when none).
    void captureFailed(int failure, int status);
    // Headers came, but the device could not be opened (`why` may be empty).
    void openFailed(const QString& why);
    // After published(): the transfer can no longer complete.
    void failed(const QString& message, int failure, int status);
    // After published(): the link expired; the transfer waits for relink().
    void linkExpired(int status);
    void progress(qint64 received, qint64 size);
    // The file arrived whole and is now the kept copy at path.
    void kept(const QString& path);

private:
    void onHeadCaptured();
    // Publishes once the type is known; waits for the first bytes if needed.
    void publish();
    void keep();

    const QUrl m_url;
    const QString m_mimeByName;
    const int m_transferTimeoutMs;
    const QString m_keptFolder;
    const QString m_key;
    QString m_mime; // as published
    bool m_keptDone = false;
    common::NetFile* m_net = nullptr;     // child
    common::CacheDevice* m_cache = nullptr; // child
    QObject* m_context = nullptr; // receives the network file's signals until published
};
