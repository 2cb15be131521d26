#pragma once

#include <QIODevice>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

namespace common {
class DeviceThread;
}

class RemoteSource;

// Turns the URL of a book file into an open, readable, seekable device and a MIME type.
// Local files are read from disk, anything else through common::NetFile; both behind a
// block cache, so that readers can seek while a remote file is still arriving. A remote
// device is published as soon as the file's size is known (and its first bytes, when the
// server's Content-Type does not name a book type).
//
// MIME type: a name ending in "zel" gives "zel", else the MIME database's answer for the
// URL; for a remote file the server's Content-Type comes first when it names a type the
// readers open ("application/pdf", "application/epub+zip", "application/x-zel"), then the
// first bytes (PDF header, EPUB's zip with its "mimetype" entry, the container's magic).
//
// A remote file that fails after it was published (the transfer can no longer complete)
// turns the state back to NotLoaded and emits loadFailed(); the device stays until the
// next URL, since consumers may still hold it (its missing bytes now read as errors).
// `failure` and `httpStatus` say why. A link that expires after publishing (401, 403, 410)
// emits linkExpired() and waits: renewLink() goes on at a fresh address from the bytes
// held, or fails with FileChanged when the fresh address may serve another file.
//
// Kept books (setKept()): a remote file is downloaded into the user's book folder as it is
// read (KeptBooks), and the next time it opens from the complete copy there, with no request
// but a conditional one in the background when checkKept is on (KeptRefresh); a copy that is
// not complete goes on from its part. `keptCopy` says the device reads the kept copy.
//
// The reader owns the device: consumers stop using `device` before they set a new URL
// or destroy the reader.
//
// GUI thread. The devices live on a device thread of each URL's own (common::DeviceThread),
// where their readers (the container's, the engine's) read them: this object only passes
// `device` on and learns of them through queued signals. A released device is closed at
// once and deleted when the last reader on its thread has let go.
class FileReader : public QObject
{
    Q_OBJECT
    Q_PROPERTY(State state READ state NOTIFY stateChanged)
    Q_PROPERTY(QIODevice* device READ device NOTIFY deviceChanged)
    Q_PROPERTY(QString mime READ mime NOTIFY mimeChanged)
    Q_PROPERTY(QUrl url READ url WRITE setUrl NOTIFY urlChanged)
    Q_PROPERTY(bool useCacheForLocalFiles READ useCacheForLocalFiles WRITE setUseCacheForLocalFiles NOTIFY useCacheForLocalFilesChanged)
    // Bytes of the file that have arrived, and its size (0 until known); a local file has all.
    Q_PROPERTY(qint64 receivedBytes READ receivedBytes NOTIFY receivedBytesChanged)
    Q_PROPERTY(qint64 totalBytes READ totalBytes NOTIFY receivedBytesChanged)
    // What tells the published file from any other, for caches of what was worked out from it:
    // a local file's path, size and modification time; a remote file's address without its
    // query, its size and its ETag (or Last-Modified). Empty before a device is published and
    // for a remote file without a validator (a new version could not be told apart).
    Q_PROPERTY(QString identity READ identity NOTIFY deviceChanged)
    Q_PROPERTY(Failure failure READ failure NOTIFY failureChanged)
    Q_PROPERTY(bool keptCopy READ keptCopy NOTIFY deviceChanged)

public:
    enum State { NotLoaded = 0, Loading = 1, Loaded = 2 };
    Q_ENUM(State)
    // As common::NetFile::Failure; LocalFailure also for a local file that can not be opened.
    enum Failure { NoFailure, NetworkFailure, LinkExpired, FileChanged, LocalFailure };
    Q_ENUM(Failure)

    static constexpr uint LocalCacheBytes = 2 * 1024 * 1024;
    static constexpr uint RemoteCacheBytes = 10 * 1024 * 1024;
    static constexpr uint CacheBlockBytes = 64 * 1024;
    // How much of a remote file's start its type is judged by.
    static constexpr qint64 SniffBytes = 1024;

    explicit FileReader(QObject* parent = nullptr);
    ~FileReader() override;

    State state() const { return m_state; }
    QIODevice* device() const { return m_device; }
    QString mime() const { return m_mime; }
    QUrl url() const { return m_url; }
    bool useCacheForLocalFiles() const { return m_useCacheForLocalFiles; }
    qint64 receivedBytes() const { return m_receivedBytes; }
    qint64 totalBytes() const { return m_totalBytes; }
    QString identity() const { return m_device ? m_identity : QString(); }
    Failure failure() const { return m_failure; }
    // The HTTP status of the answer that ended or stopped the transfer; 0 when none.
    int httpStatus() const { return m_httpStatus; }

    // The same URL again does nothing; an empty URL keeps what is open.
    void setUrl(const QUrl& url);
    void setUseCacheForLocalFiles(bool use);
    // Before setUrl(): where the user's books are kept and this file's key there (both empty:
    // nothing is kept), and whether a kept copy is checked with the server.
    void setKept(const QString& folder, const QString& key, bool checkKept);
    bool keptCopy() const { return m_keptCopy && m_device; }
    // The kept copy was changed on this computer and removed at this open.
    bool keptCopyDropped() const { return m_keptDropped; }

    Q_INVOKABLE void loadFile(const QUrl& url) { setUrl(url); }
    // After linkExpired(): the same file at url.
    Q_INVOKABLE void renewLink(const QUrl& url);

signals:
    void loaded();
    void loadFailed();
    void stateChanged();
    void deviceChanged();
    void mimeChanged();
    void urlChanged();
    void useCacheForLocalFilesChanged();
    void receivedBytesChanged();
    void failureChanged();
    void linkExpired();
    // The file is now kept complete on this computer.
    void kept();

private:
    void openLocal(const QString& path, const QString& identity = QString());
    // Opens the kept copy in place of the remote file; false when there is none to open.
    bool openKept();
    void openRemote();
    void onRemoteFailed(const QString& message);
    // Closes the devices and hands them to their thread for deletion; device becomes null silently.
    void release();
    void setState(State state);
    void setFailure(Failure failure, int status);
    void setMime(const QString& mime);
    void setReceived(qint64 received, qint64 total);
    void publish(QIODevice* device);

    QIODevice* m_device = nullptr;    // on m_thread
    common::DeviceThread* m_thread = nullptr; // held while there are devices
    QIODevice* m_local = nullptr;     // the local chain's outermost device, on m_thread
    RemoteSource* m_remote = nullptr; // on m_thread
    int m_serial = 0; // grows with every release: late signals of released devices are dropped
    qint64 m_receivedBytes = 0;
    qint64 m_totalBytes = 0;
    QString m_identity;
    QUrl m_url;
    State m_state = NotLoaded;
    QString m_mime;
    bool m_useCacheForLocalFiles = true;
    Failure m_failure = NoFailure;
    QString m_keptFolder;
    QString m_keptKey;
    bool m_checkKept = false;
    bool m_keptCopy = false;
    bool m_keptDropped = false;
    int m_httpStatus = 0;
};
