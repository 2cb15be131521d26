/*
 * Shows a byte range of another device as a device of its own, keeping no bytes: each read is
 * shifted by m_start and passed to the source.
 */
#include <common/MapDevice.h>

namespace common {

// An end before the start gives an empty window: 100 and 40 become [100, 100).
MapDevice::MapDevice(QIODevice* source, uint start, uint end, QObject* parent)
    : QIODevice(parent)
    , m_source(source)
    , m_start(start)
    , m_end(qMax<qint64>(start, end))
{
    if (source)
        connect(source, &QIODevice::readyRead, this, &QIODevice::readyRead);
}

bool MapDevice::open(OpenMode mode)
{
    if (mode & (WriteOnly | Append | Truncate)) {
        setErrorString(QStringLiteral("the window device is read-only"));
        return false;
    }
    if (!m_source || !m_source->isOpen() || !m_source->isReadable()) {
        setErrorString(QStringLiteral("the source device is not open for reading"));
        return false;
    }
    // Unbuffered: QIODevice's read-ahead would hide bytes that arrive later.
    return QIODevice::open(mode | Unbuffered);
}

qint64 MapDevice::size() const
{
    return m_end - m_start;
}

bool MapDevice::seek(qint64 pos)
{
    if (pos < 0 || pos > size())
        return false;
    return QIODevice::seek(pos);
}

qint64 MapDevice::readData(char* data, qint64 maxSize)
{
    if (!m_source) {
        setErrorString(QStringLiteral("the source device is gone"));
        return -1;
    }
    // In a window [100, 150), a read of 30 at position 40 is cut to 10 bytes, taken from source
    // position 140.
    const qint64 want = qMin(maxSize, size() - pos());
    if (want <= 0)
        return 0;
    const qint64 target = m_start + pos();
    // Other windows may have moved the shared source since the last read.
    if (m_source->pos() != target && !m_source->seek(target)) {
        setErrorString(QStringLiteral("can not seek the source to %1: %2").arg(target).arg(m_source->errorString()));
        return -1;
    }
    const qint64 got = m_source->read(data, want);
    if (got < 0)
        setErrorString(m_source->errorString());
    return got;
}

qint64 MapDevice::writeData(const char*, qint64)
{
    return -1;
}

} // namespace common
