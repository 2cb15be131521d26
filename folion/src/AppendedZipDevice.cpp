/*
 * Joins two byte ranges into one random-access device: a position below the original size is read
 * from the source, a later one from the subclass's appendix. One readData() call serves one side
 * only.
 */
#include "AppendedZipDevice.h"
#include "ZipArchive.h"

namespace folion {

AppendedZipDevice::AppendedZipDevice(QIODevice* source, qint64 originalSize, QObject* parent)
    : QIODevice(parent)
    , m_source(source)
    , m_originalSize(originalSize)
{
    if (source)
        connect(source, &QIODevice::readyRead, this, &QIODevice::readyRead);
    // readData() takes its offset from pos(), which names the bytes wanted only while QIODevice
    // keeps no read-ahead buffer of its own.
    open(QIODevice::ReadOnly | QIODevice::Unbuffered);
}

qint64 AppendedZipDevice::readData(char* data, qint64 maxSize)
{
    const qint64 at = pos();
    if (at < m_originalSize) {
        QString error;
        const qint64 n = zipfile::readSource(m_source, at, m_originalSize, data, maxSize, &error);
        if (n < 0)
            setErrorString(error);
        return n;
    }
    return readAppendix(at - m_originalSize, data, maxSize);
}

qint64 AppendedZipDevice::writeData(const char*, qint64)
{
    return -1;
}

} // namespace folion
