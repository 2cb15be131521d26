/*
 * Checks the device and mime of a load, then leaves the header parse to the private object and
 * answers the getters from what it stores. A refusal made here reaches the caller through its
 * error argument alone; failures of the parse itself arrive later as loadFailed. Each load first
 * ends the previous run and clears the old header.
 */
#include <zel_reader/ZelReader.h>

#include "ZelReaderPrivate.h"

#include <QIODevice>

namespace zel_reader {

const common::Error ZelReader::NotZelErr(977, QStringLiteral("file is not zel"));
const common::Error ZelReader::BadDeviceErr(978, QStringLiteral("bad device"));
const common::Error ZelReader::FileNotReachableErr(979, QStringLiteral("reached to the retry limit to access file"));
const common::Error ZelReader::ProblemOnReadingFileErr(980, QStringLiteral("a general problem occurred while reading file"));

ZelReader::ZelReader(QObject* parent)
    : QObject(parent)
    , d(new ZelReaderPrivate(this))
{
}

ZelReader::~ZelReader()
{
    // The context has no parent, so nothing else would delete it.
    delete m_resultContext;
    delete d;
}

void ZelReader::retireResultContext()
{
    if (!m_resultContext)
        return;
    // Cut off now: a deferred delete can wait out a nested event loop, and the old load's
    // notification must not reach the new one.
    QObject::disconnect(d, nullptr, m_resultContext, nullptr);
    m_resultContext->deleteLater();
    m_resultContext = nullptr;
}

void ZelReader::load(common::Error& error, QIODevice* device, QString mime)
{
    error.clear();
    retireResultContext();
    unload();
    d->header = ContainerHeader();
    d->busy = true;

    if (!device || !device->isOpen() || !device->isReadable()) {
        error.set(BadDeviceErr.code(), BadDeviceErr.message());
        emit error.changed();
        d->busy = false;
        return;
    }
    device->reset();
    d->source = device;

    if (mime.isEmpty() || mime.toLower() != QLatin1String("zel")) {
        error.set(NotZelErr.code(), NotZelErr.message());
        emit error.changed();
        d->busy = false;
        return;
    }

    m_resultContext = new QObject;
    // Retiring the context first makes this handler answer one parse only.
    connect(d, &ZelReaderPrivate::zelHeaderParsed, m_resultContext, [this, mime] {
        retireResultContext();
        const QString viewType = d->header.properties.value(QStringLiteral("view-type"));
        // The caller's spelling is kept: a load with "ZEL" and no view-type in the file reports
        // "ZEL".
        if (viewType.isEmpty())
            d->header.properties.insert(QStringLiteral("view-type"), mime);
        d->busy = false;
        emit loaded();
    });
    d->parseHeader();
}

bool ZelReader::unload()
{
    retireResultContext();
    d->busy = false;
    // The header stays, so the title and abn remain readable until the next load, while the
    // content device is gone.
    d->release();
    return true;
}

qint64 ZelReader::abn() const
{
    return d->header.abn;
}

QString ZelReader::title() const
{
    return d->header.title;
}

int ZelReader::version() const
{
    // The ninth character alone is the version: a magic ending in 3 gives 3, a non-digit or a
    // shorter magic gives -1.
    bool ok = false;
    const int number = d->header.magic.mid(8).toInt(&ok, 10);
    return ok ? number : -1;
}

QString ZelReader::mime() const
{
    return d->header.properties.value(QStringLiteral("view-type"));
}

QIODevice* ZelReader::extraContent() const
{
    return d->content;
}

void ZelReader::setRetryPolicy(int attempts, int pauseMs)
{
    // Read when a parse run starts; 0 attempts and a pause of -5 become 1 and 0.
    d->attempts = qMax(1, attempts);
    d->pauseMs = qMax(0, pauseMs);
}

} // namespace zel_reader
