// Chapters given the html element's direction on their body: the scan over odd and hostile
// markup, and the zip made of them over a device whose bytes arrive late.
#include "DirectedZipDevice.h"
#include "ZipArchive.h"

#include <QBuffer>
#include <QTest>

using folion::DirectedZipDevice;
namespace zipfile = folion::zipfile;

// QTest runs a slot once for each row of the slot with the same name ending in _data.
class TestDirectedZip : public QObject
{
    Q_OBJECT

private slots:
    void mended_data();
    void mended();
    void hostileMarkupEndsPadded_data();
    void hostileMarkupEndsPadded();
    void zipOverLateBytes();
};

void TestDirectedZip::mended_data()
{
    QTest::addColumn<QByteArray>("chapter");
    QTest::addColumn<QByteArray>("body"); // the body tag's name, the last in the text
    QTest::addColumn<QByteArray>("dir");  // what it gets; empty: the chapter is only padded
    const QByteArray head = "<?xml version=\"1.0\"?>\n<!DOCTYPE html>\n";
    QTest::newRow("html rtl") << head + "<html xmlns=\"x\" dir=\"rtl\"><head/><body>t</body></html>"
                              << QByteArray("<body") << QByteArray("rtl");
    // The value is trimmed and put in lower case, so ' RTL ' comes out as rtl, while the tag keeps
    // the case it was written in.
    QTest::newRow("upper case, single quotes, spaces") << QByteArray("<HTML DIR = ' RTL '><BODY class=a>t</BODY></HTML>")
                                                       << QByteArray("<BODY") << QByteArray("rtl");
    QTest::newRow("ltr") << QByteArray("<html dir=\"ltr\"><body>t</body></html>") << QByteArray("<body") << QByteArray("ltr");
    QTest::newRow("auto") << QByteArray("<html dir=\"auto\"><body>t</body></html>") << QByteArray("<body") << QByteArray("auto");
    QTest::newRow("prefixed") << QByteArray("<h:html xmlns:h=\"x\" dir=\"rtl\"><h:body>t</h:body></h:html>")
                              << QByteArray("<h:body") << QByteArray("rtl");
    // The scan must pass over the body in the comment and the one in the CDATA section. The test
    // finds the real tag because it is the last "<body" in the text.
    QTest::newRow("body in a comment, '>' in a value")
        << QByteArray("<html title=\"a>b\" dir=\"rtl\"><!-- <body> --><head><![CDATA[<body>]]></head><body>t</body></html>")
        << QByteArray("<body") << QByteArray("rtl");
    // From here on no direction is handed down: the chapter must come out unchanged, with the
    // padding after it.
    QTest::newRow("body has its own") << QByteArray("<html dir=\"rtl\"><body dir=\"ltr\">t</body></html>") << QByteArray() << QByteArray();
    QTest::newRow("html has none") << QByteArray("<html lang=\"fa\"><body>t</body></html>") << QByteArray() << QByteArray();
    QTest::newRow("a value the engine does not know") << QByteArray("<html dir=\"sideways\"><body>t</body></html>")
                                                      << QByteArray() << QByteArray();
    QTest::newRow("no body") << QByteArray("<html dir=\"rtl\"><bodyx>t</bodyx></html>") << QByteArray() << QByteArray();
    QTest::newRow("empty") << QByteArray() << QByteArray() << QByteArray();
    QTest::newRow("cut in a tag") << QByteArray("<html dir=\"rtl\"><body class=\"x") << QByteArray() << QByteArray();
    QTest::newRow("cut in a comment") << QByteArray("<html dir=\"rtl\"><!-- <body>") << QByteArray() << QByteArray();
    // The length is given because the text holds zero bytes, at which the constructor would
    // otherwise stop.
    QTest::newRow("not text") << QByteArray("\x89PNG\r\n\x1a\n<<\0\0\xff", 13) << QByteArray() << QByteArray();
}

void TestDirectedZip::mended()
{
    QFETCH(QByteArray, chapter);
    QFETCH(QByteArray, body);
    QFETCH(QByteArray, dir);
    // The result grows by Padding whether or not a direction is inserted, so its size follows from
    // the chapter's size alone.
    QByteArray expected = chapter + QByteArray(DirectedZipDevice::Padding, ' ');
    if (!dir.isEmpty()) {
        // For <html dir="rtl"><body> this is 21, right behind "<body". The attribute with its
        // leading space takes 10 bytes and Padding - 10 spaces follow it, so the growth is again
        // Padding.
        const int at = chapter.lastIndexOf(body) + body.size();
        const QByteArray attribute = " dir=\"" + dir + "\"";
        expected = chapter.left(at) + attribute + QByteArray(DirectedZipDevice::Padding - attribute.size(), ' ')
                 + chapter.mid(at);
    }
    QCOMPARE(DirectedZipDevice::mended(chapter), expected);
}

void TestDirectedZip::hostileMarkupEndsPadded_data()
{
    QTest::addColumn<QByteArray>("chapter");
    // About a million bytes a row: a scan that went back to the start at each "<" would take far
    // too long here.
    const int n = 1 << 20;
    QTest::newRow("only <") << QByteArray(n, '<');
    QTest::newRow("open tags") << QByteArray("<a ").repeated(n / 3);
    QTest::newRow("open values") << QByteArray("<html dir=\"rtl\"><a b='").repeated(n / 20);
    QTest::newRow("comment starts") << QByteArray("<!--").repeated(n / 4);
    QTest::newRow("many tags, no body") << QByteArray("<html dir=\"rtl\">") + QByteArray("<p x=\"1\"/>").repeated(n / 10);
    // Zero bytes stand between the letters, so no html tag is recognised; the length is given for
    // their sake.
    QTest::newRow("UTF-16") << QByteArray("\xff\xfe<\0h\0t\0m\0l\0", 12);
}

// Bounded forward scans: each of these ends, only padded (spaces of their own width).
void TestDirectedZip::hostileMarkupEndsPadded()
{
    QFETCH(QByteArray, chapter);
    const QByteArray out = DirectedZipDevice::mended(chapter);
    // Size and beginning together show that nothing was inserted or lost inside the chapter.
    QCOMPARE(out.size(), chapter.size() + DirectedZipDevice::Padding);
    QVERIFY(out.startsWith(chapter));
}

namespace {

// A zip of stored entries.
QByteArray storedZip(const QList<QPair<QByteArray, QByteArray>>& entries)
{
    QByteArray zip;
    QByteArray directory;
    for (const auto& e : entries) {
        const quint32 crc = zipfile::crcOf(e.second);
        // Must come before the entry is added: zip.size() is still the offset at which its local
        // header will start.
        directory += zipfile::centralRecord(e.first, quint32(e.second.size()), crc, quint32(zip.size()));
        zip += zipfile::localHeader(e.first, quint32(e.second.size()), crc) + e.second;
    }
    // The directory follows the entries, so the size of the entries is also the offset at which it
    // starts.
    return zip + directory + zipfile::endRecord(entries.size(), quint32(directory.size()), quint32(zip.size()));
}

// The bytes of a buffer up to `arrived`; reads beyond give nothing yet.
class LateDevice : public QBuffer
{
public:
    qint64 arrived = 0;

protected:
    qint64 readData(char* data, qint64 maxSize) override
    {
        // With 30 bytes arrived, a read of 100 at 20 gives 10 and a read at 30 gives 0, which is
        // neither an error nor an end the test could mistake for one.
        return pos() >= arrived ? 0 : QBuffer::readData(data, qMin(maxSize, arrived - pos()));
    }
};

// Reads on while bytes come, since one read may give fewer than asked. The result is shorter than
// `length` when the device has no more to give.
QByteArray readAll(QIODevice* device, qint64 at, qint64 length)
{
    device->seek(at);
    QByteArray out(int(length), '\0');
    qint64 got = 0;
    while (got < length) {
        const qint64 n = device->read(out.data() + got, length - got);
        if (n <= 0)
            break;
        got += n;
    }
    out.truncate(int(got));
    return out;
}

} // namespace

// The central directory waits for its bytes; a chapter's copy for its own, and a chapter is
// found through the new directory at its new place with its direction.
void TestDirectedZip::zipOverLateBytes()
{
    const QByteArray chapter = "<html dir=\"rtl\"><body><p>t</p></body></html>";
    const QByteArray picture(4000, 'x');
    const QByteArray bytes = storedZip({{"mimetype", "application/epub+zip"}, {"OEBPS/ch1.xhtml", chapter},
                                        {"OEBPS/plate.png", picture}});
    LateDevice source;
    source.setData(bytes);
    // Unbuffered, so that QIODevice keeps no bytes of its own and each read meets the present
    // value of `arrived`.
    source.open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    DirectedZipDevice* made = nullptr;
    QCOMPARE(DirectedZipDevice::make(&source, nullptr, &made), DirectedZipDevice::Missing);
    source.arrived = 30; // the first header only
    QCOMPARE(DirectedZipDevice::make(&source, nullptr, &made), DirectedZipDevice::Missing);
    // The directory at the end has arrived, the chapter not yet.
    const qint64 chapterEnd = bytes.indexOf(chapter) + chapter.size();
    source.arrived = bytes.size();
    QCOMPARE(DirectedZipDevice::make(&source, nullptr, &made), DirectedZipDevice::Made);
    // Declared after `source`, so the device goes first and never outlives what it reads from.
    std::unique_ptr<DirectedZipDevice> device(made);
    // The archive's own bytes stay where they were; what is new comes after them.
    QCOMPARE(readAll(device.get(), 0, bytes.size()), bytes);

    zipfile::Zip zip;
    bool ok = false;
    QCOMPARE(zipfile::readZip(device.get(), &zip, &ok), zipfile::Read::Done);
    QVERIFY(ok);
    QCOMPARE(int(zip.entries.size()), 3);
    const zipfile::Entry& copy = zip.entries[zip.byName.at("OEBPS/ch1.xhtml")];
    // The chapter's entry now points behind the old archive, while the picture's below still
    // points into it.
    QVERIFY(copy.localOffset >= quint32(bytes.size()));
    const zipfile::Entry& plate = zip.entries[zip.byName.at("OEBPS/plate.png")];
    QVERIFY(plate.localOffset < quint32(bytes.size()));

    // One byte short of the chapter's end is enough to hold back its copy, though its directory
    // entry has been read.
    source.arrived = chapterEnd - 1;
    QByteArray data;
    bool broken = false;
    // The chapter's own bytes: still on their way.
    QCOMPARE(int(zipfile::entryData(device.get(), copy, device->size(), 1 << 20, &data, &broken)), int(zipfile::Read::Missing));
    source.arrived = bytes.size();
    QCOMPARE(zipfile::entryData(device.get(), copy, device->size(), 1 << 20, &data, &broken), zipfile::Read::Done);
    QVERIFY(!broken);
    QCOMPARE(data, DirectedZipDevice::mended(chapter));
    // The quote ends the pattern, not ">", because padding spaces stand between the attribute and
    // the end of the tag.
    QVERIFY(data.contains("<body dir=\"rtl\""));

    // Not a zip: left alone.
    QBuffer notZip;
    notZip.setData(QByteArray(100, 'a'));
    notZip.open(QIODevice::ReadOnly);
    QCOMPARE(DirectedZipDevice::make(&notZip, nullptr, &made), DirectedZipDevice::NotNeeded);
}

QTEST_GUILESS_MAIN(TestDirectedZip)
#include "tst_directedzip.moc"
