#include "HeaderParser.h"

#include "FieldReader.h"

#include <QIODevice>

#include <limits>

namespace zel_reader {

namespace {

ContainerHeader::Mark readMark(FieldReader& in)
{
    ContainerHeader::Mark mark;
    mark.a = in.int16();
    mark.b = in.int64();
    mark.c = in.int32();
    mark.d = in.int8();
    return mark;
}

constexpr qint64 MarkBytes = 15;

// A count that fits in a file of several GiB can still announce a list that no container
// can hold (Qt's end at 2 GiB): refused at once, like an oversized field.
bool keepable(FieldReader& in, qint64 count, qint64 elementBytes)
{
    if (!in.ok())
        return false;
    if (count > FieldReader::MaxHeaderBytes / elementBytes) {
        in.fail(FieldReader::ReadErrorCode, QStringLiteral("%1 entries are too many to keep").arg(count));
        return false;
    }
    return true;
}

// Reads `count` marks after checking that they can be in the file at all.
QVector<ContainerHeader::Mark> readMarks(FieldReader& in, qint64 count)
{
    QVector<ContainerHeader::Mark> marks;
    if (!in.fits(count * MarkBytes) || !keepable(in, count, qint64(sizeof(ContainerHeader::Mark))))
        return marks;
    marks.reserve(int(count));
    for (qint64 i = 0; i < count && in.ok(); ++i)
        marks.append(readMark(in));
    return marks;
}

void readPassOver(FieldReader& in, ContainerHeader::PassOver& p)
{
    p.count1 = in.int32();
    const qint64 values = p.count1 / 8;
    if (in.fits(values * 8) && keepable(in, values, qint64(sizeof(qint64)))) {
        p.values1.reserve(int(values));
        for (qint64 i = 0; i < values && in.ok(); ++i)
            p.values1.append(in.int64());
    }

    p.size2 = in.int32();
    const qint64 start2 = in.pos();
    p.count2 = in.int32();
    p.marks2 = readMarks(in, p.count2 / 15);
    p.padding2 = in.bytes(qint64(p.size2) - (in.pos() - start2));

    p.size3 = in.int32();
    p.bytes3 = in.bytes(qint64(p.size3) - 4);

    p.bytes4 = in.bytes(4);
    p.bytes5 = in.bytes(16);

    p.count6 = in.int32();
    // The count divides by 16 although a record is 15 bytes long.
    p.marks6 = readMarks(in, p.count6 / 16);
}

struct Index
{
    QVector<qint32> lengths;
    qint64 itemBytes = 0;
};

// The leading int32 and the item index of sections 3 to 10.
Index readIndex(FieldReader& in)
{
    Index index;
    in.int32();
    const qint32 indexBytes = in.int32();
    const qint64 items = indexBytes / 12;
    // Each item becomes a record or a text: the larger bounds both.
    if (!in.fits(items * 12) || !keepable(in, items, qint64(sizeof(ContainerHeader::Record))))
        return index;
    index.lengths.reserve(int(items));
    for (qint64 i = 0; i < items && in.ok(); ++i) {
        in.int64();
        const qint32 length = in.int32();
        if (length < 0) {
            in.fail(FieldReader::ReadErrorCode, QStringLiteral("negative item length %1").arg(length));
            break;
        }
        index.lengths.append(length);
        index.itemBytes += length;
    }
    // The items follow the index: all of them must fit in the file before any is read.
    in.fits(index.itemBytes);
    return index;
}

QStringList readTextSection(FieldReader& in, qint32 sectionLength)
{
    const qint64 start = in.pos();
    const Index index = readIndex(in);
    QStringList texts;
    for (int i = 0; i < index.lengths.size() && in.ok(); ++i)
        texts.append(in.utf16(index.lengths.at(i)));
    in.skip(qint64(sectionLength) - (in.pos() - start));
    return texts;
}

QVector<ContainerHeader::Record> readRecordSection(FieldReader& in)
{
    const Index index = readIndex(in);
    QVector<ContainerHeader::Record> records;
    for (int i = 0; i < index.lengths.size() && in.ok(); ++i) {
        ContainerHeader::Record record;
        record.a = in.int16();
        record.b = in.int16();
        record.c = in.int16();
        record.d = in.int32();
        record.text = in.utf16(qint64(index.lengths.at(i)) - 10);
        records.append(record);
    }
    return records;
}

QVector<ContainerHeader::Pair> toPairs(const QStringList& texts)
{
    QVector<ContainerHeader::Pair> pairs;
    pairs.reserve(texts.size());
    for (const QString& text : texts)
        pairs.append(ContainerHeader::splitKeyValue(text));
    return pairs;
}

void readSection(FieldReader& in, ContainerHeader& h, int number, qint32 length)
{
    switch (number) {
    case 1:
        h.section1 = in.bytes(length);
        break;
    case 2:
        h.section2 = in.bytes(length);
        break;
    case 3:
        for (const ContainerHeader::Pair& pair : toPairs(readTextSection(in, length)))
            h.properties.insert(pair.first, pair.second);
        break;
    case 4:
        h.texts4 = readTextSection(in, length);
        break;
    case 5:
        h.texts5 = readTextSection(in, length);
        break;
    case 6:
        h.pairs6 = toPairs(readTextSection(in, length));
        break;
    case 7:
        h.pairs7 = toPairs(readTextSection(in, length));
        break;
    case 8:
        h.pairs8 = toPairs(readTextSection(in, length));
        break;
    case 9: {
        const QVector<ContainerHeader::Pair> pairs = toPairs(readTextSection(in, length));
        if (!pairs.isEmpty())
            h.pair9 = pairs.last();
        break;
    }
    case 10:
        h.records10 = readRecordSection(in);
        break;
    default:
        break;
    }
}

void readFields(FieldReader& in, ContainerHeader& h)
{
    h.magic = in.utf8(9);
    h.companion = in.utf8(8);
    h.abn = in.int32();
    h.titleLength = in.int32();
    if (in.ok() && h.titleLength < 0) {
        in.fail(FieldReader::ReadErrorCode, QStringLiteral("negative title length %1").arg(h.titleLength));
        return;
    }
    // Title and its companion block: both must be in the file before either is read.
    if (!in.fits(2 * qint64(h.titleLength)))
        return;
    h.title = in.utf16(h.titleLength);
    h.titleShadow = in.bytes(h.titleLength);
    h.tableOffset = in.int64();
    h.unknown1 = in.int32();
    h.contentBase = in.int64();
    h.contentExtra = quint32(in.int32());
    // Where the content starts is known now: a header that claims more than the file holds
    // is refused before any of its blocks is read.
    const qint64 size = in.pos() + in.remaining();
    if (in.ok() && (h.contentBase < 0 || h.contentBase > size || h.contentBase + qint64(h.contentExtra) > size)) {
        in.fail(FieldReader::EndOfFileCode, QStringLiteral("content based at %1 + %2 does not lie in the file of %3 bytes")
                                                .arg(h.contentBase).arg(h.contentExtra).arg(size));
        return;
    }
    readPassOver(in, h.passOver);
    if (!in.ok())
        return;

    in.seek(h.tableOffset);
    h.tableLead = in.int32();
    for (ContainerHeader::Entry& entry : h.entries) {
        entry.offset = in.int64();
        entry.length = in.int32();
    }
    h.tableTail = in.bytes(16);
    for (int i = 0; i < ContainerHeader::SectionCount && in.ok(); ++i) {
        if (h.entries[i].present())
            readSection(in, h, i + 1, h.entries[i].length);
    }
}

} // namespace

void HeaderParser::parse(QIODevice* source, ContainerHeader& header, common::Error& error, qint64 minimumBytes)
{
    error.clear();
    header = ContainerHeader();
    if (!source || !source->isOpen() || !source->isReadable()) {
        error.set(FieldReader::ReadErrorCode, QStringLiteral("the source is not open for reading"));
        return;
    }
    // Every attempt starts from the beginning, wherever someone left the source.
    if (source->pos() != 0 && !source->seek(0)) {
        error.set(FieldReader::ReadErrorCode, QStringLiteral("can not seek to the start: %1").arg(source->errorString()));
        return;
    }
    // Offsets inside the reader are 32-bit from the content on: a larger file is no container.
    if (source->size() > qint64(std::numeric_limits<uint>::max())) {
        error.set(FieldReader::ReadErrorCode, QStringLiteral("a file of %1 bytes is larger than a container can be")
                                                  .arg(source->size()));
        return;
    }
    FieldReader in(source, error);

    source->startTransaction();
    {
        QByteArray scratch(int(minimumBytes), Qt::Uninitialized);
        in.readExact(scratch.data(), minimumBytes);
    }
    source->rollbackTransaction();
    if (!in.ok())
        return;

    in.setBudget(FieldReader::MaxHeaderBytes);
    source->startTransaction();
    readFields(in, header);
    if (in.ok()) {
        // Offsets inside the reader are 32-bit from the content on.
        const qint64 size = source->size();
        const bool baseInFile = header.contentBase >= 0 && header.contentBase <= size;
        const qint64 start = baseInFile ? header.contentBase + qint64(header.contentExtra) : -1;
        if (!baseInFile || start > size || size > qint64(std::numeric_limits<uint>::max())) {
            in.fail(FieldReader::EndOfFileCode, QStringLiteral("content based at %1 does not lie in the file of %2 bytes")
                                                    .arg(header.contentBase).arg(size));
        } else {
            header.contentStart = start;
            header.contentLength = size - start;
        }
    }
    if (in.ok())
        source->commitTransaction();
    else
        source->rollbackTransaction();
}

} // namespace zel_reader
