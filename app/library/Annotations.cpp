/*
 * Keeps the highlights and bookmarks of one book as a list model, sorted by where they start, and
 * stores them in one JSON file per user and book. The setters only name the book; restore() must
 * follow them, because it works out the file's path and loads the entries. After that each edit
 * changes m_entries, tells the model and the revision counter, and has save() write the whole list
 * again. Entries from the kept file and from an import pass the same check, entryFromJson(), and
 * the kept file and the JSON export come from the same json().
 */
#include "library/Annotations.h"

#include "library/AnnotationLocation.h"
#include "library/ReadingPosition.h"

#include <common/OwnerFiles.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QRectF>
#include <QSaveFile>
#include <QStandardPaths>
#include <QUrl>
#include <QUuid>
#include <QtDebug>

#include <algorithm>

namespace {

// Marks a file as one of these lists; restore() and importText() refuse a file with another value.
const QString Kind = QStringLiteral("lumelo-annotations");
// Readers accept exactly this number. Raising it alone would make restore() put every file kept so
// far aside as damaged.
const int Version = 1;
const QString Highlight = QStringLiteral("highlight");
const QString Bookmark = QStringLiteral("bookmark");

// Shared by all objects of the class; empty stands for the default folder that root() works out.
QString g_root;

// Deeper than a kept file ever is: refused before the parser builds it.
bool nestedDeeperThan(const QByteArray& bytes, int limit)
{
    // Counts open brackets byte by byte without building anything: with a limit of 2, the third
    // bracket of {"a":[{ makes it 3 and ends the scan. Bytes of multi-byte UTF-8 characters are
    // never ASCII, so they cannot pass for a bracket or a quote.
    int depth = 0;
    bool inString = false;
    for (int i = 0; i < bytes.size(); ++i) {
        const char c = bytes.at(i);
        // Brackets inside a string do not nest. The byte after a backslash is skipped, or an
        // escaped quote would seem to end the string.
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '{' || c == '[') {
            if (++depth > limit)
                return true;
        } else if (c == '}' || c == ']') {
            --depth;
        }
    }
    return false;
}

QString localPath(const QString& fileOrUrl)
{
    const QUrl url(fileOrUrl);
    return url.isLocalFile() ? url.toLocalFile() : fileOrUrl;
}

// Markdown and HTML in text from the person or the book are shown as they were typed.
QString escapeMarkdown(const QString& text)
{
    QString out;
    out.reserve(text.size() + 16);
    for (const QChar c : text) {
        // For example a*b<c becomes a\*b&lt;c. The ampersand is replaced too, so that a typed
        // "&lt;" is shown as those four characters and not as "<".
        switch (c.unicode()) {
        case '&': out += QStringLiteral("&amp;"); break;
        case '<': out += QStringLiteral("&lt;"); break;
        case '>': out += QStringLiteral("&gt;"); break;
        case '\\': case '`': case '*': case '_': case '{': case '}': case '[': case ']': case '(': case ')':
        case '#': case '+': case '-': case '.': case '!': case '|': case '~': case '=': case ':':
            out += QLatin1Char('\\');
            out += c;
            break;
        // Drops the carriage return of a CRLF; the callers split the text at the line feed alone.
        case '\r': break;
        default: out += c;
        }
    }
    return out;
}

QString digits(const QString& text, bool persian)
{
    if (!persian)
        return text;
    QString out = text;
    // Moves ASCII digits to the Persian block that starts at U+06F0: "7" is 7 past "0" and becomes
    // U+06F7. Other characters stay.
    for (QChar& c : out)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            c = QChar(0x06F0 + (c.unicode() - '0'));
    return out;
}

// A missing key is no string and gives false, so callers test optional fields for undefined first.
// The length counts UTF-16 units, as QString::left() does where texts are cut.
bool isString(const QJsonValue& v, int maxLength)
{
    return v.isString() && v.toString().size() <= maxLength;
}

} // namespace

Annotations::Annotations(QObject* parent)
    : QAbstractListModel(parent)
{
}

// Loads nothing, like the other setters of the key: entries and m_path stay those of the former
// book until restore() is called, while bookKey() already names the new one. No edit should come
// in between.
void Annotations::setUserId(qint64 id)
{
    if (id == m_userId)
        return;
    m_userId = id;
    emit keyChanged();
}

void Annotations::setBookId(qint64 id)
{
    if (id == m_bookId)
        return;
    m_bookId = id;
    emit keyChanged();
}

void Annotations::setProductId(qint64 id)
{
    if (id == m_productId)
        return;
    m_productId = id;
    emit keyChanged();
}

// When set, it takes the place of the book and product ids in both the path and bookKey(); empty
// goes back to them.
void Annotations::setFileIdentity(const QString& identity)
{
    if (identity == m_fileIdentity)
        return;
    m_fileIdentity = identity;
    emit keyChanged();
}

void Annotations::setTitle(const QString& title)
{
    if (title == m_title)
        return;
    m_title = title;
    emit titleChanged();
}

void Annotations::setPageCount(int count)
{
    if (count == m_pageCount)
        return;
    m_pageCount = count;
    emit pageCountChanged();
    // Whether an entry is found depends on the page count, so every row is announced. An empty
    // list has no last row to name.
    if (!m_entries.isEmpty())
        emit dataChanged(index(0), index(m_entries.size() - 1), {FoundRole});
    ++m_revision;
    emit revisionChanged();
}

void Annotations::setPersianDigits(bool persian)
{
    if (persian == m_persianDigits)
        return;
    m_persianDigits = persian;
    emit persianDigitsChanged();
}

QString Annotations::root()
{
    return g_root.isEmpty()
        ? QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) + QStringLiteral("/annotations")
        : g_root;
}

// Takes effect on the path at the next restore(); save() hands the present root to makeFolders()
// together with the path made then, so set it before restoring.
void Annotations::setRoot(const QString& root)
{
    g_root = root;
}

// User 7, book 12 and product 3 give 7/12-3.json under the root. Without all three ids the path is
// empty, and then restore() finds nothing and save() writes nothing.
QString Annotations::pathOf(qint64 userId, qint64 bookId, qint64 productId)
{
    if (userId <= 0 || bookId <= 0 || productId <= 0)
        return QString();
    return QStringLiteral("%1/%2/%3-%4.json").arg(root()).arg(userId).arg(bookId).arg(productId);
}

QString Annotations::pathOfFile(qint64 userId, const QString& fileIdentity)
{
    // An identity is hex; anything else never names a file.
    static const QRegularExpression hex(QStringLiteral("^[0-9a-f]{16,128}$"));
    if (!hex.match(fileIdentity).hasMatch())
        return QString();
    // The "file-" prefix keeps these names apart from those of pathOf(), which begin with a digit.
    return QStringLiteral("%1/%2/file-%3.json").arg(root(), ReadingPosition::profileOf(userId), fileIdentity);
}

// Book 12 and product 3 give "store/12/3". The key is written into the file and compared on
// reading, so a file that belongs to another book is refused even under the right name. The user
// is no part of it: a list exported by one user can be imported by another for the same book.
QString Annotations::bookKey() const
{
    if (!m_fileIdentity.isEmpty())
        return QStringLiteral("file/") + m_fileIdentity;
    return QStringLiteral("store/%1/%2").arg(m_bookId).arg(m_productId);
}

// True only when a file was there and was read completely. A missing file is no error: the list is
// empty, the result is false and m_path is set for the first save().
bool Annotations::restore()
{
    beginResetModel();
    m_entries.clear();
    m_path = m_fileIdentity.isEmpty() ? pathOf(m_userId, m_bookId, m_productId) : pathOfFile(m_userId, m_fileIdentity);
    bool kept = false;
    QFile file(m_path);
    if (!m_path.isEmpty() && file.exists()) {
        // Stays empty as long as the file is good; any text in it sends the file aside below.
        QString why;
        QVector<Entry> read;
        if (!file.open(QIODevice::ReadOnly)) {
            why = QStringLiteral("not readable");
        } else if (file.size() > MaxFileBytes) {
            why = QStringLiteral("too large");
        } else {
            const QByteArray bytes = file.readAll();
            file.close();
            QJsonParseError error{};
            // Nesting that is too deep leaves a null document, which the next check reports as
            // damaged.
            const QJsonDocument document = nestedDeeperThan(bytes, MaxDepth) ? QJsonDocument()
                                                                             : QJsonDocument::fromJson(bytes, &error);
            const QJsonObject object = document.object();
            if (!document.isObject() || object.value(QStringLiteral("kind")).toString() != Kind
                || object.value(QStringLiteral("version")).toInt() != Version
                || object.value(QStringLiteral("book")).toString() != bookKey()
                || !object.value(QStringLiteral("annotations")).isArray()) {
                why = QStringLiteral("damaged");
            } else {
                const QJsonArray list = object.value(QStringLiteral("annotations")).toArray();
                for (const QJsonValue& v : list) {
                    Entry entry;
                    // One bad entry condemns the whole file. Loading the rest would lose that
                    // entry for good, since the next save() writes only what is in memory.
                    if (!entryFromJson(v.toVariant(), &entry)) {
                        why = QStringLiteral("damaged");
                        break;
                    }
                    read.append(entry);
                }
            }
        }
        if (why.isEmpty()) {
            // Of several entries with one id the first is kept, because row() and all edits find
            // an entry by its id.
            for (const Entry& entry : qAsConst(read))
                if (row(entry.id) < 0)
                    m_entries.append(entry);
            // Stable, so entries at the same place keep the order they have in the file.
            // insertSorted() puts a new one behind its equals, and that order thus survives saving
            // and restoring.
            std::stable_sort(m_entries.begin(), m_entries.end(), [](const Entry& a, const Entry& b) {
                return AnnotationLocation::compare(a.start, b.start) < 0;
            });
            kept = true;
        } else {
            // Kept aside, never written over: the next change starts a new file.
            const QString aside = m_path + QStringLiteral(".damaged-")
                + QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMddHHmmsszzz"));
            // A file that was too large is still open here, and Windows does not rename an open
            // file.
            file.close();
            const bool moved = QFile::rename(m_path, aside);
            qWarning().noquote() << "kept annotations" << why << "- ignored and kept aside [AN-R1]:"
                                 << (moved ? aside : m_path);
            // With no path save() does nothing: the file that could not be moved is not
            // overwritten, and new entries live in memory only.
            if (!moved)
                m_path.clear();
        }
    }
    endResetModel();
    emit countChanged();
    ++m_revision;
    emit revisionChanged();
    return kept;
}

// Checks one entry from a kept or imported file and writes to *entry only after everything has
// passed, so on false it is untouched. The limits match those at which addHighlight() and
// setNote() cut their input; otherwise a list saved here could be refused at the next restore().
bool Annotations::entryFromJson(const QVariant& value, Entry* entry)
{
    if (value.type() != QVariant::Map)
        return false;
    const QJsonObject o = QJsonObject::fromVariantMap(value.toMap());
    const QString type = o.value(QStringLiteral("type")).toString();
    if (type != Highlight && type != Bookmark)
        return false;
    if (!isString(o.value(QStringLiteral("id")), 64) || o.value(QStringLiteral("id")).toString().isEmpty())
        return false;
    const QJsonValue color = o.value(QStringLiteral("color"));
    // The range is tested before the cast to int. 2.0 passes, 2.5 differs from int(2.5) = 2 and is
    // refused; a missing color becomes 0 further down.
    if (!color.isUndefined() && (!color.isDouble() || color.toDouble() < 0 || color.toDouble() >= Colors
                                 || color.toDouble() != int(color.toDouble())))
        return false;
    for (const QString& key : {QStringLiteral("excerpt"), QStringLiteral("note")}) {
        const QJsonValue v = o.value(key);
        if (!v.isUndefined() && !isString(v, key == QLatin1String("note") ? MaxNoteLength : MaxExcerptLength))
            return false;
    }
    if (!o.value(QStringLiteral("start")).isObject())
        return false;
    const QVariantMap start = AnnotationLocation::normalized(o.value(QStringLiteral("start")).toObject().toVariantMap());
    // A bookmark is a single place: its end is its start, whatever "end" the file may hold.
    QVariantMap end = start;
    if (type == Highlight) {
        if (!o.value(QStringLiteral("end")).isObject())
            return false;
        end = AnnotationLocation::normalized(o.value(QStringLiteral("end")).toObject().toVariantMap());
    }
    // A highlight cannot run from a fixed page to a reflowed chapter, as compare() would have no
    // common measure for its two ends.
    if (start.isEmpty() || end.isEmpty() || start.value(QStringLiteral("kind")) != end.value(QStringLiteral("kind")))
        return false;
    QVariantList rects;
    const QJsonValue rectsValue = o.value(QStringLiteral("rects"));
    if (!rectsValue.isUndefined()) {
        if (!rectsValue.isArray() || rectsValue.toArray().size() > MaxRects)
            return false;
        for (const QJsonValue& r : rectsValue.toArray()) {
            if (!r.isObject())
                return false;
            const QJsonObject ro = r.toObject();
            QVariantMap rect;
            for (const QString& key : {QStringLiteral("page"), QStringLiteral("x"), QStringLiteral("y"),
                                       QStringLiteral("w"), QStringLiteral("h")}) {
                const QJsonValue n = ro.value(key);
                // All five numbers are required. The bound also keeps the page within int for the
                // cast below, which cuts a fraction off: 3.7 becomes 3.
                if (!n.isDouble() || !qIsFinite(n.toDouble()) || qAbs(n.toDouble()) > 1e6)
                    return false;
                rect.insert(key, n.toDouble());
            }
            if (rect.value(QStringLiteral("page")).toDouble() < 0)
                return false;
            rect.insert(QStringLiteral("page"), int(rect.value(QStringLiteral("page")).toDouble()));
            rects.append(rect);
        }
    }
    entry->id = o.value(QStringLiteral("id")).toString();
    entry->type = type;
    entry->color = color.toInt();
    entry->excerpt = o.value(QStringLiteral("excerpt")).toString();
    entry->note = type == Highlight ? o.value(QStringLiteral("note")).toString() : QString();
    // A right-to-left line is read from its right end: the first place in book order starts.
    const bool reversed = AnnotationLocation::compare(start, end) > 0;
    entry->start = reversed ? end : start;
    entry->end = reversed ? start : end;
    entry->rects = rects;
    // A missing or unreadable time does not refuse the entry; it leaves an invalid date, which
    // entryToJson() writes as empty text.
    entry->created = QDateTime::fromString(o.value(QStringLiteral("created")).toString(), Qt::ISODate);
    entry->modified = QDateTime::fromString(o.value(QStringLiteral("modified")).toString(), Qt::ISODate);
    return true;
}

// The counterpart of entryFromJson(). Only highlights get an end, a color, a note and rectangles,
// and the found flag is left out because it holds for the open edition only. Times are written in
// whole seconds.
QVariantMap Annotations::entryToJson(const Entry& entry)
{
    QVariantMap o{{QStringLiteral("id"), entry.id},
                  {QStringLiteral("type"), entry.type},
                  {QStringLiteral("start"), entry.start},
                  {QStringLiteral("excerpt"), entry.excerpt},
                  {QStringLiteral("created"), entry.created.toString(Qt::ISODate)},
                  {QStringLiteral("modified"), entry.modified.toString(Qt::ISODate)}};
    if (entry.type == Highlight) {
        o.insert(QStringLiteral("end"), entry.end);
        o.insert(QStringLiteral("color"), entry.color);
        o.insert(QStringLiteral("note"), entry.note);
        if (!entry.rects.isEmpty())
            o.insert(QStringLiteral("rects"), entry.rects);
    }
    return o;
}

// Needs both the flag set by setFound() and an end inside the book. With 100 pages an end at index
// 99 is found and one at 100 is not. A count of 0 or less means it is not known yet and rules
// nothing out; text places have page -1 and pass as well.
bool Annotations::isFound(const Entry& entry) const
{
    if (!entry.found)
        return false;
    const int page = AnnotationLocation::pageOf(entry.end);
    return m_pageCount <= 0 || page < m_pageCount;
}

// Searched anew for each call, since rows shift with every insertion and removal: keep the id, not
// the row.
int Annotations::row(const QString& id) const
{
    for (int i = 0; i < m_entries.size(); ++i)
        if (m_entries.at(i).id == id)
            return i;
    return -1;
}

int Annotations::insertSorted(const Entry& entry)
{
    int at = 0;
    // Passes over equals, so the new entry lands behind those at the same place.
    while (at < m_entries.size() && AnnotationLocation::compare(m_entries.at(at).start, entry.start) <= 0)
        ++at;
    // The model has to announce the row before the list changes and close the announcement after
    // it, or attached views get out of step.
    beginInsertRows(QModelIndex(), at, at);
    m_entries.insert(at, entry);
    endInsertRows();
    emit countChanged();
    return at;
}

// Comes after every edit of an entry. A negative r names no row, as after a removal, and then only
// the revision moves. Results of calls such as highlightsOnPage() are no model data, so
// revisionChanged() is the sign that they may differ now.
void Annotations::changed(int r)
{
    if (r >= 0)
        emit dataChanged(index(r), index(r));
    ++m_revision;
    emit revisionChanged();
}

// An empty text means no problem; a successful import or export sets it so.
void Annotations::setProblem(const QString& problem)
{
    if (problem == m_problem)
        return;
    m_problem = problem;
    emit problemChanged();
}

// Writes the whole list each time, not just the change. If that fails it is logged and the entries
// stay in memory, so the next successful save() includes them.
bool Annotations::save()
{
    if (m_path.isEmpty())
        return false;
    if (!common::OwnerFiles::makeFolders(root(), QFileInfo(m_path).path())) {
        qWarning() << "no folder for the annotations [AN-W1]" << QFileInfo(m_path).path();
        return false;
    }
    QString error;
    switch (common::OwnerFiles::write(m_path, json(), &error)) {
    case common::OwnerFiles::Write::Written:
        return true;
    case common::OwnerFiles::Write::NotOpened:
        qWarning() << "annotations not writable [AN-W2]" << m_path << error;
        return false;
    case common::OwnerFiles::Write::NotCommitted:
        qWarning() << "annotations not written [AN-W3]" << m_path << error;
        return false;
    }
    return false;
}

// Returns the new entry's id, or an empty string when a place, the color or the pairing of the two
// places is not valid; nothing is changed then.
QString Annotations::addHighlight(const QVariantMap& start, const QVariantMap& end, int color, const QString& excerpt,
                                  const QVariantList& rects)
{
    Entry entry;
    entry.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    entry.type = Highlight;
    entry.start = AnnotationLocation::normalized(start);
    entry.end = AnnotationLocation::normalized(end);
    if (entry.start.isEmpty() || entry.end.isEmpty() || color < 0 || color >= Colors
        || entry.start.value(QStringLiteral("kind")) != entry.end.value(QStringLiteral("kind")))
        return QString();
    // A right-to-left line is read from its right end: the first place in book order starts.
    if (AnnotationLocation::compare(entry.start, entry.end) > 0)
        std::swap(entry.start, entry.end);
    entry.color = color;
    entry.excerpt = excerpt.left(MaxExcerptLength);
    // Rectangles beyond the limit are dropped, and pageRect() reduces each to the five numbers
    // that entryFromJson() asks for.
    for (const QVariant& r : rects.mid(0, MaxRects)) {
        const QVariantMap m = r.toMap();
        entry.rects.append(pageRect(m.value(QStringLiteral("page")).toInt(), m));
    }
    entry.created = entry.modified = QDateTime::currentDateTimeUtc();
    changed(insertSorted(entry));
    save();
    return entry.id;
}

// Adds the rectangles of one page to a highlight that has none there yet, so a highlight across
// pages can be completed page by page. A page is filled once: a second call for it returns false
// and changes nothing. The modification time stays, as the person changed nothing.
bool Annotations::setPageRects(const QString& id, int page, const QVariantList& rects)
{
    const int r = row(id);
    if (r < 0 || m_entries.at(r).type != Highlight || rects.isEmpty())
        return false;
    Entry& entry = m_entries[r];
    for (const QVariant& kept : entry.rects)
        if (kept.toMap().value(QStringLiteral("page")).toInt() == page)
            return false;
    for (const QVariant& rect : rects) {
        if (entry.rects.size() >= MaxRects)
            break;
        entry.rects.append(pageRect(page, rect.toMap()));
    }
    changed(r);
    save();
    return true;
}

// A missing number becomes 0, so the result always has the five keys in the types the file check
// expects.
QVariantMap Annotations::pageRect(int page, const QVariantMap& rect)
{
    return {{QStringLiteral("page"), page},
            {QStringLiteral("x"), rect.value(QStringLiteral("x")).toDouble()},
            {QStringLiteral("y"), rect.value(QStringLiteral("y")).toDouble()},
            {QStringLiteral("w"), rect.value(QStringLiteral("w")).toDouble()},
            {QStringLiteral("h"), rect.value(QStringLiteral("h")).toDouble()}};
}

bool Annotations::setColor(const QString& id, int color)
{
    const int r = row(id);
    if (r < 0 || color < 0 || color >= Colors || m_entries.at(r).type != Highlight)
        return false;
    // Choosing the present color again is a success too, but it neither moves the modification
    // time nor writes the file.
    if (m_entries.at(r).color != color) {
        m_entries[r].color = color;
        m_entries[r].modified = QDateTime::currentDateTimeUtc();
        changed(r);
        save();
    }
    return true;
}

bool Annotations::setNote(const QString& id, const QString& note)
{
    const int r = row(id);
    if (r < 0 || m_entries.at(r).type != Highlight)
        return false;
    // Cut before it is compared: setting the same overlong note twice is then no second change.
    const QString kept = note.left(MaxNoteLength);
    if (m_entries.at(r).note != kept) {
        m_entries[r].note = kept;
        m_entries[r].modified = QDateTime::currentDateTimeUtc();
        changed(r);
        save();
    }
    return true;
}

bool Annotations::remove(const QString& id)
{
    const int r = row(id);
    if (r < 0)
        return false;
    // The row is announced while the entry is still in the list; afterwards it has no row, hence
    // changed(-1).
    beginRemoveRows(QModelIndex(), r, r);
    m_entries.removeAt(r);
    endRemoveRows();
    emit countChanged();
    changed(-1);
    save();
    return true;
}

// The first bookmark in book order from one place to the other, both ends included. The two must
// come in book order, as they are not swapped here.
QString Annotations::bookmarkIn(const QVariantMap& from, const QVariantMap& to) const
{
    const QVariantMap a = AnnotationLocation::normalized(from);
    const QVariantMap b = AnnotationLocation::normalized(to);
    if (a.isEmpty() || b.isEmpty())
        return QString();
    for (const Entry& entry : m_entries)
        if (entry.type == Bookmark && AnnotationLocation::compare(a, entry.start) <= 0
            && AnnotationLocation::compare(entry.start, b) <= 0)
            return entry.id;
    return QString();
}

// True when a bookmark was set, false when one was removed or the place is not valid. Any bookmark
// between the two places counts as the present one, so what is removed need not sit exactly at
// from, where a new one is put.
bool Annotations::toggleBookmark(const QVariantMap& from, const QVariantMap& to, const QString& excerpt)
{
    const QString id = bookmarkIn(from, to);
    if (!id.isEmpty()) {
        remove(id);
        return false;
    }
    Entry entry;
    entry.start = entry.end = AnnotationLocation::normalized(from);
    if (entry.start.isEmpty())
        return false;
    entry.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    entry.type = Bookmark;
    entry.excerpt = excerpt.left(MaxExcerptLength);
    entry.created = entry.modified = QDateTime::currentDateTimeUtc();
    changed(insertSorted(entry));
    save();
    return true;
}

QString Annotations::bookmarkOnPage(int page) const
{
    // The corners lie far outside any page yet within the 1e7 that normalized() allows. A bookmark
    // at (0, 0) has a y that is 1e6 below the first corner and 1e6 above the second, so it falls
    // between them.
    return page < 0 ? QString() : bookmarkIn(AnnotationLocation::page(page, -1e6, -1e6), AnnotationLocation::page(page, 1e6, 1e6));
}

bool Annotations::togglePageBookmark(int page, const QString& excerpt)
{
    if (page < 0)
        return false;
    // Looks over the whole page first. toggleBookmark() below only sees the point (0, 0) and would
    // add a second bookmark to a page that has one further down.
    const QString id = bookmarkOnPage(page);
    if (!id.isEmpty()) {
        remove(id);
        return false;
    }
    return toggleBookmark(AnnotationLocation::page(page, 0, 0), AnnotationLocation::page(page, 0, 0), excerpt);
}

// A highlight across pages 4 and 5 is listed for both, each time with the rectangles of that page
// alone. One without rectangles there is left out until setPageRects() supplies them.
QVariantList Annotations::highlightsOnPage(int page) const
{
    QVariantList out;
    for (const Entry& entry : m_entries) {
        if (entry.type != Highlight)
            continue;
        QVariantList rects;
        for (const QVariant& r : entry.rects)
            if (r.toMap().value(QStringLiteral("page")).toInt() == page)
                rects.append(r);
        if (rects.isEmpty())
            continue;
        out.append(QVariantMap{{QStringLiteral("id"), entry.id},
                               {QStringLiteral("color"), entry.color},
                               {QStringLiteral("hasNote"), !entry.note.isEmpty()},
                               {QStringLiteral("found"), isFound(entry)},
                               {QStringLiteral("rects"), rects}});
    }
    return out;
}

QVariantList Annotations::highlightsBetween(const QVariantMap& from, const QVariantMap& to) const
{
    QVariantList out;
    for (const Entry& entry : m_entries) {
        // Keeps what overlaps the range, ends included. For characters 100 to 200 of a chapter, a
        // highlight from 150 to 250 is listed and one from 201 to 250 is not.
        if (entry.type != Highlight || AnnotationLocation::compare(entry.end, from) < 0
            || AnnotationLocation::compare(to, entry.start) < 0)
            continue;
        out.append(QVariantMap{{QStringLiteral("id"), entry.id},
                               {QStringLiteral("color"), entry.color},
                               {QStringLiteral("hasNote"), !entry.note.isEmpty()},
                               {QStringLiteral("start"), entry.start},
                               {QStringLiteral("end"), entry.end},
                               {QStringLiteral("excerpt"), entry.excerpt}});
    }
    return out;
}

QString Annotations::highlightAt(int page, double x, double y) const
{
    for (const Entry& entry : m_entries) {
        if (entry.type != Highlight)
            continue;
        for (const QVariant& r : entry.rects) {
            const QVariantMap m = r.toMap();
            const QRectF rect(m.value(QStringLiteral("x")).toDouble(), m.value(QStringLiteral("y")).toDouble(),
                              m.value(QStringLiteral("w")).toDouble(), m.value(QStringLiteral("h")).toDouble());
            // Edges count as inside. Where highlights overlap, the one that starts first in the
            // book is returned.
            if (m.value(QStringLiteral("page")).toInt() == page && rect.contains(x, y))
                return entry.id;
        }
    }
    return QString();
}

// Gives the same values as the model's roles, under the role names, so a new role shows up here by
// itself. An unknown id gives an empty map.
QVariantMap Annotations::get(const QString& id) const
{
    const int r = row(id);
    if (r < 0)
        return {};
    QVariantMap out;
    const QHash<int, QByteArray> names = roleNames();
    for (auto it = names.begin(); it != names.end(); ++it)
        out.insert(QString::fromLatin1(it.value()), data(index(r), it.key()));
    return out;
}

int Annotations::indexOf(const QString& id) const
{
    return row(id);
}

// Neither saved nor counted as a modification: it says how the entry fares in the edition that is
// open now.
void Annotations::setFound(const QString& id, bool found)
{
    const int r = row(id);
    if (r < 0 || m_entries.at(r).found == found)
        return;
    m_entries[r].found = found;
    changed(r);
}

// Takes a map from entry id to page number. The label is stored in the start only and has no part
// in the order, so no row moves.
void Annotations::setPageLabels(const QVariantMap& labels)
{
    bool any = false;
    for (auto it = labels.begin(); it != labels.end(); ++it) {
        const int r = row(it.key());
        const int label = it.value().toInt();
        // Text that is no number converts to 0 and is skipped with the other values below 1.
        if (r < 0 || label < 1 || m_entries.at(r).start.value(QStringLiteral("pageLabel")).toInt() == label)
            continue;
        m_entries[r].start.insert(QStringLiteral("pageLabel"), label);
        emit dataChanged(index(r), index(r));
        any = true;
    }
    if (!any)
        return;
    // Once for the whole map, as is the save: many labels cost one write of the file.
    ++m_revision;
    emit revisionChanged();
    save();
}

QVariantMap Annotations::pageLocation(int page, double x, double y, int character) const
{
    return AnnotationLocation::page(page, x, y, character);
}

QVariantMap Annotations::textLocation(int chapter, int character) const
{
    return AnnotationLocation::text(chapter, character);
}

// A flat list: under a valid parent there are no rows.
int Annotations::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_entries.size();
}

QVariant Annotations::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_entries.size())
        return QVariant();
    const Entry& e = m_entries.at(index.row());
    switch (role) {
    case IdRole: return e.id;
    case TypeRole: return e.type;
    case ColorRole: return e.color;
    case ExcerptRole: return e.excerpt;
    case NoteRole: return e.note;
    case HasNoteRole: return !e.note.isEmpty();
    case StartRole: return e.start;
    case EndRole: return e.end;
    case PageRole: return AnnotationLocation::pageOf(e.start);
    case PageLabelRole: {
        // The stored label wins. Without one a page place shows its index plus one, so index 11
        // gives 12, and a text place gives 0 for none.
        if (e.start.contains(QStringLiteral("pageLabel")))
            return e.start.value(QStringLiteral("pageLabel")).toInt();
        const int page = AnnotationLocation::pageOf(e.start);
        return page >= 0 ? page + 1 : 0;
    }
    case ChapterRole:
        return e.start.value(QStringLiteral("kind")) == QLatin1String("text") ? e.start.value(QStringLiteral("chapter")).toInt() : -1;
    case ChapterTitleRole: return e.start.value(QStringLiteral("chapterTitle")).toString();
    case FoundRole: return isFound(e);
    case RectsRole: return e.rects;
    default: return QVariant();
    }
}

// The names are also the keys of the map that get() returns, so renaming one changes both.
QHash<int, QByteArray> Annotations::roleNames() const
{
    return {{IdRole, "id"},           {TypeRole, "type"},           {ColorRole, "color"},
            {ExcerptRole, "excerpt"}, {NoteRole, "note"},           {HasNoteRole, "hasNote"},
            {StartRole, "start"},     {EndRole, "end"},             {PageRole, "page"},
            {PageLabelRole, "pageLabel"}, {ChapterRole, "chapter"}, {ChapterTitleRole, "chapterTitle"},
            {FoundRole, "found"},     {RectsRole, "rects"}};
}

// The content of the kept file and of the JSON export alike. The title is for whoever reads the
// file; neither restore() nor importText() looks at it.
QByteArray Annotations::json() const
{
    QJsonArray list;
    for (const Entry& entry : m_entries)
        list.append(QJsonObject::fromVariantMap(entryToJson(entry)));
    const QJsonObject object{{QStringLiteral("kind"), Kind},
                             {QStringLiteral("version"), Version},
                             {QStringLiteral("book"), bookKey()},
                             {QStringLiteral("title"), m_title},
                             {QStringLiteral("annotations"), list}};
    return QJsonDocument(object).toJson(QJsonDocument::Indented);
}

QString Annotations::markdown() const
{
    // Indexed by an entry's color, so it needs a name for each of the Colors values.
    // addHighlight(), setColor() and entryFromJson() let no other value in. The strings are only
    // marked here and translated where they are used.
    static const char* const colorNames[Colors] = {QT_TR_NOOP("yellow"), QT_TR_NOOP("green"), QT_TR_NOOP("blue"),
                                                   QT_TR_NOOP("pink")};
    QString out = QStringLiteral("# ") + escapeMarkdown(m_title.isEmpty() ? tr("Notes") : m_title) + QStringLiteral("\n\n");
    for (int i = 0; i < m_entries.size(); ++i) {
        const Entry& e = m_entries.at(i);
        const QModelIndex at = index(i);
        QString where;
        const int label = data(at, PageLabelRole).toInt();
        const QString chapterTitle = data(at, ChapterTitleRole).toString();
        // The page number goes first, then the chapter's title, then its number counted from 1.
        // With both a page and a title the heading reads like "Page 12 · Title".
        if (label > 0)
            where = tr("Page %1").arg(label);
        else if (!chapterTitle.isEmpty())
            where = chapterTitle;
        else if (data(at, ChapterRole).toInt() >= 0)
            where = tr("Chapter %1").arg(data(at, ChapterRole).toInt() + 1);
        if (label > 0 && !chapterTitle.isEmpty())
            where += QStringLiteral(" · ") + chapterTitle;
        QString kind = e.type == Bookmark ? tr("Bookmark") : tr("Highlight, %1").arg(tr(colorNames[e.color]));
        if (!isFound(e))
            kind += QStringLiteral(" · ") + tr("not found in this edition");
        // Only the heading's place gets Persian digits, including those in a chapter title; the
        // book's title, excerpts and notes keep theirs.
        out += QStringLiteral("## ") + escapeMarkdown(digits(where, m_persianDigits)) + QStringLiteral(" — ")
            + escapeMarkdown(kind) + QStringLiteral("\n\n");
        if (!e.excerpt.isEmpty()) {
            // Every line needs its own quote mark, and the blank line after the last one ends the
            // quote: Markdown would otherwise draw the note into it.
            for (const QString& line : e.excerpt.split(QLatin1Char('\n')))
                out += QStringLiteral("> ") + escapeMarkdown(line) + QLatin1Char('\n');
            out += QLatin1Char('\n');
        }
        if (!e.note.isEmpty()) {
            // A blank line in a note would end its paragraph: every line keeps its break.
            const QStringList lines = e.note.split(QLatin1Char('\n'));
            // A backslash at the end of a line is a hard break in Markdown; the last line goes
            // without, as nothing follows it in the paragraph.
            for (int l = 0; l < lines.size(); ++l)
                out += escapeMarkdown(lines.at(l)) + (l + 1 < lines.size() ? QStringLiteral("\\\n") : QStringLiteral("\n"));
            out += QLatin1Char('\n');
        }
    }
    return out;
}

QString Annotations::exportText(const QString& format) const
{
    if (format == QLatin1String("markdown"))
        return markdown();
    if (format == QLatin1String("json"))
        return QString::fromUtf8(json());
    // An unknown format gives an empty text, which exportTo() reports as a failure before it opens
    // the file.
    return QString();
}

bool Annotations::exportTo(const QString& fileOrUrl, const QString& format)
{
    const QString path = localPath(fileOrUrl);
    const QString text = exportText(format);
    QSaveFile file(path);
    if (text.isEmpty() || path.isEmpty() || !file.open(QIODevice::WriteOnly)) {
        setProblem(tr("The notes could not be written to this file."));
        return false;
    }
    file.write(text.toUtf8());
    // QSaveFile replaces the target only here and reports earlier write errors here as well, so a
    // failed export leaves an existing file as it was.
    if (!file.commit()) {
        setProblem(tr("The notes could not be written to this file."));
        return false;
    }
    setProblem(QString());
    return true;
}

int Annotations::importFrom(const QString& fileOrUrl)
{
    QFile file(localPath(fileOrUrl));
    if (!file.open(QIODevice::ReadOnly)) {
        setProblem(tr("This file could not be read."));
        return -1;
    }
    if (file.size() > MaxFileBytes) {
        setProblem(tr("This file is too large to be a notes file."));
        return -1;
    }
    // Reads at most one byte past the limit: a file that grew after the size was checked is still
    // recognised as too large by importText().
    return importText(file.read(MaxFileBytes + 1));
}

// Merges a list into the present one. Returns how many entries were added or updated, 0 when there
// was nothing new, or -1 with the problem set when the file was refused.
int Annotations::importText(const QByteArray& bytes)
{
    const QString notOurs = tr("This is not a notes file of Lumelo.");
    if (bytes.size() > MaxFileBytes) {
        setProblem(tr("This file is too large to be a notes file."));
        return -1;
    }
    if (nestedDeeperThan(bytes, MaxDepth)) {
        setProblem(notOurs);
        return -1;
    }
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    const QJsonObject object = document.object();
    // Checked before version and book, so that their messages appear only for files that are notes
    // lists at all.
    if (!document.isObject() || object.value(QStringLiteral("kind")).toString() != Kind
        || !object.value(QStringLiteral("annotations")).isArray()) {
        setProblem(notOurs);
        return -1;
    }
    if (object.value(QStringLiteral("version")).toInt() != Version) {
        setProblem(tr("This notes file was written by a newer version of Lumelo."));
        return -1;
    }
    if (object.value(QStringLiteral("book")).toString() != bookKey()) {
        setProblem(tr("These notes belong to another book."));
        return -1;
    }
    const QJsonArray list = object.value(QStringLiteral("annotations")).toArray();
    if (list.size() > MaxEntries) {
        setProblem(tr("This file is too large to be a notes file."));
        return -1;
    }
    QVector<Entry> read;
    for (const QJsonValue& v : list) {
        Entry entry;
        if (!entryFromJson(v.toVariant(), &entry)) {
            setProblem(notOurs);
            return -1;
        }
        read.append(entry);
    }
    // All read: only now is anything kept changed.
    int merged = 0;
    // A copy, since the id may have to be replaced below.
    for (Entry entry : qAsConst(read)) {
        int same = -1;
        // Entries match by type and place, not by id. Those inserted by earlier rounds are
        // searched too, so two entries of the file at one place end up as one.
        for (int i = 0; i < m_entries.size() && same < 0; ++i) {
            const Entry& kept = m_entries.at(i);
            if (kept.type == entry.type && AnnotationLocation::same(kept.start, entry.start)
                && AnnotationLocation::same(kept.end, entry.end))
                same = i;
        }
        if (same >= 0) {
            Entry& kept = m_entries[same];
            // The imported color wins, an imported note replaces the kept one only if it is not
            // empty, and an excerpt only fills a gap. The kept id and rectangles stay.
            if (kept.color != entry.color || kept.note != entry.note || kept.excerpt != entry.excerpt) {
                kept.color = entry.color;
                if (!entry.note.isEmpty())
                    kept.note = entry.note;
                if (kept.excerpt.isEmpty())
                    kept.excerpt = entry.excerpt;
                kept.modified = QDateTime::currentDateTimeUtc();
                changed(same);
                ++merged;
            }
            continue;
        }
        // The id is taken by an entry at another place; a fresh one keeps ids unique, which row()
        // relies on.
        if (row(entry.id) >= 0)
            entry.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        changed(insertSorted(entry));
        ++merged;
    }
    setProblem(QString());
    // One write after all entries, and none when the import changed nothing.
    if (merged)
        save();
    return merged;
}
