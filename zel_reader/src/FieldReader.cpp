/*
 * Reads header fields one after another from a device that may still be filling. fits() checks a
 * length against the byte budget and the device's size, readExact() moves the bytes and charges
 * the budget, and the typed reads build on both. The first error sticks: later reads return zero
 * or empty without touching the source, so a caller can read several fields and check once.
 */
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

// Checks without consuming anything, so a damaged length is refused before memory is set aside for
// it.
bool FieldReader::fits(qint64 length)
{
    if (!ok())
        return false;
    if (length < 0) {
        fail(ReadErrorCode, QStringLiteral("negative length %1 at %2").arg(length).arg(pos()));
        return false;
    }
    if (length > m_budget) {
        fail(ReadErrorCode, QStringLiteral("the header would take more than %1 bytes: %2 more asked at %3")
                                .arg(MaxHeaderBytes).arg(length).arg(pos()));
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
        // The device has nothing more for now; waiting here would block.
        if (got == 0)
            break;
        done += got;
    }
    if (done == length) {
        // Charged only for a complete read. Seeking back refunds nothing, so bytes read twice
        // count twice.
        m_budget -= length;
        return true;
    }
    // Only an empty read at the end is final. If 3 of 8 bytes came, or none but the device isn't
    // at its end, the rest may still arrive and the whole parse can be tried again.
    if (done == 0 && m_source->atEnd())
        fail(EndOfFileCode, QStringLiteral("reached to the end of file unexpectedly"));
    else
        m_error = common::Utilities::TryLaterError;
    return false;
}

// Returns 0 on failure as well, so a zero means something only while ok() holds.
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
    if (!fits(length))
        return {};
    // Read straight into the text's own code units: no second copy of a large field.
    QString text(int(length / 2), Qt::Uninitialized);
    if (!readExact(reinterpret_cast<char*>(text.data()), 2 * qint64(text.size())))
        return {};
    // An odd length leaves half a code unit, which is dropped.
    char half = 0;
    // The odd byte is still read to keep the next field in step: a length of 7 gives three units
    // from 6 bytes, then one byte dropped.
    if ((length & 1) && !readExact(&half, 1))
        return {};
    // Converts in place from the file's little-endian order to the host's.
    ushort* units = reinterpret_cast<ushort*>(text.data());
    for (int i = 0; i < text.size(); ++i)
        units[i] = qFromLittleEndian(units[i]);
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

// An offset equal to the size is accepted, and the next non-empty read then fails. Moving does not
// change the budget.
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
