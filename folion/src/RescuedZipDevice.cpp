#include "RescuedZipDevice.h"
#include "ZipArchive.h"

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
        QString error;
        const qint64 n = zipfile::readSource(m_source, at, m_originalSize, data, maxSize, &error);
        if (n < 0)
            setErrorString(error);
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
