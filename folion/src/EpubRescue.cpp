/*
 * Follows an EPUB from its zip directory through container.xml to the package file, decides
 * whether that package needs cleaning, and builds the bytes to follow the original archive if it
 * does. The package is not turned into a tree: a scanner records each tag with its byte span, and
 * cleaning is a list of replacements on those spans, so the rest of the text stays byte for byte.
 * Manifest items and spine entries point into the scanned tags, which must therefore stay
 * unchanged once gathered. A read that reports missing bytes ends the run with Missing, and a
 * later call starts again from the beginning.
 */
#include "EpubRescue.h"
#include "ZipArchive.h"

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

using namespace zipfile;

const qint64 MaxPackageBytes = 16 * 1024 * 1024; // a package file is text of a few hundred KiB
const char* const ContainerName = "META-INF/container.xml";


// One tag of the package file, as found by a scan that skips comments and the like.
struct Tag
{
    QByteArray name; // local name, without prefix
    bool closing = false;
    // The span is half-open: start is the position of '<' and end is one past '>', so removing end
    // - start bytes takes out the whole tag.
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

// Wraps the raw value in a small element and lets the reader decode it: "a&amp;b" comes back as
// "a&b". When the wrapper does not parse, for example because of an undeclared entity, the raw
// bytes are returned as UTF-8.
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

// Cuts up to the last colon, so "opf:item" and "item" compare equal whatever prefix the package
// uses.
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
    // Moves i just past the next occurrence of end; when there is none, i stays put and the whole
    // scan fails.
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
        // Comments and CDATA sections must be tested before the plain "<!" case below, which also
        // matches them but would stop at the first '>' inside their text.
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
            // A self-closing tag ends two bytes further on, a plain one after one. closing stays
            // false for "<item/>", which is handled like an opening tag.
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
            // Only the same kind of quote ends the value, so a '>' or the other quote inside it
            // does not end the tag.
            const int close = text.indexOf(quote, j + 1);
            if (close < 0)
                return false;
            // In <item id="a" href="c.xhtml#s"> the href value starts at byte 19 and ends at 28,
            // the position of its closing quote. The span leaves the quotes out, so a replacement
            // keeps the kind the author of the book used.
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

// Apostrophes are escaped too, because the text may go back between single quotes, where a bare
// one would end the value.
QByteArray escape(const QString& value)
{
    return value.toHtmlEscaped().replace(QLatin1Char('\''), QLatin1String("&apos;")).toUtf8();
}

// Where an href of the package file points in the archive; empty when it leaves it.
QString resolve(const QString& packageDir, const QString& href)
{
    // Decoding comes before cleanPath, so that encoded dots and slashes count as path parts. With
    // packageDir "OEBPS", "../img/a.png" gives "img/a.png", while "../../a.png" gives "../a.png"
    // and so an empty result.
    const QString decoded = QUrl::fromPercentEncoding(href.toUtf8());
    const QString joined = packageDir.isEmpty() ? decoded : packageDir + QLatin1Char('/') + decoded;
    const QString clean = QDir::cleanPath(joined);
    return clean.startsWith(QLatin1String("../")) || clean.startsWith(QLatin1Char('/')) ? QString() : clean;
}

// A manifest entry that has both id and href. tag points into the scanned tag list and supplies
// the spans for the edits.
struct Item
{
    QString id;
    QString href;      // as written
    QString cleanHref; // without fragment and query
    QString path;      // in the archive
    const Tag* tag = nullptr;
};


// The first non-empty full-path of a rootfile element. A parse error also ends the loop, so an
// unreadable container gives an empty string unless a path came before the error.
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

// The new name stays in the package's own directory, because hrefs are relative to it.
// "OEBPS/content.opf" becomes "OEBPS/content.cleaned.opf", or "OEBPS/content.cleaned2.opf" when
// the first is taken.
QString freeName(const Zip& zip, const QString& packagePath)
{
    const QString base = packagePath.endsWith(QLatin1String(".opf"), Qt::CaseInsensitive) ? packagePath.chopped(4)
                                                                                          : packagePath;
    QString name = base + QStringLiteral(".cleaned.opf");
    for (int n = 2; zip.has(name); ++n)
        name = base + QStringLiteral(".cleaned%1.opf").arg(n);
    return name;
}

// Replaces bytes start to end, end excluded, of the original package text; an empty text deletes
// the span.
struct Edit
{
    int start;
    int end;
    QByteArray text;
};

} // namespace

// The result starts out as NotNeeded, so the early returns that set no outcome, such as the one
// for a failed read, report that.
EpubRescue::Result EpubRescue::inspect(QIODevice* device)
{
    Result result;
    const qint64 saved = device->pos();
    // Puts the device back where it was on every way out of the function, the early returns
    // included.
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
    r = entryData(device, zip.entries[found->second], zip.size, MaxPackageBytes, &container, &broken);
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
    // broken is still false on entry here, since a broken container has already led to a return.
    r = entryData(device, zip.entries[found->second], zip.size, MaxPackageBytes, &package, &broken);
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
    // These pointers, like Item::tag, go into tags; adding to that vector after this point could
    // move its elements and leave them dangling.
    std::vector<const Tag*> spine;
    const Tag* spineTag = nullptr;
    QString section;
    for (const Tag& tag : tags) {
        // section tells which list the scan is in, so that an item or itemref tag elsewhere in the
        // package is ignored.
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
            // An entry without id or href never reaches items, so a spine entry that names it is
            // later treated as missing.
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
    // Maps an id to its index in items; emplace keeps the first item when an id occurs twice.
    std::map<QString, size_t> byId;
    for (size_t k = 0; k < items.size(); ++k)
        byId.emplace(items[k].id, k);
    // item.path is percent-decoded, but an archive may store the encoded spelling, so "a b.xhtml"
    // is also looked up as "a%20b.xhtml".
    auto present = [&zip](const Item& item) {
        return !item.path.isEmpty() && (zip.has(item.path) || zip.has(QString::fromUtf8(QUrl::toPercentEncoding(item.path, "/"))));
    };

    // Cleaning is needed when an href was cut or a spine entry leads to no file in the archive. A
    // missing file that the spine does not use, or a repeated spine entry alone, does not trigger
    // it.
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
        // Only an item whose href was cut can be dropped as a duplicate. With a = "ch1.xhtml" and
        // b = "ch1.xhtml#s2", b goes and a stays; a second item with a plain href stays in the
        // manifest.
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
        // byId still holds the dropped items, so an entry that names one can be traced to its file
        // and from there to the item kept.
        const auto it = idref ? byId.find(idref->value) : byId.end();
        if (it == byId.end() || !present(items[it->second])) {
            // Reports the href when the item is known, otherwise the idref itself, or "?" when the
            // entry has none.
            result.leftOut << (it == byId.end() ? (idref ? idref->value : QStringLiteral("?")) : items[it->second].href);
            edits.push_back({ref->start, ref->end, QByteArray()});
            continue;
        }
        const Item& item = items[it->second];
        // Repeats are found by path, not by id, because several items may have named sections of
        // one file. The first entry keeps its place in the reading order.
        if (!inSpine.insert(item.path).second) {
            ++result.repeatedSections;
            edits.push_back({ref->start, ref->end, QByteArray()});
            continue;
        }
        // The first spine entry for a file may name a dropped item; it must then name the kept
        // one, or it would refer to an id no longer in the manifest.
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
    // Edits run from the end of the text to its start, so a change in length never shifts a span
    // still to be replaced. The spans do not overlap: each item or itemref gets at most one edit,
    // and toc lies in the spine tag itself.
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
    // Offsets count from the start of the original archive, as the appendix follows it directly.
    // With 1000 original bytes and 300 for the package header and text, the container entry starts
    // at 1300.
    const qint64 packageOffset = zip.size;
    QByteArray appendix = localHeader(cleanedName, quint32(cleaned.size()), packageCrc) + cleaned;
    const qint64 containerOffset = zip.size + appendix.size();
    appendix += localHeader(ContainerName, quint32(newContainer.size()), containerCrc) + newContainer;
    const qint64 directoryOffset = zip.size + appendix.size();
    QByteArray directory;
    int count = 0;
    for (const Entry& e : zip.entries) {
        // The new container.xml takes the place of the old one in the directory. Records of the
        // other entries are copied unchanged, which works because the original bytes do not move.
        if (e.name == ContainerName)
            continue;
        directory += e.record;
        ++count;
    }
    directory += centralRecord(ContainerName, quint32(newContainer.size()), containerCrc, quint32(containerOffset));
    directory += centralRecord(cleanedName, quint32(cleaned.size()), packageCrc, quint32(packageOffset));
    count += 2;
    // The zip end record has 32 bits for offsets and 16 for the entry count. Both new entries lie
    // before the directory, so this check also covers the offsets narrowed above.
    if (directoryOffset + directory.size() > 0xFFFFFFFFLL || count > 0xFFFF)
        return result;
    appendix += directory;
    appendix += endRecord(count, quint32(directory.size()), quint32(directoryOffset));

    result.outcome = Rescued;
    result.originalSize = zip.size;
    result.appendix = appendix;
    return result;
}

} // namespace folion
