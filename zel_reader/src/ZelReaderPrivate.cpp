#include "ZelReaderPrivate.h"

#include "HeaderParser.h"

#include <zel_reader/ZelReader.h>

#include <common/Utilities.h>

#include <QDebug>
#include <QIODevice>

namespace zel_reader {

namespace {
constexpr int WindowOpenCode = 948990;
constexpr int ContentOpenCode = 808901;
} // namespace

ZelReaderPrivate::ZelReaderPrivate(ZelReader* q)
    : QObject(q) // moves to another thread with the reader
    , q(q)
    , attempts(ZelReader::DefaultAttempts)
    , pauseMs(ZelReader::DefaultPauseMs)
{
}

ZelReaderPrivate::~ZelReaderPrivate()
{
    release();
}

void ZelReaderPrivate::dropContent()
{
    if (content) {
        content->close();
        delete content;
        content = nullptr;
    }
    if (window) {
        window->close();
        // Disconnected now, so that a late readyRead of the source reaches nobody.
        window->disconnect();
        window->deleteLater();
        window = nullptr;
    }
}

void ZelReaderPrivate::release()
{
    ++run;
    dataQueued = false;
    delete retryContext;
    retryContext = nullptr;
    dropContent();
    source = nullptr;
}

void ZelReaderPrivate::parseHeader()
{
    // Never called from inside an attempt, so the old run can go at once.
    ++run;
    dataQueued = false;
    delete retryContext;
    retryContext = new QObject(this);
    // New bytes start the next attempt at once, with a fresh budget: the pause is only a
    // fallback, and the budget counts attempts in a row that saw nothing new.
    if (source)
        connect(source.data(), &QIODevice::readyRead, retryContext, [this] { onSourceData(); });
    common::Utilities::steadyRun(
        retryContext, attempts, pauseMs, [this] { return attempt(); },
        [this](const common::SteadyRun::Data&) {
            stopWatching();
            emit zelHeaderParsed();
        },
        [this](const common::SteadyRun::Data& data) {
            stopWatching();
            const common::Error& err = data.limitReached ? ZelReader::FileNotReachableErr
                                                         : ZelReader::ProblemOnReadingFileErr;
            busy = false;
            qCritical().noquote() << QStringLiteral("(ZR-7103) zel header not read: %1 %2")
                                         .arg(err.code()).arg(err.message());
            emit q->loadFailed(err);
        });
}

void ZelReaderPrivate::stopWatching()
{
    ++run;
    dataQueued = false;
    if (source && retryContext)
        disconnect(source.data(), nullptr, retryContext, nullptr);
}

void ZelReaderPrivate::onSourceData()
{
    // Many announcements come in one go: one restart from the event loop.
    if (dataQueued)
        return;
    dataQueued = true;
    const quint64 current = run;
    QMetaObject::invokeMethod(this, [this, current] {
        if (current == run && dataQueued && retryContext)
            parseHeader();
    }, Qt::QueuedConnection);
}

common::SteadyRun::Data ZelReaderPrivate::attempt()
{
    common::Error e;
    ContainerHeader parsed;
    HeaderParser::parse(source.data(), parsed, e);
    if (e.code() <= 0)
        openContent(e, parsed);
    if (e.code() <= 0) {
        header = parsed;
        return {common::SteadyRun::Succeeded, 0, false};
    }
    if (e == common::Utilities::TryLaterError)
        return {common::SteadyRun::Again, e.code(), false};
    qDebug().noquote() << QStringLiteral("zel header attempt failed: %1 %2").arg(e.code()).arg(e.message());
    return {common::SteadyRun::Failed, e.code(), false};
}

void ZelReaderPrivate::openContent(common::Error& e, const ContainerHeader& parsed)
{
    dropContent();
    if (parsed.contentLength == 0) {
        qDebug() << "extra data is empty";
        return;
    }
    const uint start = uint(parsed.contentStart);
    const uint end = uint(parsed.contentStart + parsed.contentLength);
    window = new common::MapDevice(source, start, end, this);
    if (!window->open(QIODevice::ReadOnly)) {
        e.set(WindowOpenCode, window->errorString());
        dropContent();
        return;
    }
    content = new common::CacheDevice(window, ContentCacheBytes, ContentBlockBytes, this);
    if (!content->open(QIODevice::ReadOnly)) {
        e.set(ContentOpenCode, content->errorString());
        dropContent();
        return;
    }
}

} // namespace zel_reader
