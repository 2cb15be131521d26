/*
 * Serialises a ContainerContents into little-endian header bytes and notes in a ContainerLayout
 * where the parts landed. header() encodes the ten sections first, then runs its layout step
 * twice: once without filler to measure, once with the filler that lifts header plus content to
 * the minimum size. Offsets not known when their field is written are left as zero and patched
 * once the position is reached. container() puts the content straight after the header, so the
 * header's size is also the content's offset.
 */
#include "ContainerWriter.h"

#include <QtEndian>

namespace zelpack {

namespace {

// The width written is that of T, so callers name the type rather than rely on the argument's.
template<typename T>
void put(QByteArray& out, T value)
{
    uchar raw[sizeof(T)];
    qToLittleEndian<T>(value, raw);
    out.append(reinterpret_cast<const char*>(raw), int(sizeof(T)));
}

// Written field by field because a struct copy would carry alignment padding; this gives exactly 2
// + 8 + 4 + 1 = 15 bytes.
void putMark(QByteArray& out, qint16 a, qint64 b, qint32 c, qint8 d)
{
    put<qint16>(out, a);
    put<qint64>(out, b);
    put<qint32>(out, c);
    put<qint8>(out, d);
}

// Cuts or zero-pads, so the fields that follow stay at the same offset whatever is passed.
// "ZELABOOK5" fills its 9 bytes exactly.
QByteArray fixedBytes(const QByteArray& bytes, int size)
{
    QByteArray out = bytes.left(size);
    out.append(QByteArray(size - out.size(), '\0'));
    return out;
}

// Sections 3 to 10: leading int32, index, items, then padding.
QByteArray itemSection(const QList<QByteArray>& items, int padding)
{
    QByteArray out;
    put<qint32>(out, 0);
    // The index size is in bytes, 12 for each item: two items give 24.
    put<qint32>(out, qint32(12 * items.size()));
    // Offsets count from the first item's first byte, after the index. Items of 6 and 4 bytes get
    // the entries (0, 6) and (6, 4).
    qint64 offset = 0;
    for (const QByteArray& item : items) {
        put<qint64>(out, offset);
        put<qint32>(out, qint32(item.size()));
        offset += item.size();
    }
    for (const QByteArray& item : items)
        out.append(item);
    out.append(QByteArray(padding, '\0'));
    return out;
}

QList<QByteArray> texts(const QStringList& list)
{
    QList<QByteArray> items;
    for (const QString& text : list)
        items.append(ContainerWriter::utf16(text));
    return items;
}

// Nothing is escaped here: a key "a|b" with value "c" would read back as key "a" and value "b", so
// callers must keep "|" out.
QList<QByteArray> pairs(const QList<ContainerContents::Pair>& list)
{
    QList<QByteArray> items;
    for (const ContainerContents::Pair& pair : list)
        items.append(ContainerWriter::utf16(pair.first + QLatin1Char('|') + pair.second));
    return items;
}

// The text has no length of its own; its end follows from the item length in the index. Ten fixed
// bytes and a three-unit text make an item of 16.
QByteArray recordSection(const QList<ContainerContents::Record>& records)
{
    QList<QByteArray> items;
    for (const ContainerContents::Record& r : records) {
        QByteArray item;
        put<qint16>(item, r.a);
        put<qint16>(item, r.b);
        put<qint16>(item, r.c);
        put<qint32>(item, r.d);
        item.append(ContainerWriter::utf16(r.text));
        items.append(item);
    }
    // Nothing may follow the last record.
    return itemSection(items, 0);
}

// The result is 102 bytes plus the filler. The size fields do not all count alike, so each is
// written beside the bytes it covers.
QByteArray passOverBlocks(qint32 filler)
{
    QByteArray out;
    put<qint32>(out, 16); // two int64 values
    put<qint64>(out, 1);
    put<qint64>(out, 2);

    put<qint32>(out, 4 + 15 + 1); // from the next field: count, one record, one byte of padding
    put<qint32>(out, 15);
    putMark(out, 1, 2, 3, 4);
    out.append('\0');

    put<qint32>(out, 4 + filler); // counting itself
    out.append(QByteArray(filler, '\0'));

    out.append(QByteArray(4, '\0'));
    out.append(QByteArray(16, '\0'));

    // Each record still takes 15 bytes, so 30 bytes follow the value 32.
    put<qint32>(out, 32); // two records: the count divides by 16
    putMark(out, 5, 6, 7, 8);
    putMark(out, 9, 10, 11, 12);
    return out;
}

} // namespace

// Writes code units without a byte order mark or terminator. A character outside the basic plane
// takes two units, so 4 bytes.
QByteArray ContainerWriter::utf16(const QString& text)
{
    QByteArray out;
    out.reserve(text.size() * 2);
    for (const QChar c : text)
        put<quint16>(out, c.unicode());
    return out;
}

QByteArray ContainerWriter::header(const ContainerContents& contents, qint64 contentSize, ContainerLayout* layout)
{
    ContainerLayout local;
    ContainerLayout& at = layout ? *layout : local;
    // A reused layout must start at zero: a stale sectionAt entry would make the loop below append
    // a section that the table calls absent.
    at = ContainerLayout();

    QByteArray sections[11];
    sections[1] = contents.opaque1;
    sections[2] = contents.opaque2;
    sections[3] = itemSection(pairs(contents.properties), contents.itemPadding);
    sections[4] = itemSection(texts(contents.texts4), contents.itemPadding);
    sections[5] = itemSection(texts(contents.texts5), contents.itemPadding);
    sections[6] = itemSection(pairs(contents.pairs6), contents.itemPadding);
    sections[7] = itemSection(pairs(contents.pairs7), contents.itemPadding);
    sections[8] = itemSection(pairs(contents.pairs8), contents.itemPadding);
    sections[9] = itemSection(pairs(contents.pairs9), contents.itemPadding);
    sections[10] = recordSection(contents.records10);

    const QByteArray magic = contents.magic.isEmpty() ? QByteArray("ZELABOOK") + QByteArray::number(contents.version)
                                                  : contents.magic;
    const QByteArray title = utf16(contents.title);

    // The filler depends on the rest; build once without it to measure.
    auto build = [&](qint32 filler) {
        QByteArray out;
        out.append(fixedBytes(magic, 9));
        out.append(fixedBytes(contents.companion, 8));
        put<qint32>(out, contents.abn);
        at.titleLengthAt = out.size();
        // The length is in bytes, twice the number of UTF-16 units.
        put<qint32>(out, qint32(title.size()));
        out.append(title);
        out.append(title); // the second block of the title's length
        at.tableOffsetAt = out.size();
        put<qint64>(out, 0);
        put<qint32>(out, 0);
        at.contentBaseAt = out.size();
        put<qint64>(out, 0);
        put<qint32>(out, 0);
        at.passOverAt = out.size();
        // Blocks 1 and 2 take 20 and 24 bytes, so block 3 starts 44 bytes in. This sum must follow
        // any change to passOverBlocks().
        at.fillerSizeAt = at.passOverAt + 4 + 16 + 4 + 4 + 15 + 1;
        out.append(passOverBlocks(filler));

        at.tableAt = out.size();
        qToLittleEndian<qint64>(at.tableAt, out.data() + at.tableOffsetAt);
        put<qint32>(out, 0);
        // The table takes 4 + 120 + 16 = 140 bytes. With an empty title and no filler it starts at
        // 151, so the first section starts at 291.
        qint64 next = at.tableAt + 4 + 10 * 12 + 16;
        for (int n = 1; n <= 10; ++n) {
            // An empty section counts as absent too, and its entry is zero unless `absent`
            // supplies one.
            const bool written = !contents.absent.contains(n) && !sections[n].isEmpty();
            const qint64 offset = written ? next : contents.absent.value(n).first;
            const qint32 length = written ? qint32(sections[n].size()) : contents.absent.value(n).second;
            put<qint64>(out, offset);
            put<qint32>(out, length);
            if (written) {
                at.sectionAt[n] = next;
                at.sectionLength[n] = length;
                next += length;
            }
        }
        out.append(QByteArray(16, '\0'));
        // Must run in the same order as the loop above, which has already fixed the offsets.
        for (int n = 1; n <= 10; ++n) {
            if (at.sectionAt[n])
                out.append(sections[n]);
        }

        // Split the content start over both parts, as the format allows.
        at.contentStart = out.size();
        // Readers add the two parts: a content start of 100833 is stored as 100321 and 512.
        const quint32 extra = quint32(qMin<qint64>(at.contentStart, 512));
        qToLittleEndian<qint64>(at.contentStart - extra, out.data() + at.contentBaseAt);
        qToLittleEndian<quint32>(extra, out.data() + at.contentBaseAt + 8);
        at.headerSize = out.size();
        return out;
    };

    // No other part changes size with the filler, so one measurement is exact: 1000 bare bytes and
    // 50000 of content need 149833. The second build also overwrites the positions recorded by the
    // first.
    const qint64 bare = build(0).size();
    const qint64 filler = qMax<qint64>(0, contents.minimumSize - bare - contentSize);
    return build(qint32(filler));
}

QByteArray ContainerWriter::container(const ContainerContents& contents, const QByteArray& content, ContainerLayout* layout)
{
    return header(contents, content.size(), layout) + content;
}

} // namespace zelpack
