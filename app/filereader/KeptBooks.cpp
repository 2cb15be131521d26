/*
 * Keeps finished book files in one folder, with a JSON record beside each copy, and hands a copy
 * out while its file still has the recorded size and modification time. promote() turns a
 * downloaded part into a copy, writing the record before the rename; find() and copies() go from
 * KeptIndex's records through copyOf(), which checks the file. touch() stamps the time of reading,
 * and trim() removes by that stamp. Objects for the same folder share the index and the table of
 * open books, so hold() on one is respected by trim() on another.
 */
#include "filereader/KeptBooks.h"

#include <common/OwnerFiles.h>

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QMutexLocker>
#include <QHash>
#include <QSettings>
#include <QStorageInfo>
#include <QtDebug>

#include <algorithm>

namespace {

const QString Kind = QStringLiteral("lumelo-kept-book");
// copyOf() passes over a record with another version without removing it, so raising this hides
// the copies already kept while their files still take space.
constexpr int Version = 1;
constexpr qint64 MiB = 1024 * 1024;
constexpr qint64 DefaultLimit = 2048 * MiB;
const QString LimitKey = QStringLiteral("books/keptLimitMiB");

// promote() and copyOf() both build the copy's path with this, so a changed suffix would lose the
// copies already on disk.
QString suffixOf(const QString& mime)
{
    if (mime == QLatin1String("application/pdf"))
        return QStringLiteral("pdf");
    if (mime == QLatin1String("application/epub+zip"))
        return QStringLiteral("epub");
    return QStringLiteral("zel");
}

// The books open in this program, by folder and key; any thread.
QMutex openMutex;
QHash<QString, int> openBooks; // guarded by openMutex

// The digits before the first dash: "12-34" gives 12, and text that does not start with a number
// gives 0.
qint64 bookOf(const QString& key)
{
    return key.section(QLatin1Char('-'), 0, 0).toLongLong();
}

qint64 modifiedMs(const QString& path)
{
    return QFileInfo(path).lastModified().toMSecsSinceEpoch();
}

} // namespace

QString KeptBooks::Copy::version() const
{
    // The ETag wins and Last-Modified stands in for it; with neither, two files of equal size have
    // the same version.
    const QByteArray validator = !etag.isEmpty() ? etag : lastModified;
    return QStringLiteral("%1\n%2").arg(size).arg(QString::fromLatin1(validator));
}

KeptBooks::KeptBooks(const QString& folder)
    : m_folder(folder)
{
}

QString KeptBooks::key(qint64 bookId, qint64 productId)
{
    return QStringLiteral("%1-%2").arg(bookId).arg(productId);
}

// "12-34.part" has no dash after the key, so the "12-34-*" pattern in remove() does not match it.
QString KeptBooks::partPath(const QString& key) const
{
    return m_folder + QLatin1Char('/') + key + QStringLiteral(".part");
}

KeptBooks::Copy KeptBooks::copyOf(const KeptIndex::Record& record, bool* dropped) const
{
    const QJsonObject& o = record.fields;
    if (o.value(QStringLiteral("kind")) != Kind || o.value(QStringLiteral("version")).toInt() != Version)
        return {};
    Copy copy;
    copy.key = o.value(QStringLiteral("key")).toString();
    copy.mime = o.value(QStringLiteral("mime")).toString();
    // promote() writes the 64-bit numbers as strings, since a JSON number is read as a double;
    // going through QVariant reads either form.
    copy.size = o.value(QStringLiteral("size")).toVariant().toLongLong();
    copy.etag = o.value(QStringLiteral("etag")).toString().toLatin1();
    copy.lastModified = o.value(QStringLiteral("lastModified")).toString().toLatin1();
    copy.lastRead = o.value(QStringLiteral("lastRead")).toVariant().toLongLong();
    const qint64 modified = o.value(QStringLiteral("modified")).toVariant().toLongLong();
    // The copy itself is looked at every time: it may have been changed in place.
    const QString path = record.path.chopped(5) + QLatin1Char('.') + suffixOf(copy.mime);
    const QFileInfo info(path);
    // The record stays: promote() writes it before the file takes its name, so this may be a copy
    // just being put in place.
    if (!info.exists())
        return {};
    copy.path = path;
    // The times match because a rename keeps the part's modification time, which promote()
    // recorded. A new time alone counts as a change, even with the same bytes.
    if (info.size() != copy.size || info.lastModified().toMSecsSinceEpoch() != modified) {
        qWarning().noquote() << QStringLiteral("a kept book was changed on this computer, it is removed and downloaded again [KB-CH]: %1")
                                    .arg(info.fileName());
        removeCopy(copy);
        if (dropped)
            *dropped = true;
        return {};
    }
    return copy;
}

// The dash added to the key keeps "12-3" from matching records of "12-34". dropped is set to true
// but not cleared here, so the caller starts it at false.
KeptBooks::Copy KeptBooks::find(const QString& key, bool* dropped) const
{
    if (!isValid())
        return {};
    // A copy taking an older one's place is written record first, file next, older copy
    // last: a look between those steps can miss both, and a second look finds the new one.
    for (int look = 0; look < 3; ++look) {
        const QVector<KeptIndex::Record> records = KeptIndex::records(m_folder, key + QLatin1Char('-'));
        for (const KeptIndex::Record& record : records) {
            const Copy copy = copyOf(record, dropped);
            if (copy.isValid() && copy.key == key)
                return copy;
        }
        // No record at all means no replacement is under way, so looking again would not help.
        if (records.isEmpty())
            break;
    }
    return {};
}

// Not a plain read: copyOf() removes changed copies on the way, so totalSize(), bookIds() and
// trim() can delete files too.
QVector<KeptBooks::Copy> KeptBooks::copies() const
{
    QVector<Copy> all;
    if (!isValid())
        return all;
    for (const KeptIndex::Record& record : KeptIndex::records(m_folder)) {
        const Copy copy = copyOf(record);
        if (copy.isValid())
            all.append(copy);
    }
    return all;
}

QSet<qint64> KeptBooks::bookIds() const
{
    QSet<qint64> ids;
    for (const Copy& copy : copies())
        ids.insert(bookOf(copy.key));
    return ids;
}

bool KeptBooks::hasBook(qint64 bookId) const
{
    if (!isValid())
        return false;
    // Only this book's records, by their names, which start with the key as find() expects.
    for (const KeptIndex::Record& record : KeptIndex::records(m_folder, QStringLiteral("%1-").arg(bookId))) {
        if (bookOf(record.fields.value(QStringLiteral("key")).toString()) == bookId && copyOf(record).isValid())
            return true;
    }
    return false;
}

bool KeptBooks::makeFolder() const
{
    return common::OwnerFiles::makeFolder(m_folder);
}

KeptBooks::Copy KeptBooks::promote(const QString& key, const QString& partPath, qint64 size, const QByteArray& etag,
                                   const QByteArray& lastModified, const QString& mime) const
{
    if (!isValid() || !makeFolder())
        return {};
    if (QFileInfo(partPath).size() != size) {
        qWarning() << "a downloaded book is not the size the server gave, it is not kept [KB-P1]";
        return {};
    }
    // The same size and validators give the same file name, a new version another one beside it.
    // The line breaks keep size 1 with "23" apart from size 12 with "3".
    const QByteArray tag = QCryptographicHash::hash(QByteArray::number(size) + '\n' + etag + '\n' + lastModified,
                                                    QCryptographicHash::Sha1).toHex().left(16);
    const QString base = m_folder + QLatin1Char('/') + key + QLatin1Char('-') + QString::fromLatin1(tag);
    Copy copy;
    copy.key = key;
    copy.path = base + QLatin1Char('.') + suffixOf(mime);
    copy.mime = mime;
    copy.size = size;
    copy.etag = etag;
    copy.lastModified = lastModified;
    copy.lastRead = QDateTime::currentMSecsSinceEpoch();
    // Looked up before the new record is written: under an unchanged name, copyOf() would hold the
    // old file against the new record and remove both.
    const Copy older = find(key);
    // The record first: a copy never stands without one.
    const QJsonObject o{{QStringLiteral("kind"), Kind},
                        {QStringLiteral("version"), Version},
                        {QStringLiteral("key"), key},
                        {QStringLiteral("mime"), mime},
                        {QStringLiteral("size"), QString::number(size)},
                        {QStringLiteral("etag"), QString::fromLatin1(etag)},
                        {QStringLiteral("lastModified"), QString::fromLatin1(lastModified)},
                        {QStringLiteral("modified"), QString::number(modifiedMs(partPath))},
                        {QStringLiteral("lastRead"), QString::number(copy.lastRead)}};
    if (common::OwnerFiles::write(base + QStringLiteral(".json"), QJsonDocument(o).toJson(QJsonDocument::Compact))
        != common::OwnerFiles::Write::Written)
        return {};
    // QFile::rename() does not overwrite. An older copy of the same version has this very path and
    // goes here, not through removeCopy() below.
    QFile::remove(copy.path);
    if (!QFile::rename(partPath, copy.path)) {
        QFile::remove(base + QStringLiteral(".json"));
        return {};
    }
    KeptIndex::wrote(base + QStringLiteral(".json"), o);
    // The older copy goes only once the new one stands, so a look at the folder always finds one.
    if (older.isValid() && older.path != copy.path)
        removeCopy(older);
    common::OwnerFiles::restrictToOwner(copy.path);
    // The rename moved the part alone, so its companion file has to be removed by name.
    QFile::remove(partPath + QStringLiteral(".ranges"));
    qDebug().noquote() << QStringLiteral("a book is kept on this computer [KB-OK]: %1").arg(QFileInfo(copy.path).fileName());
    return copy;
}

void KeptBooks::touch(const Copy& copy) const
{
    // Cuts at the last dot, so dots in the folder's name do no harm: "/a.b/12-34-ff.pdf" gives
    // "/a.b/12-34-ff.json".
    const QString recordPath = copy.path.section(QLatin1Char('.'), 0, -2) + QStringLiteral(".json");
    // As the index holds it: the record is not read again for this.
    QJsonObject o = KeptIndex::record(recordPath).fields;
    // Without this, a copy whose record has gone would get a record holding nothing but lastRead.
    if (o.isEmpty())
        return;
    o.insert(QStringLiteral("lastRead"), QString::number(QDateTime::currentMSecsSinceEpoch()));
    if (common::OwnerFiles::write(recordPath, QJsonDocument(o).toJson(QJsonDocument::Compact))
        == common::OwnerFiles::Write::Written)
        KeptIndex::wrote(recordPath, o);
}

// The file goes before its record: if stopped between the two, a record without a file is left,
// which copyOf() passes over. The other way round would leave a file that trim() does not count.
void KeptBooks::removeCopy(const Copy& copy) const
{
    const QString recordPath = copy.path.section(QLatin1Char('.'), 0, -2) + QStringLiteral(".json");
    QFile::remove(copy.path);
    QFile::remove(recordPath);
    KeptIndex::removed(recordPath);
}

void KeptBooks::remove(const QString& key) const
{
    if (!isValid())
        return;
    // Goes by names, not records, so files without a usable record go as well. Books that are held
    // open are not spared here.
    const QStringList names = QDir(m_folder).entryList({key + QStringLiteral("-*")}, QDir::Files);
    for (const QString& name : names) {
        QFile::remove(m_folder + QLatin1Char('/') + name);
        KeptIndex::removed(m_folder + QLatin1Char('/') + name);
    }
    // A part that another program writes now is its own.
    QFile::remove(partPath(key) + QStringLiteral(".ranges"));
    QFile::remove(partPath(key));
}

void KeptBooks::removeBook(qint64 bookId) const
{
    if (!isValid())
        return;
    const QStringList names = QDir(m_folder).entryList({QStringLiteral("%1-*").arg(bookId)}, QDir::Files);
    QSet<QString> keys;
    // Copies, records and parts all lead back to the key: "12-34-ff.epub" and "12-34.part.ranges"
    // both give "12-34".
    for (const QString& name : names)
        keys.insert(name.section(QLatin1Char('-'), 0, 1).section(QLatin1Char('.'), 0, 0));
    for (const QString& key : keys)
        remove(key);
}

// With a limit of 100 and copies of 60, 50 and 30, oldest first, the 60 goes and the remaining 80
// fit. Spared copies still count, so the total can stay above the limit; parts are not counted.
void KeptBooks::trim(qint64 limitBytes, const QString& keepKey) const
{
    QVector<Copy> all = copies();
    qint64 total = 0;
    for (const Copy& copy : all)
        total += copy.size;
    if (total <= limitBytes)
        return;
    std::sort(all.begin(), all.end(), [](const Copy& a, const Copy& b) { return a.lastRead < b.lastRead; });
    for (const Copy& copy : all) {
        if (total <= limitBytes)
            break;
        if (copy.key == keepKey)
            continue;
        {
            QMutexLocker lock(&openMutex);
            if (openBooks.contains(m_folder + QLatin1Char('/') + copy.key))
                continue;
        }
        qDebug().noquote() << QStringLiteral("a kept book makes room for another [KB-TR]: %1").arg(copy.key);
        removeCopy(copy);
        total -= copy.size;
    }
}

void KeptBooks::hold(const QString& key) const
{
    QMutexLocker lock(&openMutex);
    ++openBooks[m_folder + QLatin1Char('/') + key];
}

void KeptBooks::release(const QString& key) const
{
    QMutexLocker lock(&openMutex);
    const QString name = m_folder + QLatin1Char('/') + key;
    // The entry itself must go at zero, because trim() asks whether the name is in the table, not
    // for its count.
    if (--openBooks[name] <= 0)
        openBooks.remove(name);
}

qint64 KeptBooks::totalSize() const
{
    qint64 total = 0;
    for (const Copy& copy : copies())
        total += copy.size;
    return total;
}

qint64 KeptBooks::limitSetting()
{
    const QSettings settings;
    const qint64 set = settings.value(LimitKey, -1).toLongLong();
    // Zero is a real limit, under which trim() removes every copy it may; -1 stands for no
    // setting.
    return set >= 0 ? set : -1;
}

void KeptBooks::setLimitSetting(qint64 mib) const
{
    QSettings settings;
    if (mib >= 0)
        settings.setValue(LimitKey, mib);
    else
        settings.remove(LimitKey);
    // The setting is stored even without a folder. With no key to keep, the books held open are
    // the ones spared.
    if (isValid())
        trim(sizeLimit(m_folder), QString());
}

qint64 KeptBooks::sizeLimit(const QString& folder)
{
    const qint64 set = limitSetting();
    return set >= 0 ? set * MiB : defaultLimit(folder);
}

qint64 KeptBooks::defaultLimit(const QString& folder)
{
    QString existing = folder;
    // The folder may not be made yet, so the nearest existing parent tells which volume to ask.
    while (!existing.isEmpty() && !QFileInfo::exists(existing))
        existing = QFileInfo(existing).path();
    const qint64 free = QStorageInfo(existing).bytesAvailable();
    // 10 GiB free gives 1 GiB, 50 GiB free gives the 2 GiB cap. Zero or an unknown amount
    // (negative) gives the cap too.
    return free > 0 ? qMin(DefaultLimit, free / 10) : DefaultLimit;
}
