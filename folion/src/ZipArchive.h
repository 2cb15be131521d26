#pragma once

#include <QByteArray>
#include <QString>

#include <map>
#include <vector>

class QIODevice;

namespace folion {

// The parts of a zip archive the EPUB layers read and write: the central directory, an entry's
// bytes, and the records of stored entries they append. Reads never wait: a short read is
// bytes that have not arrived (Missing).
namespace zipfile {

enum class Read { Done, Missing, Failed };

struct Entry
{
    QByteArray name;
    quint16 method = 0;
    quint32 compressedSize = 0;
    quint32 size = 0;
    quint32 localOffset = 0;
    QByteArray record; // the whole central directory record, as it stands
};

struct Zip
{
    qint64 size = 0;
    std::vector<Entry> entries;
    std::map<QByteArray, size_t> byName;

    bool has(const QString& path) const { return byName.count(path.toUtf8()) > 0; }
};

quint16 u16(const QByteArray& b, qint64 at);
quint32 u32(const QByteArray& b, qint64 at);
void put16(QByteArray& b, quint32 v);
void put32(QByteArray& b, quint32 v);

// Reads exactly length bytes at offset.
Read readAt(QIODevice* device, qint64 offset, qint64 length, QByteArray* out);
// The uncompressed bytes of an entry; broken when it is not where its record says, larger
// than maxBytes, or of a method other than stored and deflated.
Read entryData(QIODevice* device, const Entry& e, qint64 fileSize, qint64 maxBytes, QByteArray* out, bool* broken);
// The central directory; Missing, or Done with ok false when the file is no zip this can
// take (zip64, several disks).
Read readZip(QIODevice* device, Zip* zip, bool* ok);
// A stored entry's local header (name included) and central record.
QByteArray localHeader(const QByteArray& name, quint32 size, quint32 crc);
QByteArray centralRecord(const QByteArray& name, quint32 size, quint32 crc, quint32 offset);
// The end of central directory record of count records of size bytes at offset.
QByteArray endRecord(int count, quint32 size, quint32 offset);
quint32 crcOf(const QByteArray& data);

// For a zip device over source: reads at `at`, below `end`, as short as the source's reads (0:
// not arrived yet; a closed source is one that is not there yet, as for the engine's own
// stream); -1 with *error set when the source fails.
qint64 readSource(QIODevice* source, qint64 at, qint64 end, char* data, qint64 maxSize, QString* error);

} // namespace zipfile
} // namespace folion
