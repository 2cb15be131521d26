/*
 * Tests the container header parser with files that ContainerWriter builds in memory. Most tests
 * start from fullContents(), overwrite a field at an offset that the returned ContainerLayout
 * names, parse the bytes, and compare the outcome and the decoded fields. A device decides what
 * the parser can see: TrickleDevice holds back bytes that have not arrived, and HugeDevice claims
 * gigabytes without storing them. The difference between "try later" and "failed" matters
 * throughout, since a caller would wait on the first and give up on the second.
 */
#include "ContainerWriter.h"
#include "FieldReader.h"
#include "HeaderParser.h"

#include <common/Utilities.h>
#include <testsupport/TempFiles.h>
#include <testsupport/TrickleDevice.h>

#include <QBuffer>
#include <QtEndian>
#include <QtTest>

#include <sys/resource.h>

#include <cstring>
#include <limits>

using zel_reader::ContainerHeader;
using zel_reader::HeaderParser;
using zelpack::ContainerLayout;
using zelpack::ContainerContents;
using zelpack::ContainerWriter;

namespace {

// Where a parse can end: header decoded, more bytes needed, or given up for good.
enum class Outcome { Parsed, TryLater, Failed };

Outcome outcomeOf(const common::Error& e)
{
    // Codes of 0 and below count as parsed; of the positive ones, just TryLaterError asks for
    // another attempt.
    if (e.code() <= 0)
        return Outcome::Parsed;
    return e == common::Utilities::TryLaterError ? Outcome::TryLater : Outcome::Failed;
}

// Parses bytes of which the first `available` can be read. The device reports the full size from
// the start, so the parser can tell bytes that are still to come from bytes that do not exist.
Outcome parse(const QByteArray& bytes, qint64 available, ContainerHeader& header, common::Error& e)
{
    testsupport::TrickleDevice device(bytes, available);
    device.open(QIODevice::ReadOnly);
    HeaderParser::parse(&device, header, e);
    return outcomeOf(e);
}

// Contents that fill the sections with awkward values: a negative number, non-Latin text, repeated
// keys, empty strings and an empty list. Tests compare against these values, so a change here has
// to be followed in the expectations below.
ContainerContents fullContents()
{
    ContainerContents contents;
    contents.version = 4;
    contents.abn = -123456;
    contents.title = QStringLiteral("کتاب آزمایشی — Test Book");
    // "view-type" comes twice on purpose: the properties are looked up by key, and
    // decodesEveryField() expects the second value.
    contents.properties = {{QStringLiteral("view-type"), QStringLiteral("text/plain")},
                       {QStringLiteral("author"), QStringLiteral("A. Writer")},
                       {QStringLiteral("view-type"), QStringLiteral("application/pdf")}};
    // The empty text in the middle shows that an item of length 0 keeps its place instead of being
    // dropped.
    contents.texts4 = QStringList{QStringLiteral("first"), QString(), QStringLiteral("third")};
    contents.texts5 = QStringList{QStringLiteral("five")};
    contents.pairs6 = {{QStringLiteral("k6"), QStringLiteral("v6")}, {QStringLiteral("k6"), QStringLiteral("w6")}};
    contents.pairs7 = {{QStringLiteral("k7"), QString()}};
    contents.pairs8 = {};
    // Of these two pairs the parsed header keeps one, in pair9, and the test expects it to be the
    // last.
    contents.pairs9 = {{QStringLiteral("old"), QStringLiteral("1")}, {QStringLiteral("new"), QStringLiteral("2")}};
    contents.records10 = {{1, 2, 3, 4, QStringLiteral("record one")}, {-1, -2, -3, -4, QString()}};
    return contents;
}

// Overwrites sizeof(T) bytes in place, in the little-endian order of the format. The size does not
// change, so the offsets in the layout stay valid after a patch. The type must match the width of
// the field: a wider one would also overwrite its neighbour.
template<typename T>
void patch(QByteArray& bytes, qint64 at, T value)
{
    qToLittleEndian<T>(value, bytes.data() + at);
}

// The position of a section's entry in the table. Sections count from 1, and 12-byte entries
// follow a 4-byte field, so section 1 is at tableAt + 4 and section 3 at tableAt + 28. The tests
// patch the length 8 bytes into the entry.
qint64 entryAt(const ContainerLayout& layout, int section)
{
    return layout.tableAt + 4 + 12 * (section - 1);
}

// Offsets are 32-bit from the content on: the largest file a container can be.
const qint64 LargestContainer = qint64(std::numeric_limits<uint>::max());

// The process's peak resident size in bytes.
qint64 peakResidentBytes()
{
    rusage usage = {};
    getrusage(RUSAGE_SELF, &usage);
    // Linux reports ru_maxrss in KiB. It is a high-water mark that does not fall when memory is
    // freed.
    return qint64(usage.ru_maxrss) * 1024;
}

// A file of several GiB without the memory: the given head, then zeros.
class HugeDevice : public QIODevice
{
public:
    HugeDevice(QByteArray head, qint64 size)
        : m_head(std::move(head))
        , m_size(size)
    {
    }
    bool isSequential() const override { return false; }
    qint64 size() const override { return m_size; }

protected:
    // Fills a read from the head as far as it reaches and the rest with zeros. With a head of 1000
    // bytes, a read of 20 at position 990 gets 10 bytes from the head and 10 zeros. At the claimed
    // end n is 0, as at the end of a real file.
    qint64 readData(char* data, qint64 maxSize) override
    {
        const qint64 n = qMax<qint64>(0, qMin(maxSize, m_size - pos()));
        // Negative once the position is past the head; the lower bound then makes the whole read
        // zeros.
        const qint64 fromHead = qBound<qint64>(0, m_head.size() - pos(), n);
        std::memcpy(data, m_head.constData() + pos(), size_t(fromHead));
        std::memset(data + fromHead, 0, size_t(n - fromHead));
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray m_head;
    qint64 m_size;
};

} // namespace

// QTest keeps column values by meta type, so Outcome needs this to be a column. The macro has to
// stand outside any namespace.
Q_DECLARE_METATYPE(Outcome)

class tst_HeaderParser : public QObject
{
    Q_OBJECT

private slots:
    // The first separator ends the key and a second one ends the value; what follows is dropped,
    // so "a|b|c" gives "a" and "b". Without a separator the whole text is the key.
    void splitKeyValue_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::newRow("pair") << "view-type|application/pdf" << "view-type" << "application/pdf";
        QTest::newRow("two separators") << "a|b|c" << "a" << "b";
        QTest::newRow("no separator") << "lonely" << "lonely" << "";
        QTest::newRow("empty value") << "key|" << "key" << "";
        QTest::newRow("empty key") << "|value" << "" << "value";
        QTest::newRow("empty middle") << "a||c" << "a" << "";
        QTest::newRow("empty") << "" << "" << "";
    }
    void splitKeyValue()
    {
        QFETCH(QString, text);
        QFETCH(QString, key);
        QFETCH(QString, value);
        const ContainerHeader::Pair pair = ContainerHeader::splitKeyValue(text);
        QCOMPARE(pair.first, key);
        QCOMPARE(pair.second, value);
    }

    void decodesEveryField()
    {
        ContainerLayout layout;
        const QByteArray content = testsupport::randomBytes(1000, 7);
        const QByteArray bytes = ContainerWriter::container(fullContents(), content, &layout);
        // A container below the minimum would not get as far as its fields, so this is checked
        // before the parse.
        QVERIFY(bytes.size() >= HeaderParser::MinimumFileBytes);

        ContainerHeader h;
        common::Error e;
        QCOMPARE(parse(bytes, bytes.size(), h, e), Outcome::Parsed);
        QCOMPARE(h.magic, QStringLiteral("ZELABOOK4"));
        QCOMPARE(h.companion, QStringLiteral("ZELPACK1"));
        QCOMPARE(h.abn, qint64(-123456));
        QCOMPARE(h.title, fullContents().title);
        // The length counts bytes, and UTF-16 takes two for each QChar.
        QCOMPARE(h.titleLength, fullContents().title.size() * 2);
        QCOMPARE(h.tableOffset, layout.tableAt);
        QCOMPARE(h.properties.value("view-type"), QStringLiteral("application/pdf")); // the later pair wins
        QCOMPARE(h.properties.value("author"), QStringLiteral("A. Writer"));
        QCOMPARE(h.texts4, (QStringList{"first", "", "third"}));
        QCOMPARE(h.texts5, QStringList{"five"});
        QCOMPARE(h.pairs6.size(), 2);
        // The pair lists keep repeated keys in file order, unlike the properties.
        QCOMPARE(h.pairs6.at(1), ContainerHeader::Pair("k6", "w6"));
        QCOMPARE(h.pairs7.at(0), ContainerHeader::Pair("k7", ""));
        QVERIFY(h.pairs8.isEmpty());
        QCOMPARE(h.pair9, ContainerHeader::Pair("new", "2"));
        QCOMPARE(h.records10.size(), 2);
        QCOMPARE(h.records10.at(0).text, QStringLiteral("record one"));
        QCOMPARE(h.records10.at(1).d, -4);
        QCOMPARE(h.passOver.marks6.size(), 2);
        QCOMPARE(h.passOver.marks6.at(1).b, qint64(10));
        QCOMPARE(h.contentStart, layout.contentStart);
        QCOMPARE(h.contentLength, qint64(content.size()));
        // Compares everything from the content start to the end of the file, so a start that is
        // off by one byte fails, and so would bytes after the content.
        QCOMPARE(bytes.mid(int(h.contentStart)), content);
    }

    // Absent sections leave no bytes: the reader must not step into the next one.
    void sectionPresence_data()
    {
        QTest::addColumn<int>("section");
        QTest::addColumn<qint64>("offset");
        QTest::addColumn<int>("length");
        // An offset or a length of 0 is enough to make a section absent, whatever the other field
        // says; the first three rows cover both ways and the two together.
        QTest::newRow("offset 0, length set") << 4 << qint64(0) << 40;
        QTest::newRow("offset set, length 0") << 4 << qint64(4242) << 0;
        QTest::newRow("both 0") << 4 << qint64(0) << 0;
        QTest::newRow("opaque section 1") << 1 << qint64(0) << 24;
        QTest::newRow("properties") << 3 << qint64(999) << 0;
    }
    void sectionPresence()
    {
        QFETCH(int, section);
        QFETCH(qint64, offset);
        QFETCH(int, length);
        ContainerContents contents = fullContents();
        // Marks the section as absent and gives the offset and length that its table entry shall
        // carry.
        contents.absent.insert(section, {offset, length});
        const QByteArray bytes = ContainerWriter::container(contents, "content");

        ContainerHeader h;
        common::Error e;
        QCOMPARE(parse(bytes, bytes.size(), h, e), Outcome::Parsed);
        // Sections 5 and 10 come after the absent one. If the parser read bytes for a section that
        // is not there, these would come out shifted.
        QCOMPARE(h.texts5, QStringList{"five"});
        QCOMPARE(h.records10.size(), 2);
        QCOMPARE(h.texts4.isEmpty(), section == 4);
        QCOMPARE(h.section1.isEmpty(), section == 1);
        // "text" is not among the values written to the file: without section 3 the parser
        // supplies it itself.
        QCOMPARE(h.properties.value("view-type"), section == 3 ? QStringLiteral("text") : QStringLiteral("application/pdf"));
        QCOMPARE(bytes.mid(int(h.contentStart)), QByteArray("content"));
    }

    // An index size that is no multiple of 12 counts whole items only: 47 / 12 gives 3. Section 5
    // must still be found, so the odd 11 bytes may not move the reader.
    void indexSizeRoundsDown()
    {
        ContainerLayout layout;
        QByteArray bytes = ContainerWriter::container(fullContents(), "x", &layout);
        // Three items in section 4: 36 index bytes, plus 11 that make no fourth item.
        patch<qint32>(bytes, layout.sectionAt[4] + 4, 36 + 11);
        ContainerHeader h;
        common::Error e;
        QCOMPARE(parse(bytes, bytes.size(), h, e), Outcome::Parsed);
        QCOMPARE(h.texts4, (QStringList{"first", "", "third"}));
        QCOMPARE(h.texts5, QStringList{"five"});
    }

    // Lengths and counts come from the file. Those that can not fit fail at once, even
    // while the content has not arrived: no waiting for bytes that can not exist, no
    // allocation by them.
    void untrustedFields_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<qint64>("value");
        // The file size is not known here, so for "table" and "base" a value of 1 is a marker that
        // the test replaces with the size plus one. The value of "start" is not used at all.
        const qint64 huge32 = std::numeric_limits<qint32>::max();
        const qint64 big64 = std::numeric_limits<qint64>::max();
        QTest::newRow("negative title length") << "title" << qint64(-2);
        QTest::newRow("title beyond the file") << "title" << huge32;
        QTest::newRow("table beyond the file") << "table" << qint64(1);
        QTest::newRow("negative table offset") << "table" << qint64(-8);
        QTest::newRow("huge table offset") << "table" << big64;
        QTest::newRow("content base beyond the file") << "base" << qint64(1);
        QTest::newRow("content base negative") << "base" << qint64(-1);
        QTest::newRow("content base huge") << "base" << big64;
        QTest::newRow("content start beyond the file") << "start" << qint64(0);
        // These counts and sizes lie near the top of 32 bits, where multiplying by an item size in
        // 32-bit arithmetic would overflow.
        QTest::newRow("block 1 count huge") << "block1" << huge32 - 7;
        QTest::newRow("block 1 count negative") << "block1" << qint64(-16);
        QTest::newRow("block 2 size huge") << "block2" << huge32;
        QTest::newRow("block 2 size too small") << "block2" << qint64(2);
        QTest::newRow("block 3 size under 4") << "block3" << qint64(2);
        QTest::newRow("block 3 size huge") << "block3" << huge32;
        QTest::newRow("block 6 count huge") << "block6" << huge32;
        QTest::newRow("section 1 longer than the file") << "entry1" << huge32;
        QTest::newRow("section 1 negative length") << "entry1" << qint64(-5);
        QTest::newRow("section 3 shorter than its items") << "entry3" << qint64(8);
        QTest::newRow("index size huge") << "index3" << huge32;
        QTest::newRow("index size negative") << "index3" << qint64(-12);
        QTest::newRow("item length huge") << "item3" << huge32;
        QTest::newRow("item length negative") << "item3" << qint64(-1);
        QTest::newRow("record shorter than its fields") << "item10" << qint64(4);
    }
    void untrustedFields()
    {
        QFETCH(QString, field);
        QFETCH(qint64, value);
        ContainerLayout layout;
        // The large content makes the file much longer than what the first parse below can read,
        // so a parser that waits for the missing part shows up as TryLater.
        QByteArray bytes = ContainerWriter::container(fullContents(), testsupport::randomBytes(300000, 3), &layout);
        const qint64 size = bytes.size();
        // Each branch overwrites one field of an otherwise valid container, so a failure comes
        // from that field. A name without a branch stops the test instead of passing an unpatched
        // file.
        if (field == "title")
            patch<qint32>(bytes, layout.titleLengthAt, qint32(value));
        else if (field == "table")
            patch<qint64>(bytes, layout.tableOffsetAt, value == 1 ? size + 1 : value);
        else if (field == "base")
            patch<qint64>(bytes, layout.contentBaseAt, value == 1 ? size + 1 : value);
        else if (field == "start")
            patch<qint64>(bytes, layout.contentBaseAt, size); // K still adds its 512
        else if (field == "block1")
            patch<qint32>(bytes, layout.passOverAt, qint32(value));
        else if (field == "block2")
            patch<qint32>(bytes, layout.passOverAt + 20, qint32(value));
        else if (field == "block3")
            patch<qint32>(bytes, layout.fillerSizeAt, qint32(value));
        else if (field == "block6")
            patch<qint32>(bytes, layout.tableAt - 4 - 30, qint32(value));
        else if (field == "entry1")
            patch<qint32>(bytes, entryAt(layout, 1) + 8, qint32(value));
        else if (field == "entry3")
            patch<qint32>(bytes, entryAt(layout, 3) + 8, qint32(value));
        else if (field == "index3")
            patch<qint32>(bytes, layout.sectionAt[3] + 4, qint32(value));
        else if (field == "item3")
            patch<qint32>(bytes, layout.sectionAt[3] + 8 + 8, qint32(value));
        else if (field == "item10")
            patch<qint32>(bytes, layout.sectionAt[10] + 8 + 8, qint32(value));
        else
            QFAIL("unknown field");

        ContainerHeader h;
        common::Error e;
        // At least the minimum, since with less the parser would ask for more bytes before it
        // looks at the patched field.
        const qint64 headerOnly = qMax(HeaderParser::MinimumFileBytes, layout.headerSize);
        // First with the header alone: the answer must be Failed already, not TryLater. Then with
        // the whole file, where the outcome has to be the same.
        QCOMPARE(parse(bytes, headerOnly, h, e), Outcome::Failed);
        QCOMPARE(parse(bytes, bytes.size(), h, e), Outcome::Failed);
    }

    // Counts that fit in a file of several GiB still announce lists too large to hold:
    // they fail at once instead of exhausting memory.
    void countsTooLargeToKeep_data()
    {
        QTest::addColumn<QString>("field");
        QTest::newRow("block 1 values") << "block1";
        QTest::newRow("block 2 records") << "block2";
        QTest::newRow("block 6 records") << "block6";
        QTest::newRow("section 3 items") << "index3";
    }
    void countsTooLargeToKeep()
    {
        QFETCH(QString, field);
        ContainerLayout layout;
        QByteArray bytes = ContainerWriter::container(fullContents(), "x", &layout);
        // For section 3 this is an index size in bytes: 2147483647 / 12 is over 178 million items,
        // yet the index would fit in a file of 4 GiB.
        const qint32 huge = std::numeric_limits<qint32>::max();
        if (field == "block1")
            patch<qint32>(bytes, layout.passOverAt, huge);
        else if (field == "block2")
            patch<qint32>(bytes, layout.passOverAt + 24, huge);
        else if (field == "block6")
            patch<qint32>(bytes, layout.tableAt - 4 - 30, huge);
        else
            patch<qint32>(bytes, layout.sectionAt[3] + 4, huge);
        // The claimed size is the largest a container can have, so a check against the file size
        // alone would let these counts through.
        HugeDevice device(bytes, LargestContainer);
        QVERIFY(device.open(QIODevice::ReadOnly));
        ContainerHeader h;
        common::Error e;
        HeaderParser::parse(&device, h, e);
        QCOMPARE(outcomeOf(e), Outcome::Failed);
    }

    // A header may take 64 MiB in all: fields that fit in a file of several GiB, alone or
    // together, are refused before the reader holds them.
    void hugeHeader_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<qint64>("size");
        // Both this title and a second one of the same length, 3.4 GB together, would fit in the
        // 3.76 GB file, so the file size gives no reason to refuse it.
        QTest::newRow("title of 1.7 GB") << "title" << qint64(3760000000);
        // One title of 40 MiB is below the limit of 64 MiB; two make 80 MiB. The row needs a limit
        // on the sum, not on single fields.
        QTest::newRow("title of 40 MiB, twice") << "title40" << (qint64(200) << 20);
        QTest::newRow("block 3 of 1 GiB") << "block3" << (qint64(3) << 30);
        QTest::newRow("section 1 of 1 GiB") << "entry1" << (qint64(3) << 30);
        QTest::newRow("item of 1 GiB") << "item3" << (qint64(3) << 30);
        // No field is patched for "size": the container is valid, and just the claimed size is one
        // byte over what 32-bit offsets can reach.
        QTest::newRow("larger than a container") << "size" << LargestContainer + 1;
    }
    void hugeHeader()
    {
        QFETCH(QString, field);
        QFETCH(qint64, size);
        ContainerLayout layout;
        QByteArray bytes = ContainerWriter::container(fullContents(), "x", &layout);
        // 2^30 still fits in a signed 32-bit field, so the length is a plausible positive number
        // and not refused for its sign.
        const qint32 gib = qint32(1) << 30;
        if (field == "title")
            patch<qint32>(bytes, layout.titleLengthAt, qint32(1700000000));
        else if (field == "title40")
            patch<qint32>(bytes, layout.titleLengthAt, qint32(40) << 20);
        else if (field == "block3")
            patch<qint32>(bytes, layout.fillerSizeAt, gib);
        else if (field == "entry1")
            patch<qint32>(bytes, entryAt(layout, 1) + 8, gib);
        else if (field == "item3")
            patch<qint32>(bytes, layout.sectionAt[3] + 8 + 8, gib);
        HugeDevice device(bytes, size);
        QVERIFY(device.open(QIODevice::ReadOnly));
        // Taken after the container is built, so that its memory does not count as growth caused
        // by the parser.
        const qint64 peakBefore = peakResidentBytes();
        ContainerHeader h;
        common::Error e;
        HeaderParser::parse(&device, h, e);
        QCOMPARE(outcomeOf(e), Outcome::Failed);
        // The outcome alone would not show a parser that reads the field first and refuses it
        // afterwards; the growth of the peak does. The parser's message is printed if the check
        // fails.
        QVERIFY2(peakResidentBytes() - peakBefore < (qint64(64) << 20), qPrintable(e.message()));
    }

    void trickle_data()
    {
        QTest::addColumn<int>("missing"); // bytes short of the whole header
        QTest::addColumn<Outcome>("outcome");
        // Negative numbers are markers, not distances: -1 is an empty download, -2 one byte less
        // than the minimum, and -3 a point inside section 2. trickle() turns them into sizes.
        QTest::newRow("nothing yet") << -1 << Outcome::TryLater;
        QTest::newRow("one byte short of the minimum") << -2 << Outcome::TryLater;
        QTest::newRow("last header byte missing") << 1 << Outcome::TryLater;
        QTest::newRow("half the header") << -3 << Outcome::TryLater;
        // The content has not arrived here, so the header must parse without any of it.
        QTest::newRow("whole header") << 0 << Outcome::Parsed;
    }
    void trickle()
    {
        QFETCH(int, missing);
        QFETCH(Outcome, outcome);
        ContainerContents contents = fullContents();
        // A header larger than the minimum, so that the parse itself runs into missing bytes.
        contents.opaque2 = testsupport::randomBytes(300000, 5);
        ContainerLayout layout;
        const QByteArray bytes = ContainerWriter::container(contents, testsupport::randomBytes(5000, 9), &layout);
        // Right for 0 and 1 as it stands; the markers below replace it.
        qint64 available = layout.headerSize - missing;
        if (missing == -1)
            available = 0;
        else if (missing == -2)
            available = HeaderParser::MinimumFileBytes - 1;
        else if (missing == -3)
            available = layout.sectionAt[2] + 1000;
        ContainerHeader h;
        common::Error e;
        QCOMPARE(parse(bytes, available, h, e), outcome);
    }

    void sourceProblems_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("readError");
        QTest::addColumn<Outcome>("outcome");
        const QByteArray valid = ContainerWriter::container(fullContents(), "pdf");
        QTest::newRow("empty file") << QByteArray() << false << Outcome::Failed;
        // The bytes are all there, but the file is cut short. The parser still answers TryLater,
        // while an empty file fails at once.
        QTest::newRow("200,832 bytes, complete") << valid.left(200832) << false << Outcome::TryLater;
        QTest::newRow("read error") << valid << true << Outcome::Failed;
    }
    void sourceProblems()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, readError);
        QFETCH(Outcome, outcome);
        // All bytes are available, so the outcome depends on the size of the file or on the read
        // error, not on a download.
        testsupport::TrickleDevice device(bytes, bytes.size());
        device.open(QIODevice::ReadOnly);
        if (readError)
            device.fail(QStringLiteral("disk on fire"));
        ContainerHeader h;
        common::Error e;
        HeaderParser::parse(&device, h, e);
        QCOMPARE(outcomeOf(e), outcome);
        // The device's own error text must reach the caller unchanged.
        if (readError)
            QCOMPARE(e.message(), QStringLiteral("disk on fire"));
    }

    // Inputs the fuzzer found, kept so they stay fixed.
    void fuzzFindings_data()
    {
        QTest::addColumn<QString>("name");
        const QString folder = QFINDTESTDATA("data");
        const QStringList names = folder.isEmpty() ? QStringList() : QDir(folder).entryList({"*.zel"}, QDir::Files);
        for (const QString& name : names)
            QTest::newRow(qPrintable(name)) << QDir(folder).filePath(name);
        // A data function without rows would leave QFETCH nothing to fetch, so a row with an empty
        // name stands in and the test skips itself.
        if (names.isEmpty())
            QTest::newRow("none") << QString();
    }
    void fuzzFindings()
    {
        QFETCH(QString, name);
        if (name.isEmpty())
            QSKIP("no fuzzer findings recorded");
        QFile file(name);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QByteArray bytes = file.readAll();
        // Pads with zeros as the fuzz target does, so a recorded input takes the same path here as
        // it did there.
        if (bytes.size() < HeaderParser::MinimumFileBytes)
            bytes.append(QByteArray(int(HeaderParser::MinimumFileBytes - bytes.size()), '\0'));
        ContainerHeader h;
        common::Error e;
        parse(bytes, bytes.size(), h, e);
        // Parsed and Failed are both fine. TryLater is not: with every byte there, a caller would
        // wait for data that does not come.
        QVERIFY(outcomeOf(e) != Outcome::TryLater);
    }
};

// Runs with a QCoreApplication, so the test needs no display.
QTEST_GUILESS_MAIN(tst_HeaderParser)
#include "tst_headerparser.moc"
