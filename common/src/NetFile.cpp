#include <common/NetFile.h>

#include <common/OwnerFiles.h>

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTemporaryFile>
#include <QTimer>

#include <algorithm>
#include <iterator>
#include <vector>

namespace common {

namespace {

// Every request and every miss, for working out where the bytes of an open go; off unless
// the rules turn "lumelo.netfile.debug" on.
Q_LOGGING_CATEGORY(trace, "lumelo.netfile", QtInfoMsg)

// The in-order download waits for nothing closer than this: it will get there itself.
constexpr qint64 FillerReachBlocks = 2;
// The first request, in blocks: enough for the size, a file's header and the start of a
// linearised book, without an in-order download racing the reader's first requests.
constexpr qint64 FirstBlocks = 4;
// On-demand request for a miss away from the last one, in blocks: a parser jumping
// between scattered objects uses a block or two around each.
constexpr qint64 DemandSpanBlocks = 1;
// A miss where the last demand ended widens the next window this many times.
constexpr qint64 DemandGrowth = 4;
// Largest on-demand request, reached by misses that follow each other.
constexpr qint64 MaxDemandBytes = 4 * 1024 * 1024;
// At least this much is asked for as soon as the size is known: the end of a PDF's
// cross-reference section and a ZIP's directory. A longer section is missed just before
// it, and that demand ends where the tail starts.
constexpr qint64 TailBytes = 64 * 1024;
// Smaller files are fetched whole at once: that takes about as long as a few requests.
constexpr qint64 SmallFileBytes = 1024 * 1024;
// The in-order download of a larger file starts once the reader has missed nothing for
// this long, so that it does not share the line with the requests a reader waits for.
constexpr qint64 FillerQuietMs = 500;
constexpr int MaxRetryPauseMs = 8000;
// A part's record is written again after this many new bytes: a killed program loses at
// most that much of its download.
constexpr qint64 PartSaveBytes = 1024 * 1024;

bool retryableStatus(int status)
{
    return status >= 500 || status == 408 || status == 429;
}

// What a store's signed link answers once its time is up.
bool expiredStatus(int status)
{
    return status == 401 || status == 403 || status == 410;
}

// "bytes FIRST-LAST/TOTAL"; total is -1 for "*".
bool parseContentRange(const QByteArray& header, qint64& first, qint64& last, qint64& total)
{
    const QByteArray value = header.trimmed();
    if (!value.startsWith("bytes "))
        return false;
    const QByteArray range = value.mid(6).trimmed();
    const int slash = range.indexOf('/');
    const int dash = range.indexOf('-');
    if (slash < 0 || dash < 0 || dash > slash)
        return false;
    bool ok1 = false, ok2 = false, ok3 = true;
    first = range.left(dash).trimmed().toLongLong(&ok1);
    last = range.mid(dash + 1, slash - dash - 1).trimmed().toLongLong(&ok2);
    const QByteArray t = range.mid(slash + 1).trimmed();
    total = t == "*" ? -1 : t.toLongLong(&ok3);
    // Some servers echo a range asked past the end instead of ending it with the file;
    // the body ends there all the same.
    if (total >= 0 && last >= total)
        last = total - 1;
    return ok1 && ok2 && ok3 && first >= 0 && last >= first && (total < 0 || last < total);
}

} // namespace

NetFile::NetFile(const QUrl& url, QObject* parent)
    : NetFile(url, nullptr, parent)
{
}

NetFile::NetFile(const QUrl& url, QNetworkAccessManager* manager, QObject* parent)
    : QIODevice(parent)
    , m_url(url)
    , m_requestedUrl(url)
    , m_manager(manager)
{
    m_clock.start();
    m_wakeTimer = new QTimer(this);
    m_wakeTimer->setSingleShot(true);
    connect(m_wakeTimer, &QTimer::timeout, this, [this] { wake(); });
}

NetFile::~NetFile()
{
    ++m_session;
    dropAll();
}

void NetFile::setBlockSize(qint64 bytes)
{
    if (bytes > 0)
        m_blockSize = bytes;
}

void NetFile::setMaxDemandRequests(int count)
{
    m_maxDemand = qMax(0, count);
}

void NetFile::setRetryPolicy(int attempts, int firstPauseMs)
{
    m_retryAttempts = qMax(0, attempts);
    m_retryPauseMs = qMax(0, firstPauseMs);
}

void NetFile::setTransferTimeout(int ms)
{
    if (ms > 0)
        m_transferTimeoutMs = ms;
}

bool NetFile::setPartFile(const QString& path)
{
    if (isOpen())
        return false;
    auto part = std::make_unique<PartFile>(path);
    if (!QDir().mkpath(QFileInfo(path).path()) || !part->lock())
        return false;
    m_part = std::move(part);
    return true;
}

QString NetFile::partFile() const
{
    return m_part ? m_part->path() : QString();
}

bool NetFile::open(OpenMode mode)
{
    if (mode & (WriteOnly | Append | Truncate)) {
        setErrorString(QStringLiteral("a network file is read-only"));
        return false;
    }
    if (isOpen())
        close();
    ++m_session;
    m_url = m_requestedUrl;
    m_present.clear();
    m_wanted.clear();
    m_budgets.clear();
    m_size = 0;
    m_received = 0;
    m_lastRead = 0;
    m_etag.clear();
    m_lastModified.clear();
    m_contentType.clear();
    m_headCaptured = m_ranges = m_complete = m_failed = m_expired = false;
    m_announceHead = m_announceCaptureFailed = m_finishedSent = m_announceExpired = false;
    m_failure = NoFailure;
    m_failStatus = 0;
    m_failMessage.clear();
    m_fillerNext = 0;
    m_lastDemandEnd = -1;
    m_demandSpan = 0;
    m_lastMissAt = -FillerQuietMs;
    m_savedReceived = 0;
    m_resuming = false;
    m_resume = PartFile::State();
    if (m_part) {
        // The first request asks for what the part lacks, as a range of the version it holds.
        m_resuming = m_part->load(m_resume) && m_resume.hasValidator();
        if (m_resuming) {
            m_etag = m_resume.etag;
            m_lastModified = m_resume.lastModified;
        }
    }
    if (!m_manager) {
        m_ownManager = new QNetworkAccessManager(this);
        m_manager = m_ownManager;
    }
    if (!QIODevice::open(ReadOnly | Unbuffered))
        return false;
    startFirst();
    return true;
}

void NetFile::startFirst()
{
    // The first answer tells the size and whether ranges work, and is the in-order download.
    Transfer first;
    first.filler = true;
    first.end = FirstBlocks * m_blockSize;
    if (m_resuming) {
        // The first gap of what the part holds; a part with every byte asks for its last one,
        // which proves the server still serves that version.
        qint64 gap = 0;
        for (const auto& r : m_resume.ranges) {
            if (r.first > gap)
                break;
            gap = qMax(gap, r.second);
        }
        if (gap >= m_resume.size) {
            first.pos = m_resume.size - 1;
            first.end = m_resume.size;
        } else {
            const auto next = m_resume.ranges.upper_bound(gap);
            first.pos = gap;
            first.end = qMin(gap + FirstBlocks * m_blockSize, next == m_resume.ranges.end() ? m_resume.size : next->first);
        }
    }
    startTransfer(first);
}

void NetFile::close()
{
    if (!isOpen())
        return;
    ++m_session;
    dropAll();
    m_wakeTimer->stop();
    if (!m_complete)
        savePart(true);
    m_store.reset();
    m_present.clear();
    m_wanted.clear();
    m_budgets.clear();
    m_size = 0;
    m_received = 0;
    m_headCaptured = m_complete = false;
    QIODevice::close();
}

bool NetFile::seek(qint64 pos)
{
    if (pos < 0 || pos > m_size)
        return false;
    return QIODevice::seek(pos);
}

bool NetFile::atEnd() const
{
    return !isOpen() || (m_headCaptured && pos() >= m_size);
}

qint64 NetFile::bytesAvailable() const
{
    if (!m_headCaptured)
        return 0;
    return receivedEnd(pos()) - pos();
}

qint64 NetFile::readData(char* data, qint64 maxSize)
{
    if (!m_headCaptured)
        return m_failed ? -1 : 0;
    const qint64 at = pos();
    const qint64 want = qMin(maxSize, m_size - at);
    if (want <= 0)
        return 0;
    const qint64 n = qMin(want, receivedEnd(at) - at);
    if (n > 0) {
        if (!m_store->seek(at) || m_store->read(data, n) != n) {
            setErrorString(QStringLiteral("can not read the downloaded bytes: %1").arg(m_store->errorString()));
            return -1;
        }
    }
    m_lastRead = at + n;
    if (n < want) {
        if (m_failed)
            return n > 0 ? n : -1;
        if (m_expired)
            return n; // the bytes come once the link is renewed
        m_lastMissAt = m_clock.elapsed();
        if (m_ranges) {
            // Readers ask again and again while they wait: one entry is enough.
            const qint64 from = at + n, to = at + want;
            const bool known = std::any_of(m_wanted.begin(), m_wanted.end(),
                                           [&](const auto& w) { return w.first <= from && w.second >= to; });
            if (!known) {
                if (!coveredByTransfer(from))
                    qCDebug(trace).noquote() << QStringLiteral("miss %1-%2").arg(from).arg(to);
                m_wanted.push_back({from, to});
            }
            queueSchedule();
        }
    }
    return n;
}

void NetFile::queueSchedule()
{
    // Many small reads come in one go: ask once from the event loop.
    if (m_scheduleQueued)
        return;
    m_scheduleQueued = true;
    const quint64 session = m_session;
    QTimer::singleShot(0, this, [this, session] {
        m_scheduleQueued = false;
        if (session == m_session)
            schedule();
    });
}

qint64 NetFile::writeData(const char*, qint64)
{
    return -1;
}

void NetFile::startTransfer(Transfer t)
{
    QNetworkRequest request(m_url);
    if (t.ranged) {
        QByteArray range = "bytes=" + QByteArray::number(t.pos) + "-";
        if (t.end >= 0)
            range += QByteArray::number(t.end - 1);
        request.setRawHeader("Range", range);
        // A server that holds another version answers with all of it instead of a range
        // of bytes that do not fit the ones we have. Weak tags are not allowed there.
        if (!m_etag.isEmpty() && !m_etag.startsWith("W/"))
            request.setRawHeader("If-Range", m_etag);
        else if (!m_lastModified.isEmpty())
            request.setRawHeader("If-Range", m_lastModified);
    }
    // Compressed answers would break byte offsets.
    request.setRawHeader("Accept-Encoding", "identity");
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setTransferTimeout(m_transferTimeoutMs);

    t.start = t.pos;
    t.checked = false;
    t.gained = false;
    t.reply = m_manager->get(request);
    qCDebug(trace).noquote() << QStringLiteral("asks %1-%2 (%3)")
                                    .arg(t.pos)
                                    .arg(t.end)
                                    .arg(!m_headCaptured ? QStringLiteral("first") : t.filler ? QStringLiteral("in order")
                                                                                              : QStringLiteral("demand"));
    QNetworkReply* reply = t.reply;
    m_transfers.push_back(t);
    connect(reply, &QNetworkReply::readyRead, this, [this, reply] { onReadyRead(reply); });
    connect(reply, &QNetworkReply::finished, this, [this, reply] { onFinished(reply); });
}

NetFile::TransferList::iterator NetFile::find(QNetworkReply* reply)
{
    for (auto it = m_transfers.begin(); it != m_transfers.end(); ++it) {
        if (it->reply == reply)
            return it;
    }
    return m_transfers.end();
}

void NetFile::onReadyRead(QNetworkReply* reply)
{
    auto it = find(reply);
    if (it == m_transfers.end())
        return;
    if (!it->checked && !checkAnswer(it)) {
        announce(false);
        return;
    }
    bool stored = store(*it, reply->readAll());
    if (m_failed) {
        announce(true);
        return;
    }
    // The in-order download ran into bytes a reader already fetched: jump to the next gap.
    if (it->filler && it->ranged && receivedEnd(it->pos) - it->pos >= FillerReachBlocks * m_blockSize) {
        const qint64 from = it->pos;
        qCDebug(trace).noquote() << QStringLiteral("answered %1-%2, skips what is there").arg(it->start).arg(from);
        drop(it);
        startFiller(from);
    }
    checkComplete();
    announce(stored);
}

void NetFile::onFinished(QNetworkReply* reply)
{
    auto it = find(reply);
    if (it == m_transfers.end())
        return;
    const QNetworkReply::NetworkError error = reply->error();
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // Our own aborts are disconnected first: a cancel seen here is Qt's transfer timeout.
    const bool timedOut = error == QNetworkReply::OperationCanceledError;
    const uint networkError = timedOut ? uint(QNetworkReply::TimeoutError) : uint(error);
    const QString why = timedOut ? QStringLiteral("nothing arrived for %1 ms").arg(m_transferTimeoutMs) : reply->errorString();
    if (!it->checked) {
        if (!status.isValid() && error != QNetworkReply::NoError) {
            // No answer at all; asking again helps unless the address itself is wrong.
            const Transfer t = *it;
            drop(it);
            if (!m_url.isValid() || error == QNetworkReply::ProtocolUnknownError
                || error == QNetworkReply::ProtocolInvalidOperationError) {
                giveUp(why, networkError, 0);
            } else {
                retry(t, why, networkError, 0);
            }
            schedule();
            announce(false);
            return;
        }
        if (!checkAnswer(it)) {
            schedule();
            announce(false);
            return;
        }
    }
    // A reply that timed out was closed by Qt.
    const bool stored = reply->isOpen() && store(*it, reply->readAll());
    if (m_failed) {
        announce(true);
        return;
    }
    const bool done = error == QNetworkReply::NoError && (it->end < 0 || it->pos >= it->end);
    const Transfer t = *it;
    qCDebug(trace).noquote() << QStringLiteral("answered %1-%2").arg(t.start).arg(t.pos);
    drop(it);
    if (done) {
        if (t.filler)
            m_fillerNext = t.pos;
    } else {
        retry(t, error != QNetworkReply::NoError ? why : QStringLiteral("the answer ended early"), networkError,
              status.toUInt());
    }
    checkComplete();
    schedule();
    announce(stored);
}

bool NetFile::checkAnswer(TransferList::iterator it)
{
    Transfer& t = *it;
    QNetworkReply* reply = t.reply;
    int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Schemes without statuses (file:, data:) answer like a plain 200.
    if (status == 0 && reply->error() == QNetworkReply::NoError)
        status = 200;
    if (retryableStatus(status)) {
        const Transfer copy = t;
        drop(it);
        retry(copy, QStringLiteral("HTTP status %1").arg(status), uint(reply->error()), uint(status));
        return false;
    }
    if (!m_headCaptured)
        return captureHead(it, status);
    if (expiredStatus(status)) {
        expire(status);
        return false;
    }

    const QString changed = QStringLiteral("the file changed on the server while it was downloading (%1)").arg(m_url.toDisplayString());
    // A validator that went missing proves nothing the same: bytes of another version
    // would fit in unnoticed.
    const QByteArray etag = reply->rawHeader("ETag");
    const QByteArray modified = reply->rawHeader("Last-Modified");
    if ((!m_etag.isEmpty() && etag != m_etag) || (!m_lastModified.isEmpty() && modified != m_lastModified)) {
        fail(changed, FileChanged, status);
        return false;
    }
    if (status == 206) {
        qint64 first = 0, last = 0, total = 0;
        if (!parseContentRange(reply->rawHeader("Content-Range"), first, last, total)) {
            fail(QStringLiteral("the server sent no usable Content-Range for %1").arg(m_url.toDisplayString()));
            return false;
        }
        if (total >= 0 && total != m_size) {
            fail(QStringLiteral("the file changed on the server while it was downloading: its size went from %1 to %2 (%3)")
                     .arg(m_size).arg(total).arg(m_url.toDisplayString()), FileChanged, status);
            return false;
        }
        if (first != t.pos) {
            fail(QStringLiteral("the server answered bytes %1- for a request of bytes %2- (%3)")
                     .arg(first).arg(t.pos).arg(m_url.toDisplayString()));
            return false;
        }
        if (t.end < 0 || last + 1 < t.end)
            t.end = last + 1;
        t.checked = true;
        return true;
    }
    if (status == 200) {
        // The whole file for a range request is what If-Range gives when the file changed.
        if (t.ranged) {
            fail(changed, FileChanged, status);
            return false;
        }
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() != m_size) {
            fail(QStringLiteral("the file changed on the server while it was downloading: its size went from %1 to %2 (%3)")
                     .arg(m_size).arg(length.toLongLong()).arg(m_url.toDisplayString()), FileChanged, status);
            return false;
        }
        t.start = t.pos = 0;
        t.end = m_size;
        t.checked = true;
        return true;
    }
    fail(QStringLiteral("the server answered HTTP status %1 for %2").arg(status).arg(m_url.toDisplayString()),
         NetworkFailure, status);
    return false;
}

bool NetFile::captureHead(TransferList::iterator it, int status)
{
    Transfer& t = *it;
    QNetworkReply* reply = t.reply;
    qint64 size = -1;
    QString why;
    if (status == 206) {
        qint64 first = 0, last = 0, total = 0;
        const QByteArray range = reply->rawHeader("Content-Range");
        if (parseContentRange(range, first, last, total) && first == t.pos && total >= 0) {
            size = total;
            m_ranges = true;
            t.end = last + 1;
        } else {
            why = QStringLiteral("the answer to bytes %1- came with Content-Range \"%2\"").arg(t.pos).arg(QString::fromLatin1(range));
        }
    } else if (status == 200) {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid()) {
            size = length.toLongLong();
            m_ranges = reply->rawHeader("Accept-Ranges").toLower().contains("bytes");
            t.ranged = false;
            t.start = t.pos = 0;
            t.end = size;
        }
    } else if (status == 416 && reply->rawHeader("Content-Range").trimmed() == "bytes */0") {
        size = 0; // an empty file has no byte 0 to ask for
        t.end = 0;
    }
    if (size < 0) {
        if (why.isEmpty())
            why = status == 200 ? QStringLiteral("the server did not tell the file's size") : QStringLiteral("HTTP status %1").arg(status);
        failCapture(uint(reply->error()), uint(qMax(0, status)), why);
        return false;
    }
    const QByteArray etag = reply->rawHeader("ETag");
    const QByteArray modified = reply->rawHeader("Last-Modified");
    // The part goes on only with a range of the very version it holds.
    const bool resumed = m_resuming && status == 206 && size == m_resume.size && etag == m_resume.etag
        && modified == m_resume.lastModified;
    m_resuming = false;
    if (m_part && etag.isEmpty() && modified.isEmpty()) {
        qDebug() << "netfile: the file has no validator, it is not kept in a part [40NF40]";
        m_part->discard();
        m_part.reset();
    }
    m_etag = etag;
    m_lastModified = modified;
    m_size = size;
    if (!openStore(resumed, why)) {
        failCapture(0, uint(status), why);
        return false;
    }
    if (resumed) {
        for (const auto& r : m_resume.ranges)
            addReceived(r.first, r.second);
        m_savedReceived = m_received;
        qDebug().noquote() << QStringLiteral("netfile: goes on from a part of %1 of %2 bytes [40NF41]").arg(m_received).arg(size);
    }
    m_contentType = reply->header(QNetworkRequest::ContentTypeHeader).toString().section(QLatin1Char(';'), 0, 0).trimmed().toLower();
    // Later requests skip the redirects.
    if (reply->url().isValid())
        m_url = reply->url();
    // What the first request cost was not spent on the file's blocks.
    m_budgets.clear();
    m_size = size;
    m_headCaptured = true;
    m_announceHead = true;
    t.checked = true;
    // A PDF's cross-reference table and a ZIP's directory are at the end, and every reader
    // starts there: ask for the tail at once instead of after the first miss. A small
    // file arrives whole in about the time of that extra request.
    if (m_ranges && size >= SmallFileBytes) {
        // From a block boundary: readers in front read whole blocks, and one cut by the
        // tail's start would cost a request of its own for its first part.
        m_wanted.push_back({(size - TailBytes) / m_blockSize * m_blockSize, size});
        queueSchedule();
    }
    // A miss where the first answer ends is a reader going on from the start.
    m_lastDemandEnd = t.end;
    m_demandSpan = t.end - t.pos;
    return true;
}

bool NetFile::store(Transfer& t, QByteArray bytes)
{
    if (bytes.isEmpty() || m_failed)
        return false;
    if (t.end >= 0 && bytes.size() > t.end - t.pos)
        bytes.truncate(int(t.end - t.pos));
    // Bytes we hold already stay as they are (a download without ranges starts over at 0).
    const qint64 known = qMin<qint64>(bytes.size(), receivedEnd(t.pos) - t.pos);
    t.pos += known;
    if (known == bytes.size())
        return false;
    const char* data = bytes.constData() + known;
    const qint64 length = bytes.size() - known;
    if ((m_store->pos() != t.pos && !m_store->seek(t.pos)) || m_store->write(data, length) != length) {
        const QString why = m_store->errorString();
        if (!m_part || !leavePart(why) || !m_store->seek(t.pos) || m_store->write(data, length) != length) {
            fail(QStringLiteral("can not write the temporary file: %1").arg(m_store->errorString()), LocalFailure);
            return false;
        }
    }
    const qint64 before = m_received;
    addReceived(t.pos, t.pos + length);
    t.pos += length;
    t.gained = t.gained || m_received > before;
    savePart(false);
    return true;
}

void NetFile::giveUp(const QString& why, uint networkError, uint httpStatus)
{
    if (!m_headCaptured)
        failCapture(networkError, httpStatus, why);
    else
        fail(QStringLiteral("the download of %1 stopped: %2").arg(m_url.toDisplayString(), why), NetworkFailure,
             int(httpStatus));
}

NetFile::Budget* NetFile::budgetAt(qint64 pos)
{
    for (Budget& b : m_budgets) {
        if (pos >= b.start && pos < b.end)
            return &b;
    }
    return nullptr;
}

void NetFile::retry(const Transfer& t, const QString& why, uint networkError, uint httpStatus)
{
    if (m_failed)
        return;
    // The blocks this attempt was about to fetch; the first request has no end yet.
    qint64 end = t.pos + DemandSpanBlocks * m_blockSize;
    end = t.end >= 0 ? qMin(end, t.end) : end;
    end = qMax(end, t.pos + 1);
    Budget* budget = budgetAt(t.pos);
    if (!budget) {
        m_budgets.push_back(Budget{t.pos, end, 0, 0});
        budget = &m_budgets.back();
    }
    budget->end = qMax(budget->end, end);
    // Only bytes beyond what was there count: a download without ranges always passes
    // again through the bytes it already had.
    budget->failures = t.gained ? 1 : budget->failures + 1;
    if (budget->failures > m_retryAttempts) {
        giveUp(why, networkError, httpStatus);
        return;
    }
    const int pause = qMin(MaxRetryPauseMs, m_retryPauseMs << qMin(budget->failures - 1, 16));
    budget->readyAt = m_clock.elapsed() + pause;
    qDebug().noquote() << QStringLiteral("netfile: %1 at byte %2, trying again in %3 ms [40NF22]")
                              .arg(why).arg(t.pos).arg(pause);
    if (t.filler)
        m_fillerNext = t.pos;
    else
        m_wanted.push_back({t.pos, t.end});
    wakeAt(budget->readyAt);
}

bool NetFile::backingOff(qint64 pos)
{
    const Budget* budget = budgetAt(pos);
    if (!budget || budget->readyAt <= m_clock.elapsed())
        return false;
    wakeAt(budget->readyAt);
    return true;
}

void NetFile::wakeAt(qint64 clockMs)
{
    const qint64 in = qMax<qint64>(0, clockMs - m_clock.elapsed());
    if (!m_wakeTimer->isActive() || m_wakeTimer->remainingTime() > in)
        m_wakeTimer->start(int(qMin<qint64>(in, MaxRetryPauseMs)));
}

void NetFile::wake()
{
    if (!isOpen() || m_failed || m_complete || m_expired)
        return;
    if (!m_headCaptured) {
        if (m_transfers.empty() && !backingOff(0))
            startFirst();
        return;
    }
    schedule();
}

void NetFile::drop(TransferList::iterator it)
{
    QNetworkReply* reply = it->reply;
    m_transfers.erase(it);
    if (reply) {
        reply->disconnect(this);
        // Not at once: this may run inside one of the reply's own signals. A reply that
        // finished or failed ends by itself, and aborting it makes Qt complain.
        QMetaObject::invokeMethod(reply, [reply] {
            if (!reply->isFinished() && reply->error() == QNetworkReply::NoError)
                reply->abort();
        }, Qt::QueuedConnection);
        reply->deleteLater();
    }
}

void NetFile::dropAll()
{
    while (!m_transfers.empty())
        drop(m_transfers.begin());
}

void NetFile::expire(int status)
{
    if (m_expired || m_failed)
        return;
    qWarning().noquote() << QStringLiteral("netfile: the link expired (HTTP status %1) [40NF33]").arg(status);
    m_expired = true;
    m_failure = LinkExpired;
    m_failStatus = status;
    // What was on its way is asked for again at the fresh address.
    for (const Transfer& t : m_transfers) {
        if (t.filler)
            m_fillerNext = qMin(m_fillerNext, t.pos);
        else if (t.end > t.pos)
            m_wanted.push_back({t.pos, t.end});
    }
    dropAll();
    m_wakeTimer->stop();
    m_announceExpired = true;
}

bool NetFile::relink(const QUrl& url)
{
    // Without a validator nothing proves that the fresh address serves these bytes.
    if (!m_expired || m_failed || (m_etag.isEmpty() && m_lastModified.isEmpty()))
        return false;
    m_url = url;
    m_expired = false;
    m_failure = NoFailure;
    m_failStatus = 0;
    // The budgets were spent on the old address.
    m_budgets.clear();
    qDebug() << "netfile: goes on at a fresh link [40NF34]";
    schedule();
    return true;
}

void NetFile::fail(const QString& message, Failure why, int status)
{
    if (m_failed)
        return;
    m_failed = true;
    m_expired = false;
    m_failure = why;
    m_failStatus = status;
    setErrorString(message);
    qCritical().noquote() << QStringLiteral("netfile: %1 [40NF31]").arg(message);
    dropAll();
    m_wanted.clear();
    m_failMessage = message;
}

void NetFile::failCapture(uint networkError, uint httpStatus, const QString& why)
{
    if (m_failed)
        return;
    m_failed = true;
    m_failure = expiredStatus(int(httpStatus)) ? LinkExpired : NetworkFailure;
    m_failStatus = int(httpStatus);
    setErrorString(QStringLiteral("can not learn the size of %1: %2").arg(m_requestedUrl.toDisplayString(), why));
    qCritical().noquote() << QStringLiteral("netfile: %1 [40NF30]").arg(errorString());
    dropAll();
    m_announceCaptureFailed = true;
    m_captureError = networkError;
    m_captureStatus = httpStatus;
}

void NetFile::announce(bool newBytes)
{
    QPointer<NetFile> self(this);
    const quint64 session = m_session;
    const auto alive = [&] { return self && session == m_session; };
    if (m_announceCaptureFailed) {
        m_announceCaptureFailed = false;
        emit _captureFailed(m_requestedUrl, m_captureError, m_captureStatus);
        return;
    }
    if (m_announceHead) {
        m_announceHead = false;
        emit headCaptured();
        if (!alive())
            return;
        newBytes = true; // the size changed: devices in front refresh it on readyRead
    }
    if (m_announceExpired) {
        m_announceExpired = false;
        emit linkExpired();
        if (!alive())
            return;
    }
    if (!m_failMessage.isEmpty()) {
        const QString message = m_failMessage;
        m_failMessage.clear();
        emit failed(message);
        if (!alive())
            return;
        newBytes = true; // waiting readers try again and learn of the failure
    }
    if (newBytes) {
        emit readyRead();
        if (!alive())
            return;
    }
    if (m_complete && !m_finishedSent) {
        m_finishedSent = true;
        emit finished();
    }
}

void NetFile::schedule()
{
    if (!m_headCaptured || m_failed || m_complete || m_expired || !isOpen())
        return;
    bool fillerRunning = false;
    int demands = 0;
    for (const Transfer& t : m_transfers) {
        fillerRunning = fillerRunning || t.filler;
        demands += t.filler ? 0 : 1;
    }
    if (!m_ranges) {
        m_wanted.clear();
        if (!fillerRunning)
            startFiller(m_fillerNext);
        return;
    }
    // Forget what arrived or is on its way, and the budgets of blocks that arrived.
    for (auto w = m_wanted.begin(); w != m_wanted.end();) {
        const qint64 from = receivedEnd(w->first);
        if (from >= w->second || coveredByTransfer(from))
            w = m_wanted.erase(w);
        else
            ++w;
    }
    m_budgets.remove_if([this](const Budget& b) { return receivedEnd(b.start) >= b.end; });
    // Nearest to where the reader is now; those backing off wait in the list.
    std::vector<std::list<std::pair<qint64, qint64>>::iterator> order;
    for (auto w = m_wanted.begin(); w != m_wanted.end(); ++w)
        order.push_back(w);
    std::stable_sort(order.begin(), order.end(), [this](const auto& a, const auto& b) {
        return qAbs(a->first - m_lastRead) < qAbs(b->first - m_lastRead);
    });
    for (const auto& w : order) {
        if (demands >= m_maxDemand)
            break;
        const auto want = *w;
        qint64 gapStart = 0, gapEnd = 0;
        if (!nextGap(want.first, gapStart, gapEnd) || gapStart >= want.second || coveredByTransfer(gapStart)) {
            m_wanted.erase(w);
            continue;
        }
        if (backingOff(gapStart))
            continue;
        m_wanted.erase(w);
        const qint64 start = gapStart;
        // A miss where the last demand ended is a reader going through a long run of
        // bytes (a large cross-reference table, say): each one widens the window. A miss
        // anywhere else is a parser jumping to another object and starts small again.
        const qint64 base = DemandSpanBlocks * m_blockSize;
        const bool follows = m_lastDemandEnd >= 0 && start >= m_lastDemandEnd && start - m_lastDemandEnd <= m_blockSize;
        m_demandSpan = follows ? qMin(MaxDemandBytes, qMax(base, m_demandSpan) * DemandGrowth) : base;
        qint64 end = qMax(want.second, start + m_demandSpan);
        end = ((end + m_blockSize - 1) / m_blockSize) * m_blockSize;
        end = qMin(qMin(end, gapEnd), m_size);
        // Stop where another transfer is already heading.
        for (const Transfer& t : m_transfers) {
            if (t.pos > start && t.pos < end)
                end = t.pos;
        }
        Transfer t;
        t.pos = start;
        t.end = end;
        m_lastDemandEnd = end;
        startTransfer(t);
        ++demands;
    }
    if (fillerRunning)
        return;
    // A small file is wanted whole soon; a large one in order once the reader is idle.
    const qint64 quietAt = m_lastMissAt + FillerQuietMs;
    if (m_size < SmallFileBytes || (demands == 0 && m_wanted.empty() && m_clock.elapsed() >= quietAt))
        startFiller(m_fillerNext);
    else if (demands == 0 && m_wanted.empty())
        wakeAt(quietAt);
}

void NetFile::startFiller(qint64 from)
{
    if (m_failed || m_complete || m_expired)
        return;
    Transfer t;
    t.filler = true;
    if (!m_ranges) {
        // Without ranges the only way back is from the start; the wait is that of the
        // place where the last answer stopped.
        if (backingOff(from))
            return;
        t.ranged = false;
        t.pos = 0;
        t.end = m_size;
        startTransfer(t);
        return;
    }
    qint64 gapStart = 0, gapEnd = 0;
    if (!nextGap(from, gapStart, gapEnd) && !nextGap(0, gapStart, gapEnd))
        return;
    if (backingOff(gapStart)) {
        m_fillerNext = gapStart;
        return;
    }
    t.pos = gapStart;
    t.end = gapEnd;
    startTransfer(t);
}

void NetFile::checkComplete()
{
    if (!m_headCaptured || m_complete || m_failed || m_received < m_size)
        return;
    m_complete = true;
    m_wanted.clear();
    dropAll();
    m_store->flush();
    // Every byte on the disk before anyone makes the part a copy.
    savePart(true);
}

bool NetFile::openStore(bool resumed, QString& why)
{
    if (m_part) {
        auto file = std::make_unique<QFile>(m_part->path());
        // Unbuffered: a full disk shows at the write that meets it, not at a later flush.
        const QIODevice::OpenMode mode = QIODevice::ReadWrite | QIODevice::Unbuffered;
        if (file->open(resumed ? mode : mode | QIODevice::Truncate)) {
            file->setPermissions(OwnerFiles::FileMode);
            if (!resumed)
                QFile::remove(m_part->rangesPath());
            m_store = std::move(file);
            return true;
        }
        qWarning().noquote() << QStringLiteral("netfile: the part file can not be opened, the file is not kept: %1 [40NF42]")
                                    .arg(file->errorString());
        m_part.reset();
    }
    auto temporary = std::make_unique<QTemporaryFile>(QDir(QDir::tempPath()).filePath(QStringLiteral("lumelo-netfile-XXXXXX")));
    if (!temporary->open()) {
        why = QStringLiteral("can not create the temporary file: %1").arg(temporary->errorString());
        return false;
    }
    m_store = std::move(temporary);
    return true;
}

bool NetFile::leavePart(const QString& why)
{
    qWarning().noquote() << QStringLiteral("netfile: the part file can not be written (%1), the download goes on without keeping it [40NF43]").arg(why);
    auto temporary = std::make_unique<QTemporaryFile>(QDir(QDir::tempPath()).filePath(QStringLiteral("lumelo-netfile-XXXXXX")));
    bool ok = temporary->open();
    // What arrived stays readable.
    QByteArray buffer;
    for (auto r = m_present.begin(); ok && r != m_present.end(); ++r) {
        for (qint64 at = r->first; ok && at < r->second;) {
            const qint64 n = qMin<qint64>(r->second - at, 1024 * 1024);
            buffer.resize(int(n));
            ok = m_store->seek(at) && m_store->read(buffer.data(), n) == n && temporary->seek(at)
                && temporary->write(buffer.constData(), n) == n;
            at += n;
        }
    }
    m_store.reset();
    m_part->discard();
    m_part.reset();
    if (!ok)
        return false;
    m_store = std::move(temporary);
    return true;
}

void NetFile::savePart(bool force)
{
    if (!m_part || !m_store || !m_headCaptured || (!force && m_received - m_savedReceived < PartSaveBytes))
        return;
    if (force && m_received == m_savedReceived && QFile::exists(m_part->rangesPath()) && !m_complete)
        return;
    PartFile::State state;
    state.size = m_size;
    state.etag = m_etag;
    state.lastModified = m_lastModified;
    state.contentType = m_contentType;
    state.ranges = m_present;
    if (!m_part->save(state, *m_store))
        qWarning() << "netfile: the part's record could not be written [40NF44]";
    m_savedReceived = m_received;
}

void NetFile::addReceived(qint64 start, qint64 end)
{
    if (end <= start)
        return;
    qint64 removed = 0;
    auto it = m_present.upper_bound(start);
    if (it != m_present.begin()) {
        const auto prev = std::prev(it);
        if (prev->second >= start)
            it = prev;
    }
    while (it != m_present.end() && it->first <= end) {
        start = qMin(start, it->first);
        end = qMax(end, it->second);
        removed += it->second - it->first;
        it = m_present.erase(it);
    }
    m_present.emplace(start, end);
    m_received += (end - start) - removed;
}

qint64 NetFile::receivedEnd(qint64 pos) const
{
    auto it = m_present.upper_bound(pos);
    if (it == m_present.begin())
        return pos;
    --it;
    return it->second > pos ? it->second : pos;
}

bool NetFile::nextGap(qint64 from, qint64& gapStart, qint64& gapEnd) const
{
    const qint64 p = receivedEnd(qMax<qint64>(0, from));
    if (p >= m_size)
        return false;
    gapStart = p;
    const auto it = m_present.upper_bound(p);
    gapEnd = it == m_present.end() ? m_size : it->first;
    return true;
}

bool NetFile::coveredByTransfer(qint64 pos) const
{
    for (const Transfer& t : m_transfers) {
        if (!t.checked && t.end < 0)
            continue;
        const qint64 reach = t.filler ? qMin(t.end, t.pos + FillerReachBlocks * m_blockSize) : t.end;
        if (pos >= t.pos && pos < reach)
            return true;
    }
    return false;
}

} // namespace common
