/*
 * Limits each read by the available size, the hole and the failure flag, and signals readyRead
 * when the readable range changes while the device is open.
 */
#include <testsupport/TrickleDevice.h>

#include <cstring>

namespace testsupport {

TrickleDevice::TrickleDevice(QByteArray bytes, qint64 available, QObject* parent)
    : QIODevice(parent)
    , m_bytes(std::move(bytes))
    , m_available(qBound<qint64>(0, available, m_bytes.size()))
{
}

bool TrickleDevice::open(OpenMode mode)
{
    // Unbuffered keeps QIODevice from reading ahead, so reads reach readData() and its counter as
    // the caller makes them.
    return QIODevice::open(mode | Unbuffered);
}

void TrickleDevice::setAvailable(qint64 available)
{
    available = qBound<qint64>(0, available, m_bytes.size());
    if (available == m_available)
        return;
    m_available = available;
    if (isOpen())
        emit readyRead();
}

void TrickleDevice::setHole(qint64 from, qint64 to)
{
    m_holeFrom = from;
    m_holeTo = to;
}

void TrickleDevice::fillHole()
{
    m_holeFrom = m_holeTo = -1;
    if (isOpen())
        emit readyRead();
}

void TrickleDevice::fail(const QString& message)
{
    m_failed = true;
    setErrorString(message);
}

qint64 TrickleDevice::readData(char* data, qint64 maxSize)
{
    ++m_readCalls;
    if (m_failed)
        return -1;
    qint64 limit = m_available;
    // With 100 bytes available and a hole of [40, 60), a read at 30 stops at 40, one at 45 gets 0
    // bytes, and one at 60 may go to 100.
    if (m_holeFrom >= 0 && pos() < m_holeTo)
        limit = qMin(limit, pos() >= m_holeFrom ? pos() : m_holeFrom);
    const qint64 n = qBound<qint64>(0, qMin(maxSize, limit - pos()), maxSize);
    if (n > 0)
        std::memcpy(data, m_bytes.constData() + pos(), size_t(n));
    return n;
}

qint64 TrickleDevice::writeData(const char*, qint64)
{
    return -1;
}

} // namespace testsupport
