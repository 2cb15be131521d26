#include "FieldReader.h"

#include <common/Utilities.h>

#include <QIODevice>
#include <QtEndian>

namespace zel_reader {

FieldReader::FieldReader(QIODevice* source, common::Error& error)
    : m_source(source)
    , m_error(error)
{
}

qint64 FieldReader::pos() const
{
    return m_source->pos();
}

qint64 FieldReader::remaining() const
{
    return qMax<qint64>(0, m_source->size() - m_source->pos());
}

void FieldReader::fail(int code, const QString& message)
{
    if (ok())
        m_error.set(code, message);
}

bool FieldReader::fits(qint64 length)
{
    if (!ok())
        return false;
    if (length < 0) {
        fail(ReadErrorCode, QStringLiteral("negative length %1 at %2").arg(length).arg(pos()));
        return false;
    }
    if (length > remaining()) {
        fail(EndOfFileCode, QStringLiteral("reached to the end of file unexpectedly: %1 bytes at %2, %3 left")
                                .arg(length).arg(pos()).arg(remaining()));
        return false;
    }
    return true;
}

bool FieldReader::readExact(char* data, qint64 length)
{
    if (!ok())
        return false;
    if (length == 0)
        return true;
    if (length < 0) {
        fail(ReadErrorCode, QStringLiteral("negative length %1 at %2").arg(length).arg(pos()));
        return false;
    }
    qint64 done = 0;
    while (done < length) {
        const qint64 got = m_source->read(data + done, length - done);
        if (got < 0) {
            fail(ReadErrorCode, m_source->errorString());
            return false;
        }
        if (got == 0)
            break;
        done += got;
    }
    if (done == length)
        return true;
    if (done == 0 && m_source->atEnd())
        fail(EndOfFileCode, QStringLiteral("reached to the end of file unexpectedly"));
    else
        m_error = common::Utilities::TryLaterError;
    return false;
}

template<typename T>
T FieldReader::integer()
{
    uchar raw[sizeof(T)] = {};
    if (!fits(qint64(sizeof(T))) || !readExact(reinterpret_cast<char*>(raw), qint64(sizeof(T))))
        return 0;
    return qFromLittleEndian<T>(raw);
}

qint8 FieldReader::int8()
{
    return integer<qint8>();
}

qint16 FieldReader::int16()
{
    return integer<qint16>();
}

qint32 FieldReader::int32()
{
    return integer<qint32>();
}

qint64 FieldReader::int64()
{
    return integer<qint64>();
}

QByteArray FieldReader::bytes(qint64 length)
{
    if (!fits(length))
        return {};
    if (length > MaxFieldBytes) {
        fail(ReadErrorCode, QStringLiteral("a field of %1 bytes is too large to keep").arg(length));
        return {};
    }
    QByteArray out(int(length), Qt::Uninitialized);
    if (!readExact(out.data(), length))
        return {};
    return out;
}

QString FieldReader::utf8(qint64 length)
{
    return QString::fromUtf8(bytes(length));
}

QString FieldReader::utf16(qint64 length)
{
    const QByteArray raw = bytes(length);
    // An odd length leaves half a code unit, which is dropped.
    QString text(raw.size() / 2, Qt::Uninitialized);
    const uchar* in = reinterpret_cast<const uchar*>(raw.constData());
    for (int i = 0; i < text.size(); ++i)
        text[i] = QChar(qFromLittleEndian<quint16>(in + 2 * i));
    return text;
}

void FieldReader::skip(qint64 length)
{
    if (!fits(length))
        return;
    // Read rather than seek: a hole that has not arrived yet must mean "try later".
    char chunk[16384];
    while (length > 0 && ok()) {
        const qint64 n = qMin<qint64>(length, sizeof(chunk));
        if (!readExact(chunk, n))
            return;
        length -= n;
    }
}

bool FieldReader::seek(qint64 offset)
{
    if (!ok())
        return false;
    if (offset < 0 || offset > m_source->size()) {
        fail(EndOfFileCode, QStringLiteral("offset %1 lies outside the file of %2 bytes").arg(offset).arg(m_source->size()));
        return false;
    }
    if (!m_source->seek(offset)) {
        fail(ReadErrorCode, QStringLiteral("can not seek to %1: %2").arg(offset).arg(m_source->errorString()));
        return false;
    }
    return true;
}

} // namespace zel_reader
