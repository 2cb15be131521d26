/*
 * Loads one picture on a pool thread and keeps either the decoded image or an error text for the
 * engine. The function from task() runs load(), which takes the bytes from fetch(), decodes them
 * within the budget and emits finished(). Two flags end a download early: the response's own and
 * the one shared with the provider. A guard shared with the task decides whether the response may
 * still be touched.
 */
#include "ui/CoverImageResponse.h"

#include "store/ServerSettings.h"
#include "ui/CachedNetFactory.h"
#include "ui/CoverImageProvider.h"
#include "ui/ImageBudget.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QQuickTextureFactory>
#include <QTimer>
#include <QtDebug>

#include <memory>

namespace {

// One manager per pool thread, sharing the engine's disk cache when there is one.
QNetworkAccessManager* threadManager()
{
    // A manager may only be used on the thread that made it, so each thread makes its own at its
    // first download.
    thread_local std::unique_ptr<QNetworkAccessManager> manager;
    if (!manager)
        manager.reset(CachedNetFactory::newManager(nullptr));
    return manager.get();
}

} // namespace

CoverImageResponse::CoverImageResponse(const QUrl& url, const QSize& requestedSize,
                                       std::shared_ptr<std::atomic<bool>> closing)
    : m_url(url)
    , m_requestedSize(requestedSize)
    , m_closing(std::move(closing))
{
}

CoverImageResponse::~CoverImageResponse()
{
    // Set before locking: load() runs with the mutex held, so the lock would otherwise wait for
    // the whole download.
    m_cancelled = true;
    std::lock_guard<std::mutex> lock(m_guard->mutex);
    m_guard->alive = false;
}

std::function<void()> CoverImageResponse::task()
{
    // The copied guard outlives the response, so a task that starts after the delete can still
    // lock it and see alive false.
    return [this, guard = m_guard] {
        std::lock_guard<std::mutex> lock(guard->mutex);
        if (guard->alive)
            load();
    };
}

void CoverImageResponse::load()
{
    QString why;
    const QByteArray bytes = fetch(&why);
    if (!bytes.isEmpty()) {
        m_image = ImageBudget::decode(bytes, m_requestedSize, &why);
        if (m_image.isNull())
            qWarning().noquote() << QStringLiteral("picture refused [5531CI]: %1: %2").arg(why, m_url.toString());
    } else if (!m_cancelled) {
        // A missing picture is no news: the placeholder shows.
        qDebug().noquote() << QStringLiteral("picture not loaded [5532CI]: %1: %2").arg(why, m_url.toString());
    }
    // An empty file or an empty answer gives no bytes and no reason, hence the fallback text.
    if (m_image.isNull())
        m_error = why.isEmpty() ? QStringLiteral("no picture") : why;
    // Stored last, so that a reader who sees true also sees the image and error written above.
    m_finished.store(true, std::memory_order_release);
    emit finished();
}

QByteArray CoverImageResponse::fetch(QString* why)
{
    const QString scheme = m_url.scheme().toLower();
    if (m_url.isLocalFile())
        return readLocal(why);
    if (scheme != QLatin1String("https") && scheme != QLatin1String("http")) {
        *why = QStringLiteral("not a picture address");
        return QByteArray();
    }
    bool unreachable = false;
    const QByteArray bytes = download(QNetworkRequest::PreferNetwork, why, &unreachable);
    // A refusal such as a 404 ends here; only silence leads to the cached copy.
    if (!unreachable)
        return bytes;
    // Without the network (an offline start), the copy the disk cache has still shows the cover.
    QString cached;
    // This attempt's error goes to a separate string, so that a cache miss reports the original
    // network failure.
    const QByteArray kept = download(QNetworkRequest::AlwaysCache, &cached, &unreachable);
    if (!kept.isEmpty())
        why->clear();
    return kept;
}

QByteArray CoverImageResponse::download(QNetworkRequest::CacheLoadControl control, QString* why, bool* unreachable)
{
    *unreachable = false;
    QNetworkRequest request(m_url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, control);
    request.setTransferTimeout(ServerSettings::transferTimeoutMs());
    QNetworkReply* reply = threadManager()->get(request);
    QByteArray bytes;
    bool tooLarge = false;
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::downloadProgress, &loop, [&](qint64 received, qint64 total) {
        // The total is -1 when the server announces no length, so the received count is checked
        // too.
        if (received > ImageBudget::MaxFileBytes || total > ImageBudget::MaxFileBytes) {
            tooLarge = true;
            reply->abort();
        }
    });
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // Cancels and the overall deadline are looked at a few times a second.
    QElapsedTimer clock;
    clock.start();
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, &loop, [&] {
        // Other threads only set flags; the abort happens here, on the reply's own thread.
        if (m_cancelled || *m_closing || clock.elapsed() > CoverImageProvider::DeadlineMs)
            reply->abort();
    });
    watch.start(100);
    // A reply already finished would never quit the loop.
    if (!reply->isFinished())
        loop.exec();
    watch.stop();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Every abort gives the same reply error, so the flags are tested first. A deadline sets
    // neither: before any answer, status is 0 and the cache is tried.
    if (tooLarge) {
        *why = QStringLiteral("the picture file has more than %1 bytes").arg(ImageBudget::MaxFileBytes);
    } else if (m_cancelled || *m_closing) {
        *why = QStringLiteral("cancelled");
    } else if (reply->error() != QNetworkReply::NoError) {
        *why = reply->errorString();
        // No answer at all, as opposed to an answer that refuses the picture.
        *unreachable = status == 0;
    } else if (status < 200 || status > 299) {
        *why = QStringLiteral("the server answered %1").arg(status);
    } else {
        bytes = reply->readAll();
    }
    delete reply;
    return bytes;
}

QByteArray CoverImageResponse::readLocal(QString* why) const
{
    QFile file(m_url.toLocalFile());
    if (!file.open(QIODevice::ReadOnly)) {
        *why = file.errorString();
        return QByteArray();
    }
    if (file.size() > ImageBudget::MaxFileBytes) {
        *why = QStringLiteral("the picture file has more than %1 bytes").arg(ImageBudget::MaxFileBytes);
        return QByteArray();
    }
    // The file may grow after the size check, so the read is bounded as well.
    return file.read(ImageBudget::MaxFileBytes + 1);
}

QQuickTextureFactory* CoverImageResponse::textureFactory() const
{
    return m_image.isNull() ? nullptr : QQuickTextureFactory::textureFactoryForImage(m_image);
}

QString CoverImageResponse::errorString() const
{
    return m_error;
}

void CoverImageResponse::cancel()
{
    // Seen by the timer in download() within about 100 ms; finished() still follows.
    m_cancelled = true;
}
