/*
 * Serves an appendix held in memory, cutting each read to what lies past its offset.
 */
#include "RescuedZipDevice.h"

#include <cstring>

namespace folion {

RescuedZipDevice::RescuedZipDevice(QIODevice* source, qint64 originalSize, QByteArray appendix, QObject* parent)
    : AppendedZipDevice(source, originalSize, parent)
    , m_appendix(std::move(appendix))
{
}

qint64 RescuedZipDevice::readAppendix(qint64 offset, char* data, qint64 maxSize)
{
    const qint64 n = qMin(maxSize, qint64(m_appendix.size()) - offset);
    // At or past the appendix's end the answer is 0, not an error.
    if (n <= 0)
        return 0;
    std::memcpy(data, m_appendix.constData() + offset, size_t(n));
    return n;
}

} // namespace folion
