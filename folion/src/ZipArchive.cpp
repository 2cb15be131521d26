/*
 * Reads a zip's central directory and entries from a device whose bytes may still be arriving, and
 * builds the records of stored entries to be added. The directory is found from the end of the
 * file and gives the entry list; an entry's data is then reached through its local header. Damage
 * is reported by a flag alongside Done, so Missing and Failed speak only of the device.
 */
#include "ZipArchive.h"

#include <QIODevice>

#include <zlib.h>

namespace folion {
namespace zipfile {

namespace {

const qint64 EndRecordSize = 22;
const qint64 MaxComment = 0xFFFF;

} // namespace

// Little-endian: 34 12 reads as 0x1234. The uchar casts keep bytes above 0x7F from turning
// negative and spoiling the high bits. Both bytes must lie inside b.
quint16 u16(const QByteArray& b, qint64 at)
{
    return quint16(uchar(b[int(at)]) | (uchar(b[int(at + 1)]) << 8));
}

quint32 u32(const QByteArray& b, qint64 at)
{
    return quint32(u16(b, at)) | (quint32(u16(b, at + 2)) << 16);
}

void put16(QByteArray& b, quint32 v)
{
    b.append(char(v & 0xFF));
    b.append(char((v >> 8) & 0xFF));
}

void put32(QByteArray& b, quint32 v)
{
    put16(b, v & 0xFFFF);
    put16(b, v >> 16);
}


// Reads exactly length bytes at offset without waiting for any.
Read readAt(QIODevice* device, qint64 offset, qint64 length, QByteArray* out)
{
    out->resize(int(length));
    if (!device->seek(offset))
        return Read::Failed;
    qint64 got = 0;
    while (got < length) {
        const qint64 n = device->read(out->data() + got, length - got);
        if (n < 0)
            return Read::Failed;
        // The end of the file gives 0 as well, so callers compare the range with the file's size
        // first. After this, out is only partly filled and not to be used.
        if (n == 0)
            return Read::Missing;
        got += n;
    }
    return Read::Done;
}


static bool inflateRaw(const QByteArray& in, quint32 size, QByteArray* out)
{
    out->resize(int(size));
    z_stream z{};
    // Negative window bits mean deflate data without a zlib header, as zip stores it.
    if (inflateInit2(&z, -MAX_WBITS) != Z_OK)
        return false;
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.constData()));
    z.avail_in = uInt(in.size());
    z.next_out = reinterpret_cast<Bytef*>(out->data());
    z.avail_out = uInt(size);
    const int result = inflate(&z, Z_FINISH);
    // The stream has to end exactly at the declared size: data that unpacks to 120 bytes for an
    // entry of 100 fails for want of room.
    const bool ok = result == Z_STREAM_END && z.total_out == size;
    inflateEnd(&z);
    return ok;
}

// The uncompressed bytes of an entry.
Read entryData(QIODevice* device, const Entry& e, qint64 fileSize, qint64 maxBytes, QByteArray* out, bool* broken)
{
    *broken = false;
    QByteArray header;
    if (qint64(e.localOffset) + 30 > fileSize) {
        *broken = true;
        return Read::Done;
    }
    Read r = readAt(device, e.localOffset, 30, &header);
    if (r != Read::Done)
        return r;
    if (u32(header, 0) != 0x04034b50) {
        *broken = true;
        return Read::Done;
    }
    // The lengths come from the local header, whose extra field may differ from the directory's.
    // Offset 100, name 8 and extra 4 put the data at 142.
    const qint64 start = qint64(e.localOffset) + 30 + u16(header, 26) + u16(header, 28);
    if (start + e.compressedSize > fileSize || e.size > maxBytes || (e.method != 0 && e.method != 8)) {
        *broken = true;
        return Read::Done;
    }
    QByteArray raw;
    r = readAt(device, start, e.compressedSize, &raw);
    if (r != Read::Done)
        return r;
    if (e.method == 0)
        *out = raw;
    else if (!inflateRaw(raw, e.size, out))
        *broken = true;
    return Read::Done;
}

QByteArray localHeader(const QByteArray& name, quint32 size, quint32 crc)
{
    QByteArray h;
    put32(h, 0x04034b50);
    put16(h, 20);                 // version needed
    put16(h, 0x0800);             // names in UTF-8
    put16(h, 0);                  // stored
    put16(h, 0);                  // time
    put16(h, 0x21);               // date 1980-01-01
    put32(h, crc);
    put32(h, size);
    put32(h, size);
    put16(h, quint32(name.size()));
    put16(h, 0);
    return h + name;
}

QByteArray centralRecord(const QByteArray& name, quint32 size, quint32 crc, quint32 offset)
{
    QByteArray r;
    put32(r, 0x02014b50);
    put16(r, 20);                 // made by
    put16(r, 20);                 // version needed
    put16(r, 0x0800);
    put16(r, 0);
    put16(r, 0);
    put16(r, 0x21);
    put32(r, crc);
    put32(r, size);
    put32(r, size);
    put16(r, quint32(name.size()));
    put16(r, 0);                  // extra
    put16(r, 0);                  // comment
    put16(r, 0);                  // disk
    put16(r, 0);                  // internal attributes
    put32(r, 0);                  // external attributes
    put32(r, offset);
    return r + name;
}

QByteArray endRecord(int count, quint32 size, quint32 offset)
{
    QByteArray r;
    put32(r, 0x06054b50);
    put16(r, 0);
    put16(r, 0);
    put16(r, quint32(count));
    put16(r, quint32(count));
    put32(r, size);
    put32(r, offset);
    put16(r, 0);
    return r;
}

quint32 crcOf(const QByteArray& data)
{
    return quint32(crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(data.constData()), uInt(data.size())));
}


// The central directory; Missing, or Done with ok false when the file is no zip this can
// take (zip64, several disks: those go to the engine as they are).
Read readZip(QIODevice* device, Zip* zip, bool* ok)
{
    *ok = false;
    zip->size = device->size();
    if (zip->size < EndRecordSize)
        return Read::Done;
    const qint64 tail = qMin(zip->size, EndRecordSize + MaxComment);
    QByteArray end;
    Read r = readAt(device, zip->size - tail, tail, &end);
    if (r != Read::Done)
        return r;
    qint64 at = -1;
    // Goes backwards so that the last signature wins; starting 22 bytes before the end keeps the
    // whole fixed record inside the buffer.
    for (qint64 k = tail - EndRecordSize; k >= 0; --k) {
        if (u32(end, k) == 0x06054b50) {
            at = k;
            break;
        }
    }
    if (at < 0)
        return Read::Done;
    const quint16 disk = u16(end, at + 4);
    const quint16 count = u16(end, at + 10);
    const quint32 cdSize = u32(end, at + 12);
    const quint32 cdOffset = u32(end, at + 16);
    const qint64 endOffset = zip->size - tail + at;
    // The all-ones values are zip64's sign that the real numbers stand elsewhere. The directory
    // must also end before the end record, which bounds the read that follows.
    if (disk != 0 || count == 0xFFFF || cdOffset == 0xFFFFFFFF || qint64(cdOffset) + cdSize > endOffset)
        return Read::Done;
    QByteArray cd;
    r = readAt(device, cdOffset, cdSize, &cd);
    if (r != Read::Done)
        return r;
    qint64 p = 0;
    for (int k = 0; k < count; ++k) {
        // Entries read before a bad record stay in zip, so callers have to test ok first.
        if (p + 46 > cd.size() || u32(cd, p) != 0x02014b50)
            return Read::Done;
        Entry e;
        e.method = u16(cd, p + 10);
        e.compressedSize = u32(cd, p + 20);
        e.size = u32(cd, p + 24);
        // The fixed 46 bytes plus name, extra field and comment: a name of 8 with neither of the
        // others gives 54, the step to the next record.
        const qint64 recordSize = 46 + u16(cd, p + 28) + u16(cd, p + 30) + u16(cd, p + 32);
        if (p + recordSize > cd.size())
            return Read::Done;
        e.localOffset = u32(cd, p + 42);
        e.name = cd.mid(int(p + 46), u16(cd, p + 28));
        e.record = cd.mid(int(p), int(recordSize));
        // Taken before the push, so it is the new entry's index. Of two entries with one name both
        // stay in the list, and the name leads to the later.
        zip->byName[e.name] = zip->entries.size();
        zip->entries.push_back(e);
        p += recordSize;
    }
    *ok = true;
    return Read::Done;
}

qint64 readSource(QIODevice* source, qint64 at, qint64 end, char* data, qint64 maxSize, QString* error)
{
    if (!source || !source->isOpen())
        return 0;
    if (source->pos() != at && !source->seek(at)) {
        *error = source->errorString();
        return -1;
    }
    // With at 90, end 100 and room for 64 bytes, 10 are asked for, so nothing past end gets
    // through.
    const qint64 n = source->read(data, qMin(maxSize, end - at));
    if (n < 0)
        *error = source->errorString();
    return n;
}

} // namespace zipfile
} // namespace folion
