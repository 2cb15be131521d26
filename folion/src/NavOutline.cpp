/*
 * Turns the XML parts of an EPUB, handed in as bytes, into archive paths, text lengths and a tree
 * of contents entries. The container names the package document, the package names the navigation
 * document and the reading order, and the navigation document yields the tree. Each href is
 * resolved against the path of the document that holds it, so a caller passes the path found in
 * one step on to the next. Nothing is kept between calls, and what isn't found comes back empty.
 */
#include "NavOutline.h"

#include <QHash>
#include <QStringList>
#include <QUrl>
#include <QXmlStreamReader>

namespace folion {

namespace {

const QString OpsNamespace = QStringLiteral("http://www.idpf.org/2007/ops");

// An XML reader knows only five named entities and stops with an error at an undeclared one; the
// numeric form needs no declaration.
QByteArray withoutHtmlEntities(QByteArray xhtml)
{
    xhtml.replace("&nbsp;", "&#160;");
    return xhtml;
}

// The attribute holds a space-separated list, so "toc landmarks" matches and "toc-brief" does not.
// The second lookup goes by the literal prefix when the namespace lookup gives nothing.
bool isTocNav(const QXmlStreamAttributes& attributes)
{
    QString type = attributes.value(OpsNamespace, QStringLiteral("type")).toString();
    if (type.isEmpty())
        type = attributes.value(QStringLiteral("epub:type")).toString();
    return type.split(QLatin1Char(' '), Qt::SkipEmptyParts).contains(QStringLiteral("toc"));
}

} // namespace

// With base "OEBPS/nav.xhtml", "../text/ch%201.xhtml#a" gives "text/ch 1.xhtml#a": ".." removes
// "OEBPS", and the fragment stays. A bare "#a" is appended to the base itself. A ".." above the
// root is ignored, and a leading slash is dropped.
QString NavOutline::resolve(const QString& base, const QString& href)
{
    const int slash = base.lastIndexOf(QLatin1Char('/'));
    const QString folder = slash >= 0 ? base.left(slash + 1) : QString();
    const QString joined = href.startsWith(QLatin1Char('#')) ? base + href : folder + QUrl::fromPercentEncoding(href.toUtf8());
    QStringList parts;
    for (const QString& part : joined.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (part == QLatin1String(".."))
            parts.isEmpty() ? void() : parts.removeLast();
        else if (part != QLatin1String("."))
            parts.append(part);
    }
    return parts.join(QLatin1Char('/'));
}

// The first rootfile wins; a parse error also ends the loop, as atEnd() then returns true.
QString NavOutline::packagePath(const QByteArray& container)
{
    QXmlStreamReader reader(container);
    while (!reader.atEnd()) {
        if (reader.readNext() == QXmlStreamReader::StartElement && reader.name() == QLatin1String("rootfile"))
            return reader.attributes().value(QStringLiteral("full-path")).toString();
    }
    return QString();
}

QString NavOutline::navPath(const QByteArray& package, const QString& packagePath)
{
    QXmlStreamReader reader(package);
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement || reader.name() != QLatin1String("item"))
            continue;
        const QXmlStreamAttributes a = reader.attributes();
        if (a.value(QStringLiteral("properties")).toString().split(QLatin1Char(' ')).contains(QStringLiteral("nav")))
            return resolve(packagePath, a.value(QStringLiteral("href")).toString());
    }
    return QString();
}

// The idrefs are looked up only after the whole package is read. One without a manifest item is
// skipped, so an index in the result may differ from the position in the spine.
QStringList NavOutline::spinePaths(const QByteArray& package, const QString& packagePath)
{
    QXmlStreamReader reader(package);
    QHash<QString, QString> manifest; // id -> href
    QStringList spine;
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement)
            continue;
        const QXmlStreamAttributes a = reader.attributes();
        if (reader.name() == QLatin1String("item"))
            manifest.insert(a.value(QStringLiteral("id")).toString(), a.value(QStringLiteral("href")).toString());
        else if (reader.name() == QLatin1String("itemref"))
            spine.append(a.value(QStringLiteral("idref")).toString());
    }
    QStringList paths;
    for (const QString& id : qAsConst(spine)) {
        const auto href = manifest.constFind(id);
        if (href != manifest.constEnd())
            paths.append(resolve(packagePath, href.value()));
    }
    return paths;
}

// Counts bytes outside tags, without blanks and line breaks: "<p>a b</p>" gives 2, and a two-byte
// UTF-8 letter adds 2. Without a body tag it counts from the start.
qint64 NavOutline::textLength(const QByteArray& xhtml)
{
    const int body = xhtml.indexOf("<body");
    qint64 length = 0;
    bool inTag = false;
    for (int i = body >= 0 ? body : 0; i < xhtml.size(); ++i) {
        const char c = xhtml.at(i);
        if (c == '<')
            inTag = true;
        else if (c == '>')
            inTag = false;
        else if (!inTag && c != ' ' && c != '\n' && c != '\r' && c != '\t')
            ++length;
    }
    return length;
}

QVector<NavOutline::Entry> NavOutline::entries(const QByteArray& nav, const QString& navPath)
{
    QXmlStreamReader reader(withoutHtmlEntities(nav));
    QVector<Entry> top;
    // The lists being read: the entries of each open <ol>, and the entry of each open <li>.
    QVector<QVector<Entry>> lists;
    // An inner list closes while its parent item is still open here, so it becomes that item's
    // children; the outermost list finds both stacks empty and goes to top.
    QVector<Entry> items;
    int tocDepth = -1; // element depth of the toc <nav>; -1 outside it
    int depth = 0;
    bool inLink = false;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement()) {
            ++depth;
            const QStringRef name = reader.name();
            if (tocDepth < 0) {
                if (name == QLatin1String("nav") && isTocNav(reader.attributes()))
                    tocDepth = depth;
                continue;
            }
            if (name == QLatin1String("ol")) {
                lists.append(QVector<Entry>());
            } else if (name == QLatin1String("li")) {
                items.append(Entry());
            } else if ((name == QLatin1String("a") || name == QLatin1String("span")) && !items.isEmpty()) {
                inLink = true;
                const QString href = reader.attributes().value(QStringLiteral("href")).toString();
                if (!href.isEmpty())
                    items.last().uri = resolve(navPath, href);
            }
        } else if (reader.isCharacters()) {
            // The reader may deliver one title in several pieces, so they are joined here and the
            // white space is tidied when the item closes.
            if (inLink && !items.isEmpty())
                items.last().title += reader.text();
        } else if (reader.isEndElement()) {
            const QStringRef name = reader.name();
            if (tocDepth >= 0) {
                if (name == QLatin1String("a") || name == QLatin1String("span")) {
                    inLink = false;
                } else if (name == QLatin1String("ol") && !lists.isEmpty()) {
                    const QVector<Entry> list = lists.takeLast();
                    if (!items.isEmpty())
                        items.last().children = list;
                    else if (lists.isEmpty())
                        top += list;
                } else if (name == QLatin1String("li") && !items.isEmpty()) {
                    Entry item = items.takeLast();
                    item.title = item.title.simplified();
                    if (!lists.isEmpty())
                        lists.last().append(item);
                }
                // Must come before the decrement: a nav opened at depth 3 also closes at 3.
                // Leaving here means that only the first toc nav is read.
                if (depth == tocDepth)
                    break;
            }
            --depth;
        }
    }
    return top;
}

} // namespace folion
