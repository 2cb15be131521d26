/*
 * Plans and serves a virtual tail for an EPUB in which chapters appear again with their direction
 * on the body tag. make() reads the central directory and lays the tail out as adjoining pieces: a
 * header and a copy for each chapter it takes, a run of zeros, then the new directory. Chapter
 * text is left for later: readAppendix() finds the piece for an offset and copyOf() builds the
 * copy it needs, keeping only the latest one. Sizes are written down before the contents exist, so
 * mended() has to add exactly Padding bytes on every path.
 */
#include "DirectedZipDevice.h"

#include <QDebug>

#include <algorithm>
#include <cstring>

namespace folion {

using namespace zipfile;

namespace {

// The engine reads a chapter whole; one larger than this is left as it is.
const qint64 MaxChapterBytes = 64 * 1024 * 1024;
// Zeros between the copies and the directory: a reader looking for the directory reads up to
// 64 KiB from the end (the longest comment), and would wait for chapters still on their way.
const qint64 GapBytes = 0xFFFF + 22 + 64;

bool isChapterName(const QByteArray& name)
{
    const QByteArray lower = name.toLower();
    return lower.endsWith(".xhtml") || lower.endsWith(".html") || lower.endsWith(".htm") || lower.endsWith(".xht");
}

bool isNameChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ':' || c == '-'
        || c == '_' || c == '.';
}

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// One start tag: its local name, where the name ends, its dir attribute (lower case), and
// the index just past it; false when the text ends inside it.
struct StartTag
{
    QByteArray name;
    int nameEnd = 0;
    bool hasDir = false;
    QByteArray dir;
    int end = 0;
};

// Expects '<' at index at; the caller has already stepped over comments and closing tags. A quoted
// value is passed as a whole, so a '>' inside it does not end the tag. If dir is repeated, the
// last value stays.
bool readStartTag(const QByteArray& text, int at, StartTag* tag)
{
    const int n = text.size();
    int i = at + 1;
    while (i < n && isNameChar(text[i]))
        ++i;
    QByteArray name = text.mid(at + 1, i - at - 1);
    // A namespace prefix is cut from the name but not from nameEnd: "<xhtml:body>" gives "body",
    // with nameEnd behind the whole "xhtml:body".
    const int colon = name.lastIndexOf(':');
    tag->name = (colon >= 0 ? name.mid(colon + 1) : name).toLower();
    tag->nameEnd = i;
    while (i < n) {
        while (i < n && isSpace(text[i]))
            ++i;
        if (i >= n)
            return false;
        if (text[i] == '>' || text[i] == '/') {
            const int close = text.indexOf('>', i);
            if (close < 0)
                return false;
            tag->end = close + 1;
            return true;
        }
        const int nameStart = i;
        while (i < n && !isSpace(text[i]) && text[i] != '=' && text[i] != '>' && text[i] != '/')
            ++i;
        const QByteArray attribute = text.mid(nameStart, i - nameStart).toLower();
        while (i < n && isSpace(text[i]))
            ++i;
        QByteArray value;
        if (i < n && text[i] == '=') {
            ++i;
            while (i < n && isSpace(text[i]))
                ++i;
            if (i >= n)
                return false;
            if (text[i] == '"' || text[i] == '\'') {
                const int close = text.indexOf(text[i], i + 1);
                if (close < 0)
                    return false;
                value = text.mid(i + 1, close - i - 1);
                i = close + 1;
            } else {
                const int valueStart = i;
                while (i < n && !isSpace(text[i]) && text[i] != '>')
                    ++i;
                value = text.mid(valueStart, i - valueStart);
            }
        }
        if (attribute == "dir") {
            tag->hasDir = true;
            tag->dir = value.trimmed().toLower();
        }
        if (i == nameStart)
            ++i; // a stray character: step over it
    }
    return false;
}

} // namespace

// Remembers the html element's dir on the way and decides at the first body start tag. The return
// paths differ in where the extra bytes go, not in how many there are.
QByteArray DirectedZipDevice::mended(const QByteArray& chapter)
{
    const QByteArray padding(Padding, ' ');
    // Text in UTF-16 is left as it is, padded with spaces of its own width.
    const bool utf16le = chapter.startsWith("\xff\xfe") || chapter.startsWith(QByteArray("<\0", 2));
    const bool utf16be = chapter.startsWith("\xfe\xff") || chapter.startsWith(QByteArray("\0<", 2));
    if (utf16le || utf16be) {
        QByteArray spaces;
        // Twelve one-byte spaces would read as six U+2020 characters in this encoding. Six
        // two-byte spaces also add 12 bytes and stay spaces.
        for (int k = 0; k < Padding / 2; ++k)
            spaces += utf16le ? QByteArray(" \0", 2) : QByteArray("\0 ", 2);
        return chapter + spaces;
    }
    QByteArray htmlDir;
    int i = 0;
    while (true) {
        i = chapter.indexOf('<', i);
        if (i < 0 || i + 1 >= chapter.size())
            return chapter + padding;
        const char next = chapter[i + 1];
        // Comments, CDATA sections and processing instructions are jumped as a whole, so a "<body"
        // written inside one is not taken for the element.
        const char* skipTo = nullptr;
        if (chapter.mid(i, 4) == "<!--")
            skipTo = "-->";
        else if (chapter.mid(i, 9) == "<![CDATA[")
            skipTo = "]]>";
        else if (next == '?')
            skipTo = "?>";
        else if (next == '!' || next == '/')
            skipTo = ">";
        if (skipTo) {
            const int at = chapter.indexOf(skipTo, i + 2);
            if (at < 0)
                return chapter + padding;
            i = at + int(qstrlen(skipTo));
            continue;
        }
        StartTag tag;
        if (!readStartTag(chapter, i, &tag))
            return chapter + padding;
        if (tag.name == "html" && tag.hasDir) {
            htmlDir = tag.dir;
        } else if (tag.name == "body") {
            // Accepting just these three values also bounds the length. The attribute takes 7
            // bytes besides its value, so a value of more than five letters would outgrow Padding
            // and break the size already promised in the directory.
            if (tag.hasDir || (htmlDir != "rtl" && htmlDir != "ltr" && htmlDir != "auto"))
                return chapter + padding;
            QByteArray attribute = " dir=\"" + htmlDir + "\"";
            // Spaces fill the attribute up to Padding: dir="rtl" with its leading space is 10
            // bytes and gets two more, dir="auto" is 11 and gets one.
            attribute += QByteArray(Padding - attribute.size(), ' ');
            return chapter.left(tag.nameEnd) + attribute + chapter.mid(tag.nameEnd);
        }
        i = tag.end;
    }
}

DirectedZipDevice::Outcome DirectedZipDevice::make(QIODevice* source, QObject* parent, DirectedZipDevice** made)
{
    *made = nullptr;
    const qint64 saved = source->pos();
    Zip zip;
    bool ok = false;
    const Read r = readZip(source, &zip, &ok);
    source->seek(saved);
    if (r == Read::Missing)
        return Missing;
    if (r == Read::Failed || !ok)
        return NotNeeded;

    std::vector<Entry> copied;
    std::vector<Piece> pieces;
    QByteArray directory;
    qint64 at = 0;
    for (const Entry& e : zip.entries) {
        // In a central directory record the flags are at offset 8, and bit 0 marks an encrypted
        // entry. Methods 0 and 8 are stored and deflated. The record of an entry passed over goes
        // into the new directory unchanged, so it still points at the original bytes.
        const bool encrypted = e.record.size() >= 10 && (u16(e.record, 8) & 1);
        if (!isChapterName(e.name) || encrypted || (e.method != 0 && e.method != 8) || e.size > MaxChapterBytes) {
            directory += e.record;
            continue;
        }
        // The size limit above keeps this sum far from wrapping in 32 bits.
        const quint32 size = e.size + quint32(Padding);
        Piece header;
        header.start = at;
        // The engine does not check an entry's checksum, and a copy's is not known before
        // its bytes have arrived.
        header.bytes = localHeader(e.name, size, 0);
        header.length = header.bytes.size();
        // The directory must point at the local header, so the offset is taken before at moves on
        // to the copy. With a zip of 1000 bytes, a header of 50 and a chapter of 200, the header
        // is at 1000, the copy at 1050 and the next header at 1262.
        const qint64 offset = zip.size + at;
        at += header.length;
        Piece copy;
        copy.start = at;
        copy.length = size;
        copy.entry = int(copied.size());
        at += size;
        // The record's offset field has 32 bits. One chapter beyond that gives up the whole plan,
        // including the chapters already laid out.
        if (offset > 0xFFFFFFFFLL)
            return NotNeeded;
        directory += centralRecord(e.name, size, 0, quint32(offset));
        copied.push_back(e);
        pieces.push_back(std::move(header));
        pieces.push_back(std::move(copy));
    }
    Piece gap;
    gap.start = at;
    gap.length = GapBytes;
    pieces.push_back(std::move(gap));
    at += GapBytes;
    const qint64 directoryOffset = zip.size + at;
    // The end record has 16 bits for the number of entries and 32 for the directory's size and
    // offset. The number of entries stays the source's own, since each entry adds one record, old
    // or new.
    if (copied.empty() || directoryOffset + directory.size() > 0xFFFFFFFFLL || zip.entries.size() > 0xFFFF)
        return NotNeeded;
    Piece tail;
    tail.start = at;
    tail.bytes = directory + endRecord(int(zip.entries.size()), quint32(directory.size()), quint32(directoryOffset));
    tail.length = tail.bytes.size();
    pieces.push_back(std::move(tail));
    *made = new DirectedZipDevice(source, zip.size, std::move(copied), std::move(pieces), parent);
    return Made;
}

DirectedZipDevice::DirectedZipDevice(QIODevice* source, qint64 originalSize, std::vector<Entry> entries,
                                     std::vector<Piece> pieces, QObject* parent)
    : AppendedZipDevice(source, originalSize, parent)
    , m_entries(std::move(entries))
    , m_pieces(std::move(pieces))
{
    // The pieces adjoin without holes, so the end of the last one is the size of the whole
    // appendix.
    m_appendixSize = m_pieces.empty() ? 0 : m_pieces.back().start + m_pieces.back().length;
}

// Returns 1 once m_copy holds entry k, 0 when its bytes are not there or the source is gone or
// closed, and -1 when reading failed. Going back and forth between two chapters unpacks each of
// them again.
int DirectedZipDevice::copyOf(int k)
{
    if (m_copied == k)
        return 1;
    if (!m_source || !m_source->isOpen())
        return 0;
    const qint64 saved = m_source->pos();
    QByteArray chapter;
    bool broken = false;
    const Read r = entryData(m_source, m_entries[size_t(k)], m_originalSize, MaxChapterBytes, &chapter, &broken);
    m_source->seek(saved);
    if (r == Read::Missing)
        return 0;
    if (r == Read::Failed) {
        setErrorString(m_source->errorString());
        return -1;
    }
    if (broken) {
        // The engine would have failed on the entry as it was: it finds no text there.
        qWarning().noquote() << "EPUB: a chapter's bytes can not be read:" << QString::fromUtf8(m_entries[size_t(k)].name);
        chapter = QByteArray(int(m_entries[size_t(k)].size), ' ');
    }
    m_copy = mended(chapter);
    // readAppendix() copies by the piece's length, which is the directory's size plus Padding, so
    // the buffer must be exactly that long whatever number of bytes was unpacked.
    m_copy.resize(int(m_entries[size_t(k)].size) + Padding);
    m_copied = k;
    return 1;
}

qint64 DirectedZipDevice::readAppendix(qint64 offset, char* data, qint64 maxSize)
{
    // upper_bound gives the first piece that starts after offset, so the one before it is the
    // candidate. With starts at 0, 50 and 262, offset 60 leads to the piece at 50 and within
    // becomes 10.
    auto piece = std::upper_bound(m_pieces.begin(), m_pieces.end(), offset,
                                  [](qint64 value, const Piece& p) { return value < p.start; });
    if (piece == m_pieces.begin())
        return 0;
    --piece;
    const qint64 within = offset - piece->start;
    if (within >= piece->length)
        return 0;
    // A read stops at the end of its piece, so it may return less than was asked for; the next
    // read then begins in the following piece.
    const qint64 n = qMin(maxSize, piece->length - within);
    // A fixed piece without bytes is the gap: its zeros are written on request and never held in
    // memory.
    if (piece->entry < 0) {
        if (piece->bytes.isEmpty())
            std::memset(data, 0, size_t(n));
        else
            std::memcpy(data, piece->bytes.constData() + within, size_t(n));
        return n;
    }
    const int got = copyOf(piece->entry);
    if (got <= 0)
        return got;
    std::memcpy(data, m_copy.constData() + within, size_t(n));
    return n;
}

} // namespace folion
