#pragma once

#include <common/CommonExport.h>
#include <common/PartFile.h>

#include <QByteArray>
#include <QElapsedTimer>
#include <QIODevice>
#include <QPointer>
#include <QUrl>

#include <list>
#include <map>
#include <memory>

class QFile;
class QNetworkAccessManager;
class QNetworkReply;
class QTimer;

namespace common {

// Random-access, read-only device over a remote file that is downloaded while it is read.
//
// open(ReadOnly) returns at once and starts the transfer. The first answer gives the
// size (headCaptured(), then readyRead); from then on size() is the file's size and
// any position can be read. A read of bytes that have not arrived returns what is
// there (0 if nothing) and asks the server for the missing blocks first, nearest to
// the reader first. A miss away from the last one asks for a block; misses that follow
// each other widen the window (up to 4 MiB). The first request asks for the first block
// only, and the tail of the file, where readers of PDF and ZIP start, is asked for as soon
// as the size is known. The rest of a file of 1 MiB and more is filled in order in the
// background once the reader has missed nothing for half a second, so that it does not
// compete with the bytes a reader waits for; a smaller file is fetched whole at once.
// Received bytes go to a private temporary file, not into memory.
//
// A server that ignores Range is read in one sequential download. Dropped, stalled
// (no byte for the transfer timeout) and refused requests and answers 408, 429 and 5xx
// are tried again with back-off, the first request included. Each range of blocks has
// one budget of attempts, shared by every request for it; an attempt that brings no byte
// beyond those already received uses it up, and when it is gone the transfer fails.
// Range requests carry If-Range with the first answer's validator; a file that changes
// between answers (size, ETag or Last-Modified different or gone, or the whole file sent
// for a range) fails the transfer. Failure before the size is known emits
// _captureFailed(); after it, failed(), and reads of bytes that can no longer arrive
// return -1 with errorString() set. failure() and httpStatus() tell why.
//
// A link that expires (401, 403 or 410 on a range after the size is known) stops the
// transfer without failing it: linkExpired() is emitted and reads of missing bytes return
// 0 until relink() gives a fresh address. The bytes held stay; the fresh address must serve
// the same file (size and validators, checked on its first answer), else the transfer
// fails with FileChanged, so two files are never spliced.
//
// With a part file (setPartFile()), the bytes go there instead of a temporary file, with a
// record of what arrived, so that the next open of that part goes on from there: its first
// request asks for the first missing bytes with If-Range, and an answer that is not a range
// of the same version (size and validators) starts the part over. A file served without a
// validator is not kept in a part, since nothing could tell its next version from it. When
// the part can not be written (a full disk), its bytes move to a temporary file, the part
// is removed with one warning, and the transfer goes on. Once complete, the part's bytes
// are on the disk (synced) and its record is whole; making it a copy is the owner's step.
//
// Everything runs on the thread that owns the device; the network manager must live
// on that thread too.
class COMMON_EXPORT NetFile : public QIODevice
{
    Q_OBJECT

public:
    enum Failure { NoFailure, NetworkFailure, LinkExpired, FileChanged, LocalFailure };
    Q_ENUM(Failure)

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
    // Why the transfer failed (or LinkExpired while it waits for relink()), and the HTTP
    // status of the answer that ended it (0 when none did).
    Failure failure() const { return m_failure; }
    int httpStatus() const { return m_failStatus; }
    bool isExpired() const { return m_expired; }
    // After linkExpired(): goes on at url from the bytes held. False (nothing changes) when
    // the link has not expired or the first answer gave no validator to prove that url
    // serves the same file.
    bool relink(const QUrl& url);
    bool rangesSupported() const { return m_ranges; }
    qint64 receivedBytes() const { return m_received; }
    // The media type the first answer named ("application/pdf"), lower case, without
    // parameters; empty when none.
    QString contentType() const { return m_contentType; }
    // The first answer's validators (empty when it sent none): with the size they tell this
    // version of the file from another at the same address.
    QByteArray etag() const { return m_etag; }
    QByteArray lastModified() const { return m_lastModified; }

    // Tuning, before open(): the unit of on-demand requests and how many run at once.
    void setBlockSize(qint64 bytes);
    void setMaxDemandRequests(int count);
    // Attempts per range of blocks without progress before it gives up, and the first pause.
    void setRetryPolicy(int attempts, int firstPauseMs);
    // A request that gets no byte for this long is given up and tried again (30 s by default).
    void setTransferTimeout(int ms);
    // Before open(): keeps the bytes in the part file at path (see above). False, and nothing
    // changes, when another program writes that part now: this one then reads from the
    // network into a temporary file.
    bool setPartFile(const QString& path);
    // The part file in use; empty without one, or once it was given up.
    QString partFile() const;

signals:
    void headCaptured();
    // The size could not be learnt: network error number and HTTP status (0 when none).
    void _captureFailed(QUrl url, uint networkError, uint httpStatus);
    void finished();
    // After headCaptured(): the transfer can no longer complete.
    void failed(const QString& message);
    // After headCaptured(): the link expired; the transfer waits for relink().
    void linkExpired();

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
        bool filler = false; // the in-order background download
        bool checked = false; // the answer's headers were accepted
        bool ranged = true; // a Range header was sent
        bool gained = false; // this attempt brought bytes that were not there before
    };
    using TransferList = std::list<Transfer>;
    // Attempts without progress on the blocks [start, end), shared by every request there.
    struct Budget
    {
        qint64 start = 0;
        qint64 end = 0;
        int failures = 0;
        qint64 readyAt = 0; // m_clock time before which no request starts there
    };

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
    // Charges the failed attempt to its budget and asks again after the pause, or gives
    // up when the budget is used up.
    void retry(const Transfer& t, const QString& why, uint networkError, uint httpStatus);
    // Before the size is known: _captureFailed with the numbers; after it: failed().
    void giveUp(const QString& why, uint networkError, uint httpStatus);
    Budget* budgetAt(qint64 pos);
    // True when a request at pos must wait for its back-off; the wake-up is armed then.
    bool backingOff(qint64 pos);
    void wakeAt(qint64 clockMs);
    void wake();
    void startFirst();
    void drop(TransferList::iterator it);
    void dropAll();
    void fail(const QString& message, Failure why = NetworkFailure, int status = 0);
    void expire(int status);
    void failCapture(uint networkError, uint httpStatus, const QString& why);
    // Emits what the last step produced; signals go out last because their receivers
    // may read, close or delete this device.
    void announce(bool newBytes);
    void schedule();
    void queueSchedule();
    void startFiller(qint64 from);
    void checkComplete();
    // Opens where the bytes go once the size is known; false with why set.
    bool openStore(bool resumed, QString& why);
    // The part can not be written: its bytes go on in a temporary file. False when that failed too.
    bool leavePart(const QString& why);
    void savePart(bool force);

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
    std::unique_ptr<QFile> m_store;
    std::unique_ptr<PartFile> m_part; // locked while set
    PartFile::State m_resume; // what the part held at open()
    bool m_resuming = false;  // until the first answer: m_resume may be taken up
    qint64 m_savedReceived = 0; // m_received when the part's record was last written
    TransferList m_transfers;
    std::map<qint64, qint64> m_present;
    std::list<std::pair<qint64, qint64>> m_wanted; // ranges readers asked for and did not get
    std::list<Budget> m_budgets;
    QElapsedTimer m_clock;
    QTimer* m_wakeTimer = nullptr; // starts requests whose back-off is over
    qint64 m_size = 0;
    qint64 m_received = 0;
    qint64 m_lastRead = 0;
    qint64 m_blockSize = 64 * 1024;
    int m_maxDemand = 3;
    int m_retryAttempts = 5;
    int m_retryPauseMs = 250;
    int m_transferTimeoutMs = 30000;
    quint64 m_session = 0; // bumped by close(): pending retries of an old session are dropped
    QByteArray m_etag;
    QByteArray m_lastModified;
    QString m_contentType;
    bool m_headCaptured = false;
    bool m_ranges = false;
    bool m_complete = false;
    bool m_failed = false;
    bool m_expired = false;
    bool m_announceExpired = false;
    Failure m_failure = NoFailure;
    int m_failStatus = 0;
    bool m_announceHead = false;
    bool m_announceCaptureFailed = false;
    bool m_finishedSent = false;
    bool m_scheduleQueued = false;
    qint64 m_lastDemandEnd = -1; // end of the last on-demand request
    qint64 m_demandSpan = 0;     // its window; widens while misses follow each other
    qint64 m_lastMissAt = 0;     // m_clock time of the last read that missed bytes
    qint64 m_fillerNext = 0; // where the next in-order download starts
    uint m_captureError = 0;
    uint m_captureStatus = 0;
    QString m_failMessage; // to announce
};

} // namespace common
