/*
 * Implements the C interface of the crash reporter on top of CrashRecorder, ReportQueue and
 * ReportUploader. sentry_init() adopts old crash records, installs the recorder and publishes the
 * new state under stateMutex; sentry_capture_event() then stores events from any thread. Sending
 * is separate: requestPump() posts pumpOnGuiThread() to the application object, which creates the
 * uploader when needed and lets it work through the queue. With no usable DSN events are still
 * stored but not sent. sentry_close() takes the state down again, and sentry_init() calls it
 * first.
 */
#include "shell/sentry/sentry.h"

#include "shell/sentry/CrashRecorder.h"
#include "shell/sentry/ReportQueue.h"
#include "shell/sentry/ReportUploader.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QMutex>
#include <QPointer>
#include <QUuid>

#include <cstring>
#include <memory>
#include <new>

struct sentry_options_s
{
    QByteArray dsn;
    QByteArray handlerPath;
    QByteArray databasePath;
    QByteArray release;
    int debug = 0;
};

namespace {

using lumelo::ReportQueue;
using lumelo::ReportUploader;

// The running client. Every field is guarded by stateMutex; uploader is only touched on the
// GUI thread.
QMutex stateMutex;
bool running = false;
QByteArray currentRelease;
std::shared_ptr<ReportQueue> queue;
// An invalid URL means that nothing is sent; pumpOnGuiThread() and sentry_capture_event() both
// test for it.
QUrl storeUrl;
QByteArray auth;
QPointer<ReportUploader> uploader;
bool preRoutineAdded = false;

const char* levelText(int level)
{
    switch (level) {
    case SENTRY_LEVEL_DEBUG:
        return "debug";
    case SENTRY_LEVEL_INFO:
        return "info";
    case SENTRY_LEVEL_WARNING:
        return "warning";
    case SENTRY_LEVEL_ERROR:
        return "error";
    // Fatal and any value outside the enum end up here.
    default:
        return "fatal";
    }
}

// GUI thread: creates the uploader once the application object exists and sends what is queued.
void pumpOnGuiThread()
{
    QMutexLocker lock(&stateMutex);
    // The call was queued, so the client may have been closed since it was requested.
    if (!running || !storeUrl.isValid() || !QCoreApplication::instance())
        return;
    if (!uploader) {
        // Made outside the lock: a message logged while it is built comes back here
        // through the message handler, which takes the same lock.
        const auto q = queue;
        const QUrl url = storeUrl;
        const QByteArray key = auth;
        lock.unlock();
        auto* made = new ReportUploader(q, url, key, QCoreApplication::instance());
        lock.relock();
        // While the lock was open the client may have been closed or another uploader set. The
        // spare one is deleted outside the lock, and the state is examined afresh.
        if (!running || uploader) {
            lock.unlock();
            delete made;
            return pumpOnGuiThread();
        }
        uploader = made;
    }
    ReportUploader* target = uploader;
    // pump() can log, and a message that comes back through the message handler would block on a
    // lock still held here.
    lock.unlock();
    target->pump();
}

// Any thread. The call is queued so that sending starts only once the event loop runs.
void requestPump()
{
    // Before the application object exists the request is simply dropped; onApplicationCreated()
    // makes it again later.
    if (QCoreApplication* app = QCoreApplication::instance())
        QMetaObject::invokeMethod(app, &pumpOnGuiThread, Qt::QueuedConnection);
}

// Runs while the application object is constructed (or at once when it exists).
void onApplicationCreated()
{
    requestPump();
}

} // namespace

sentry_options_t* sentry_options_new(void)
{
    // nothrow gives the C caller a null pointer instead of an exception; the setters and
    // sentry_init() accept null.
    return new (std::nothrow) sentry_options_s;
}

void sentry_options_free(sentry_options_t* options)
{
    delete options;
}

void sentry_options_set_dsn(sentry_options_t* options, const char* dsn)
{
    if (options)
        options->dsn = dsn ? QByteArray(dsn) : QByteArray();
}

void sentry_options_set_handler_path(sentry_options_t* options, const char* path)
{
    if (options)
        options->handlerPath = path ? QByteArray(path) : QByteArray();
}

void sentry_options_set_database_path(sentry_options_t* options, const char* path)
{
    if (options)
        options->databasePath = path ? QByteArray(path) : QByteArray();
}

void sentry_options_set_release(sentry_options_t* options, const char* release)
{
    if (options)
        options->release = release ? QByteArray(release) : QByteArray();
}

void sentry_options_set_debug(sentry_options_t* options, int debug)
{
    if (options)
        options->debug = debug;
}

int sentry_init(sentry_options_t* options)
{
    if (!options)
        return 1;
    // From here the options are owned and freed on every return, so the caller must not free them
    // after sentry_init().
    std::unique_ptr<sentry_options_s> owned(options);
    // The earlier client ends even if a later step fails and 1 is returned.
    sentry_close();
    if (owned->databasePath.isEmpty())
        return 1;

    // The crash handler executable of the SDK is not needed: crashes are recorded in-process.
    auto newQueue = std::make_shared<ReportQueue>(
        QDir(QString::fromUtf8(owned->databasePath)).filePath(QStringLiteral("reports")));
    if (!newQueue->prepare())
        return 1;
    // Old records are adopted before the recorder gets its new path, so only files of earlier runs
    // are picked up.
    const QList<int> crashes = newQueue->adoptCrashRecords();
    for (int number : crashes)
        qInfo().noquote() << QStringLiteral("a crash of an earlier run was found (signal %1)").arg(number);

    // Start time and process id keep records of different runs apart: second 1700000000 and
    // process 4242 give 1700000000-4242.crash. The suffix is the one adoptCrashRecords() looks
    // for.
    const QByteArray record = QFile::encodeName(QDir(newQueue->folder()).filePath(
        QStringLiteral("%1-%2.crash").arg(QDateTime::currentSecsSinceEpoch()).arg(QCoreApplication::applicationPid())));
    lumelo::CrashRecorder::install(record, owned->release);

    QUrl url;
    QByteArray header;
    const bool sending = !owned->dsn.isEmpty() && ReportUploader::parseDsn(owned->dsn, &url, &header);
    if (!owned->dsn.isEmpty() && !sending && owned->debug)
        qDebug() << "the crash-report DSN is not usable; reports stay queued";
    {
        QMutexLocker lock(&stateMutex);
        running = true;
        currentRelease = owned->release;
        queue = newQueue;
        storeUrl = sending ? url : QUrl();
        auth = header;
    }
    if (sending) {
        // A pre-routine stays registered, so it is added once. Later calls of sentry_init() ask
        // for a pump directly.
        if (!preRoutineAdded) {
            preRoutineAdded = true;
            qAddPreRoutine(&onApplicationCreated);
        } else {
            requestPump();
        }
    }
    return 0;
}

int sentry_close(void)
{
    lumelo::CrashRecorder::uninstall();
    QPointer<ReportUploader> stopping;
    {
        QMutexLocker lock(&stateMutex);
        running = false;
        storeUrl = QUrl();
        queue.reset();
        // The pointer is taken out under the lock but deleted after it, since a message logged
        // during destruction would need the same lock. Deleting null does nothing.
        stopping = uploader;
        uploader = nullptr;
    }
    delete stopping.data();
    return 0;
}

sentry_value_t sentry_value_new_message_event(sentry_level_t level, const char* logger, const char* text)
{
    auto* event = new (std::nothrow) QJsonObject;
    if (!event)
        return sentry_value_t{nullptr};
    event->insert(QStringLiteral("level"), QLatin1String(levelText(level)));
    if (logger)
        event->insert(QStringLiteral("logger"), QString::fromUtf8(logger));
    event->insert(QStringLiteral("message"),
                  QJsonObject{{QStringLiteral("formatted"), QString::fromUtf8(text ? text : "")}});
    return sentry_value_t{event};
}

int sentry_value_is_null(sentry_value_t value)
{
    return value._ptr == nullptr;
}

void sentry_value_decref(sentry_value_t value)
{
    // There is no reference count: this frees the event at once. It is for values that were not
    // passed to sentry_capture_event().
    delete static_cast<QJsonObject*>(value._ptr);
}

sentry_uuid_t sentry_capture_event(sentry_value_t value)
{
    sentry_uuid_t result{};
    // The event is consumed on every path, even when it is dropped, so the caller must not release
    // it afterwards.
    std::unique_ptr<QJsonObject> event(static_cast<QJsonObject*>(value._ptr));
    if (!event)
        return result;

    std::shared_ptr<ReportQueue> target;
    bool sending = false;
    {
        QMutexLocker lock(&stateMutex);
        if (!running)
            return result;
        // The shared pointer keeps the queue alive if sentry_close() resets it meanwhile, so the
        // file can be written without holding stateMutex.
        target = queue;
        sending = storeUrl.isValid();
        if (!currentRelease.isEmpty())
            event->insert(QStringLiteral("release"), QString::fromUtf8(currentRelease));
    }
    const QUuid uuid = QUuid::createUuid();
    const QString id = uuid.toString(QUuid::Id128);
    event->insert(QStringLiteral("event_id"), id);
    event->insert(QStringLiteral("platform"), QStringLiteral("native"));
    event->insert(QStringLiteral("timestamp"), QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs));
    // A full queue or a write error returns the all-zero id, as does a client that is not running.
    if (!target->add(id, *event))
        return result;
    // The caller gets the 16 raw bytes of the same id whose 32 hex digits name the file.
    const QByteArray bytes = uuid.toRfc4122();
    std::memcpy(result.bytes, bytes.constData(), sizeof(result.bytes));
    if (sending)
        requestPump();
    return result;
}
