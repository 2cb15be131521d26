#include "RescuedZipDevice.h"

#include <cstring>

namespace folion {

RescuedZipDevice::RescuedZipDevice(QIODevice* source, qint64 originalSize, QByteArray appendix, QObject* parent)
    : QIODevice(parent)
    , m_source(source)
    , m_originalSize(originalSize)
    , m_appendix(std::move(appendix))
{
    if (source)
        connect(source, &QIODevice::readyRead, this, &QIODevice::readyRead);
    open(QIODevice::ReadOnly | QIODevice::Unbuffered);
}

qint64 RescuedZipDevice::readData(char* data, qint64 maxSize)
{
    const qint64 at = pos();
    if (at < m_originalSize) {
        // A closed source is one that is not there yet, as for the engine's own stream.
        if (!m_source || !m_source->isOpen())
            return 0;
        if (m_source->pos() != at && !m_source->seek(at)) {
            setErrorString(m_source->errorString());
            return -1;
        }
        const qint64 n = m_source->read(data, qMin(maxSize, m_originalSize - at));
        if (n < 0)
            setErrorString(m_source->errorString());
        return n;
    }
    const qint64 offset = at - m_originalSize;
    const qint64 n = qMin(maxSize, qint64(m_appendix.size()) - offset);
    if (n <= 0)
        return 0;
    std::memcpy(data, m_appendix.constData() + offset, size_t(n));
    return n;
}

qint64 RescuedZipDevice::writeData(const char*, qint64)
{
    return -1;
}

} // namespace folion
