#pragma once

#include <common/CommonExport.h>

#include <QByteArray>
#include <QIODevice>
#include <QPointer>
#include <QUrl>

#include <list>
#include <map>
#include <memory>

class QNetworkAccessManager;
class QNetworkReply;
class QTemporaryFile;

namespace common {

// Random-access, read-only device over a remote file that is downloaded while it is read.
//
// open(ReadOnly) returns at once and starts the transfer. The first answer gives the
// size (headCaptured(), then readyRead); from then on size() is the file's size and
// any position can be read. A read of bytes that have not arrived returns what is
// there (0 if nothing) and asks the server for the missing blocks first, nearest to
// the reader first; the rest of the file is filled in order in the background.
// Received bytes go to a private temporary file, not into memory.
//
// A server that ignores Range is read in one sequential download. Dropped connections
// resume where they stopped (bounded retries with back-off). A file that changes
// between answers (size, ETag or Last-Modified) fails the transfer. Failure before the
// size is known emits _captureFailed(); after it, reads of bytes that can no longer
// arrive return -1 with errorString() set.
//
// Everything runs on the thread that owns the device; the network manager must live
// on that thread too.
class COMMON_EXPORT NetFile : public QIODevice
{
    Q_OBJECT

public:
    NetFile(const QUrl& url, QObject* parent = nullptr);
    // Uses `manager` (not owned) instead of a manager of its own.
    NetFile(const QUrl& url, QNetworkAccessManager* manager, QObject* parent = nullptr);
    ~NetFile() override;

    bool open(OpenMode mode) override;
    void close() override;
    bool isSequential() const override { return false; }
    qint64 size() const override { return m_size; }
    bool seek(qint64 pos) override;
    bool atEnd() const override;
    // The bytes readable at pos() without waiting.
    qint64 bytesAvailable() const override;

    QUrl url() const { return m_url; }
    bool isHeadCaptured() const { return m_headCaptured; }
    bool isComplete() const { return m_complete; }
    bool hasFailed() const { return m_failed; }
    bool rangesSupported() const { return m_ranges; }
    qint64 receivedBytes() const { return m_received; }

    // Tuning, before open(): the unit of on-demand requests and how many run at once.
    void setBlockSize(qint64 bytes);
    void setMaxDemandRequests(int count);
    // Attempts per transfer without progress before it gives up, and the first pause.
    void setRetryPolicy(int attempts, int firstPauseMs);

signals:
    void headCaptured();
    // The size could not be learnt: network error number and HTTP status (0 when none).
    void _captureFailed(QUrl url, uint networkError, uint httpStatus);
    void finished();
    // After headCaptured(): the transfer can no longer complete.
    void failed(const QString& message);

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char* data, qint64 maxSize) override;

private:
    struct Transfer
    {
        QNetworkReply* reply = nullptr;
        qint64 start = 0; // first byte asked for
        qint64 end = -1; // one past the last byte asked for; -1 until the size is known
        qint64 pos = 0; // where the next body byte goes
        qint64 attemptStart = 0; // pos when this attempt began
        bool filler = false; // the in-order background download
        bool checked = false; // the answer's headers were accepted
        bool ranged = true; // a Range header was sent
        int failures = 0; // consecutive attempts without progress
    };
    using TransferList = std::list<Transfer>;

    void startTransfer(Transfer t);
    void onReadyRead(QNetworkReply* reply);
    void onFinished(QNetworkReply* reply);
    TransferList::iterator find(QNetworkReply* reply);
    // Checks status, Content-Range and validators of an answer; false when the transfer
    // was dropped (the iterator is then invalid).
    bool checkAnswer(TransferList::iterator it);
    bool captureHead(TransferList::iterator it, int status);
    // Writes body bytes at the transfer's position; true when some were stored.
    bool store(Transfer& t, QByteArray bytes);
    void retry(Transfer t, const QString& why);
    void drop(TransferList::iterator it);
    void dropAll();
    void fail(const QString& message);
    void failCapture(uint networkError, uint httpStatus, const QString& why);
    // Emits what the last step produced; signals go out last because their receivers
    // may read, close or delete this device.
    void announce(bool newBytes);
    void schedule();
    void startFiller(qint64 from);
    void checkComplete();

    // Received byte ranges, start -> end (exclusive), never touching each other.
    void addReceived(qint64 start, qint64 end);
    qint64 receivedEnd(qint64 pos) const; // end of the received run at pos, or pos
    bool nextGap(qint64 from, qint64& gapStart, qint64& gapEnd) const;
    bool coveredByTransfer(qint64 pos) const;

    // All fields: owner thread only.
    QUrl m_url; // where requests go; the target of redirects once followed
    const QUrl m_requestedUrl;
    QPointer<QNetworkAccessManager> m_manager;
    QNetworkAccessManager* m_ownManager = nullptr;
    std::unique_ptr<QTemporaryFile> m_store;
    TransferList m_transfers;
    std::map<qint64, qint64> m_present;
    std::list<std::pair<qint64, qint64>> m_wanted; // ranges readers asked for and did not get
    qint64 m_size = 0;
    qint64 m_received = 0;
    qint64 m_lastRead = 0;
    qint64 m_blockSize = 64 * 1024;
    int m_maxDemand = 3;
    int m_retryAttempts = 5;
    int m_retryPauseMs = 250;
    quint64 m_session = 0; // bumped by close(): pending retries of an old session are dropped
    QByteArray m_etag;
    QByteArray m_lastModified;
    bool m_headCaptured = false;
    bool m_ranges = false;
    bool m_complete = false;
    bool m_failed = false;
    bool m_announceHead = false;
    bool m_announceCaptureFailed = false;
    bool m_finishedSent = false;
    bool m_scheduleQueued = false;
    bool m_fillerWaiting = false; // the in-order download waits for a retry
    qint64 m_fillerNext = 0; // where the next in-order download starts
    uint m_captureError = 0;
    uint m_captureStatus = 0;
    QString m_failMessage; // to announce
};

} // namespace common
