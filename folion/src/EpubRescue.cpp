#include "EpubRescue.h"

#include <QDir>
#include <QIODevice>
#include <QRegularExpression>
#include <QUrl>
#include <QXmlStreamReader>

#include <zlib.h>

#include <algorithm>
#include <map>
#include <set>
#include <vector>

namespace folion {

namespace {

const qint64 EndRecordSize = 22;
const qint64 MaxComment = 0xFFFF;
const qint64 MaxPackageBytes = 16 * 1024 * 1024; // a package file is text of a few hundred KiB
const char* const ContainerName = "META-INF/container.xml";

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

enum class Read { Done, Missing, Failed };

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
        if (n == 0)
            return Read::Missing;
        got += n;
    }
    return Read::Done;
}

struct Entry
{
    QByteArray name;
    quint16 method = 0;
    quint32 compressedSize = 0;
    quint32 size = 0;
    quint32 localOffset = 0;
    QByteArray record; // the whole central directory record, as it stands
};

bool inflateRaw(const QByteArray& in, quint32 size, QByteArray* out)
{
    out->resize(int(size));
    z_stream z{};
    if (inflateInit2(&z, -MAX_WBITS) != Z_OK)
        return false;
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.constData()));
    z.avail_in = uInt(in.size());
    z.next_out = reinterpret_cast<Bytef*>(out->data());
    z.avail_out = uInt(size);
    const int result = inflate(&z, Z_FINISH);
    const bool ok = result == Z_STREAM_END && z.total_out == size;
    inflateEnd(&z);
    return ok;
}

// The uncompressed bytes of an entry.
Read entryData(QIODevice* device, const Entry& e, qint64 fileSize, QByteArray* out, bool* broken)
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
    const qint64 start = qint64(e.localOffset) + 30 + u16(header, 26) + u16(header, 28);
    if (start + e.compressedSize > fileSize || e.size > MaxPackageBytes || (e.method != 0 && e.method != 8)) {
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

// One tag of the package file, as found by a scan that skips comments and the like.
struct Tag
{
    QByteArray name; // local name, without prefix
    bool closing = false;
    int start = 0;   // byte span of the whole tag
    int end = 0;
    struct Attribute
    {
        QByteArray name;
        QString value; // entities resolved
        int valueStart = 0; // span of the raw value between the quotes
        int valueEnd = 0;
    };
    std::vector<Attribute> attributes;

    const Attribute* attribute(const char* wanted) const
    {
        for (const Attribute& a : attributes)
            if (a.name == wanted)
                return &a;
        return nullptr;
    }
};

QString unescape(const QByteArray& raw)
{
    // The XML reader resolves entities and character references the standard way.
    QXmlStreamReader reader(QByteArrayLiteral("<a v=\"") + raw + QByteArrayLiteral("\"/>"));
    while (!reader.atEnd()) {
        if (reader.readNext() == QXmlStreamReader::StartElement)
            return reader.attributes().value(QLatin1String("v")).toString();
    }
    return QString::fromUtf8(raw);
}

QByteArray localName(const QByteArray& name)
{
    const int colon = name.lastIndexOf(':');
    return colon >= 0 ? name.mid(colon + 1) : name;
}

// The tags of an XML text in order; false when it does not scan.
bool scanTags(const QByteArray& text, std::vector<Tag>* tags)
{
    int i = 0;
    const int n = text.size();
    auto skipTo = [&](const char* end) {
        const int at = text.indexOf(end, i);
        if (at < 0)
            return false;
        i = at + int(qstrlen(end));
        return true;
    };
    while (true) {
        i = text.indexOf('<', i);
        if (i < 0)
            return true;
        if (text.mid(i, 4) == "<!--") {
            if (!skipTo("-->"))
                return false;
            continue;
        }
        if (text.mid(i, 9) == "<![CDATA[") {
            if (!skipTo("]]>"))
                return false;
            continue;
        }
        if (text.mid(i, 2) == "<?") {
            if (!skipTo("?>"))
                return false;
            continue;
        }
        if (text.mid(i, 2) == "<!") {
            if (!skipTo(">"))
                return false;
            continue;
        }
        Tag tag;
        tag.start = i;
        int j = i + 1;
        if (j < n && text[j] == '/') {
            tag.closing = true;
            ++j;
        }
        const int nameStart = j;
        while (j < n && !QChar::isSpace(uchar(text[j])) && text[j] != '>' && text[j] != '/')
            ++j;
        tag.name = localName(text.mid(nameStart, j - nameStart));
        while (true) {
            while (j < n && QChar::isSpace(uchar(text[j])))
                ++j;
            if (j >= n)
                return false;
            if (text[j] == '>' || (text[j] == '/' && j + 1 < n && text[j + 1] == '>')) {
                j += text[j] == '>' ? 1 : 2;
                break;
            }
            const int attrStart = j;
            while (j < n && text[j] != '=' && !QChar::isSpace(uchar(text[j])) && text[j] != '>')
                ++j;
            Tag::Attribute a;
            a.name = localName(text.mid(attrStart, j - attrStart));
            while (j < n && QChar::isSpace(uchar(text[j])))
                ++j;
            if (j >= n || text[j] != '=')
                return false;
            ++j;
            while (j < n && QChar::isSpace(uchar(text[j])))
                ++j;
            if (j >= n || (text[j] != '"' && text[j] != '\''))
                return false;
            const char quote = text[j];
            const int close = text.indexOf(quote, j + 1);
            if (close < 0)
                return false;
            a.valueStart = j + 1;
            a.valueEnd = close;
            a.value = unescape(text.mid(j + 1, close - j - 1));
            tag.attributes.push_back(a);
            j = close + 1;
        }
        tag.end = j;
        tags->push_back(tag);
        i = j;
    }
}

QByteArray escape(const QString& value)
{
    return value.toHtmlEscaped().replace(QLatin1Char('\''), QLatin1String("&apos;")).toUtf8();
}

// Where an href of the package file points in the archive; empty when it leaves it.
QString resolve(const QString& packageDir, const QString& href)
{
    const QString decoded = QUrl::fromPercentEncoding(href.toUtf8());
    const QString joined = packageDir.isEmpty() ? decoded : packageDir + QLatin1Char('/') + decoded;
    const QString clean = QDir::cleanPath(joined);
    return clean.startsWith(QLatin1String("../")) || clean.startsWith(QLatin1Char('/')) ? QString() : clean;
}

struct Item
{
    QString id;
    QString href;      // as written
    QString cleanHref; // without fragment and query
    QString path;      // in the archive
    const Tag* tag = nullptr;
};

QByteArray localHeader(const QByteArray& name, const QByteArray& data, quint32 crc)
{
    QByteArray h;
    put32(h, 0x04034b50);
    put16(h, 20);                 // version needed
    put16(h, 0x0800);             // names in UTF-8
    put16(h, 0);                  // stored
    put16(h, 0);                  // time
    put16(h, 0x21);               // date 1980-01-01
    put32(h, crc);
    put32(h, quint32(data.size()));
    put32(h, quint32(data.size()));
    put16(h, quint32(name.size()));
    put16(h, 0);
    return h + name;
}

QByteArray centralRecord(const QByteArray& name, const QByteArray& data, quint32 crc, quint32 offset)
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
    put32(r, quint32(data.size()));
    put32(r, quint32(data.size()));
    put16(r, quint32(name.size()));
    put16(r, 0);                  // extra
    put16(r, 0);                  // comment
    put16(r, 0);                  // disk
    put16(r, 0);                  // internal attributes
    put32(r, 0);                  // external attributes
    put32(r, offset);
    return r + name;
}

quint32 crcOf(const QByteArray& data)
{
    return quint32(crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(data.constData()), uInt(data.size())));
}

struct Zip
{
    qint64 size = 0;
    std::vector<Entry> entries;
    std::map<QByteArray, size_t> byName;

    bool has(const QString& path) const { return byName.count(path.toUtf8()) > 0; }
};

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
    if (disk != 0 || count == 0xFFFF || cdOffset == 0xFFFFFFFF || qint64(cdOffset) + cdSize > endOffset)
        return Read::Done;
    QByteArray cd;
    r = readAt(device, cdOffset, cdSize, &cd);
    if (r != Read::Done)
        return r;
    qint64 p = 0;
    for (int k = 0; k < count; ++k) {
        if (p + 46 > cd.size() || u32(cd, p) != 0x02014b50)
            return Read::Done;
        Entry e;
        e.method = u16(cd, p + 10);
        e.compressedSize = u32(cd, p + 20);
        e.size = u32(cd, p + 24);
        const qint64 recordSize = 46 + u16(cd, p + 28) + u16(cd, p + 30) + u16(cd, p + 32);
        if (p + recordSize > cd.size())
            return Read::Done;
        e.localOffset = u32(cd, p + 42);
        e.name = cd.mid(int(p + 46), u16(cd, p + 28));
        e.record = cd.mid(int(p), int(recordSize));
        zip->byName[e.name] = zip->entries.size();
        zip->entries.push_back(e);
        p += recordSize;
    }
    *ok = true;
    return Read::Done;
}

QString rootFile(const QByteArray& container)
{
    QXmlStreamReader reader(container);
    while (!reader.atEnd()) {
        if (reader.readNext() == QXmlStreamReader::StartElement && reader.name() == QLatin1String("rootfile")) {
            const QString path = reader.attributes().value(QLatin1String("full-path")).toString();
            if (!path.isEmpty())
                return path;
        }
    }
    return QString();
}

QString freeName(const Zip& zip, const QString& packagePath)
{
    const QString base = packagePath.endsWith(QLatin1String(".opf"), Qt::CaseInsensitive) ? packagePath.chopped(4)
                                                                                          : packagePath;
    QString name = base + QStringLiteral(".cleaned.opf");
    for (int n = 2; zip.has(name); ++n)
        name = base + QStringLiteral(".cleaned%1.opf").arg(n);
    return name;
}

struct Edit
{
    int start;
    int end;
    QByteArray text;
};

} // namespace

EpubRescue::Result EpubRescue::inspect(QIODevice* device)
{
    Result result;
    const qint64 saved = device->pos();
    struct Restore
    {
        QIODevice* device;
        qint64 pos;
        ~Restore() { device->seek(pos); }
    } restore{device, saved};

    Zip zip;
    bool isZip = false;
    Read r = readZip(device, &zip, &isZip);
    if (r == Read::Missing) {
        result.outcome = Missing;
        return result;
    }
    if (r == Read::Failed || !isZip)
        return result;
    auto found = zip.byName.find(ContainerName);
    if (found == zip.byName.end()) {
        result.outcome = NotAnEpub;
        result.why = QStringLiteral("the archive has no META-INF/container.xml");
        return result;
    }
    QByteArray container;
    bool broken = false;
    r = entryData(device, zip.entries[found->second], zip.size, &container, &broken);
    if (r == Read::Missing) {
        result.outcome = Missing;
        return result;
    }
    if (r == Read::Failed)
        return result;
    const QString packagePath = broken ? QString() : rootFile(container);
    if (packagePath.isEmpty()) {
        result.outcome = Damaged;
        result.why = QStringLiteral("container.xml names no package file");
        return result;
    }
    found = zip.byName.find(packagePath.toUtf8());
    if (found == zip.byName.end()) {
        result.outcome = NotAnEpub;
        result.why = QStringLiteral("the package file %1 is not in the archive").arg(packagePath);
        return result;
    }
    QByteArray package;
    r = entryData(device, zip.entries[found->second], zip.size, &package, &broken);
    if (r == Read::Missing) {
        result.outcome = Missing;
        return result;
    }
    if (r == Read::Failed)
        return result;
    std::vector<Tag> tags;
    if (broken || !scanTags(package, &tags)) {
        result.outcome = Damaged;
        result.why = QStringLiteral("the package file %1 cannot be read").arg(packagePath);
        return result;
    }

    // Manifest items and spine entries.
    const int slash = packagePath.lastIndexOf(QLatin1Char('/'));
    const QString packageDir = slash >= 0 ? packagePath.left(slash) : QString();
    std::vector<Item> items;
    std::vector<const Tag*> spine;
    const Tag* spineTag = nullptr;
    QString section;
    for (const Tag& tag : tags) {
        if (tag.name == "manifest" || tag.name == "spine") {
            section = tag.closing ? QString() : QString::fromLatin1(tag.name);
            if (tag.name == "spine" && !tag.closing)
                spineTag = &tag;
            continue;
        }
        if (tag.closing)
            continue;
        if (section == QLatin1String("manifest") && tag.name == "item") {
            const Tag::Attribute* id = tag.attribute("id");
            const Tag::Attribute* href = tag.attribute("href");
            if (!id || !href)
                continue;
            Item item;
            item.id = id->value;
            item.href = href->value;
            const int cut = item.href.indexOf(QRegularExpression(QStringLiteral("[#?]")));
            item.cleanHref = cut >= 0 ? item.href.left(cut) : item.href;
            item.path = resolve(packageDir, item.cleanHref);
            item.tag = &tag;
            items.push_back(item);
        } else if (section == QLatin1String("spine") && tag.name == "itemref") {
            spine.push_back(&tag);
        }
    }
    std::map<QString, size_t> byId;
    for (size_t k = 0; k < items.size(); ++k)
        byId.emplace(items[k].id, k);
    auto present = [&zip](const Item& item) {
        return !item.path.isEmpty() && (zip.has(item.path) || zip.has(QString::fromUtf8(QUrl::toPercentEncoding(item.path, "/"))));
    };

    bool needed = false;
    for (const Item& item : items)
        needed = needed || item.cleanHref != item.href;
    for (const Tag* ref : spine) {
        const Tag::Attribute* idref = ref->attribute("idref");
        const auto it = idref ? byId.find(idref->value) : byId.end();
        needed = needed || it == byId.end() || !present(items[it->second]);
    }
    if (!needed)
        return result;

    // The cleaned package: every edit replaces a span of the original text.
    std::vector<Edit> edits;
    std::map<QString, size_t> firstForPath; // the item kept for each file
    std::set<QString> dropped;               // ids of items listed again for the same file
    for (size_t k = 0; k < items.size(); ++k) {
        Item& item = items[k];
        const auto first = firstForPath.emplace(item.path, k);
        if (!first.second && item.cleanHref != item.href) {
            dropped.insert(item.id);
            ++result.cleanedHrefs;
            edits.push_back({item.tag->start, item.tag->end, QByteArray()});
            continue;
        }
        if (item.cleanHref != item.href) {
            const Tag::Attribute* href = item.tag->attribute("href");
            edits.push_back({href->valueStart, href->valueEnd, escape(item.cleanHref)});
            ++result.cleanedHrefs;
        }
    }
    std::set<QString> inSpine;
    for (const Tag* ref : spine) {
        const Tag::Attribute* idref = ref->attribute("idref");
        const auto it = idref ? byId.find(idref->value) : byId.end();
        if (it == byId.end() || !present(items[it->second])) {
            result.leftOut << (it == byId.end() ? (idref ? idref->value : QStringLiteral("?")) : items[it->second].href);
            edits.push_back({ref->start, ref->end, QByteArray()});
            continue;
        }
        const Item& item = items[it->second];
        if (!inSpine.insert(item.path).second) {
            ++result.repeatedSections;
            edits.push_back({ref->start, ref->end, QByteArray()});
            continue;
        }
        if (dropped.count(item.id)) {
            const Item& kept = items[firstForPath[item.path]];
            edits.push_back({idref->valueStart, idref->valueEnd, escape(kept.id)});
        }
    }
    // A table of contents named by a dropped item: the one kept for its file.
    if (spineTag) {
        const Tag::Attribute* toc = spineTag->attribute("toc");
        const auto it = toc ? byId.find(toc->value) : byId.end();
        if (it != byId.end() && dropped.count(toc->value))
            edits.push_back({toc->valueStart, toc->valueEnd, escape(items[firstForPath[items[it->second].path]].id)});
    }
    std::sort(edits.begin(), edits.end(), [](const Edit& a, const Edit& b) { return a.start > b.start; });
    QByteArray cleaned = package;
    for (const Edit& e : edits)
        cleaned.replace(e.start, e.end - e.start, e.text);

    // Appendix: the cleaned package, a container.xml that names it, the new directory.
    const QString cleanedPath = freeName(zip, packagePath);
    const QByteArray cleanedName = cleanedPath.toUtf8();
    const QByteArray newContainer =
        QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                          "<container version=\"1.0\" xmlns=\"urn:oasis:names:tc:opendocument:xmlns:container\">\n"
                          "<rootfiles><rootfile full-path=\"")
        + escape(cleanedPath)
        + QByteArrayLiteral("\" media-type=\"application/oebps-package+xml\"/></rootfiles>\n</container>\n");
    const quint32 packageCrc = crcOf(cleaned);
    const quint32 containerCrc = crcOf(newContainer);
    const qint64 packageOffset = zip.size;
    QByteArray appendix = localHeader(cleanedName, cleaned, packageCrc) + cleaned;
    const qint64 containerOffset = zip.size + appendix.size();
    appendix += localHeader(ContainerName, newContainer, containerCrc) + newContainer;
    const qint64 directoryOffset = zip.size + appendix.size();
    QByteArray directory;
    int count = 0;
    for (const Entry& e : zip.entries) {
        if (e.name == ContainerName)
            continue;
        directory += e.record;
        ++count;
    }
    directory += centralRecord(ContainerName, newContainer, containerCrc, quint32(containerOffset));
    directory += centralRecord(cleanedName, cleaned, packageCrc, quint32(packageOffset));
    count += 2;
    if (directoryOffset + directory.size() > 0xFFFFFFFFLL || count > 0xFFFF)
        return result;
    appendix += directory;
    put32(appendix, 0x06054b50);
    put16(appendix, 0);
    put16(appendix, 0);
    put16(appendix, quint32(count));
    put16(appendix, quint32(count));
    put32(appendix, quint32(directory.size()));
    put32(appendix, quint32(directoryOffset));
    put16(appendix, 0);

    result.outcome = Rescued;
    result.originalSize = zip.size;
    result.appendix = appendix;
    return result;
}

} // namespace folion
