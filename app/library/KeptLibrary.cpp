/*
 * Stores one account's book list and per-book details as JSON files in a folder named after the
 * user id. Both go through the same read() and write(): the payload is wrapped in an object with
 * kind, version, user and store address, and the first three are checked on the way back. Nothing
 * is cached, so each load reads the disk again. Loads, saves and removals do nothing when the user
 * id is not positive.
 */
#include "library/KeptLibrary.h"

#include <common/OwnerFiles.h>

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QtDebug>

namespace {

const QString Kind = QStringLiteral("lumelo-library");

} // namespace

KeptLibrary::KeptLibrary(qint64 userId, const QString& root)
    : m_userId(userId)
    , m_root(root)
{
}

QString KeptLibrary::defaultRoot()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) + QStringLiteral("/library");
}

QString KeptLibrary::folder() const
{
    return m_root + QLatin1Char('/') + QString::number(m_userId);
}

QString KeptLibrary::booksFolder() const
{
    return folder() + QStringLiteral("/books");
}

QString KeptLibrary::detailsPath(qint64 bookId) const
{
    // For user 7 and book 42 this is "7/details/42.json" below the root.
    return folder() + QStringLiteral("/details/") + QString::number(bookId) + QStringLiteral(".json");
}

bool KeptLibrary::hasList() const
{
    // Looks only for the file. A damaged one still counts here, while loadList() returns an empty
    // array for it.
    return isValid() && QFile::exists(folder() + QStringLiteral("/books.json"));
}

QJsonArray KeptLibrary::loadList(QString* storeBaseUrl) const
{
    if (!isValid())
        return {};
    return read(folder() + QStringLiteral("/books.json"), QStringLiteral("books"), storeBaseUrl).toArray();
}

bool KeptLibrary::saveList(const QJsonArray& books, const QString& storeBaseUrl) const
{
    return isValid() && write(folder() + QStringLiteral("/books.json"), QStringLiteral("books"), books, storeBaseUrl);
}

QJsonValue KeptLibrary::loadDetails(qint64 bookId, QString* storeBaseUrl) const
{
    if (!isValid())
        return QJsonValue(QJsonValue::Undefined);
    const QJsonValue details = read(detailsPath(bookId), QStringLiteral("details"), storeBaseUrl);
    // A payload that is no JSON object is treated as not kept, so callers get either an object or
    // undefined.
    return details.isObject() ? details : QJsonValue(QJsonValue::Undefined);
}

bool KeptLibrary::saveDetails(qint64 bookId, const QJsonValue& details, const QString& storeBaseUrl) const
{
    return isValid() && write(detailsPath(bookId), QStringLiteral("details"), details, storeBaseUrl);
}

void KeptLibrary::keepDetailsOnly(const QList<qint64>& bookIds) const
{
    if (!isValid())
        return;
    QDir details(folder() + QStringLiteral("/details"));
    const QStringList names = details.entryList({QStringLiteral("*.json")}, QDir::Files);
    for (const QString& name : names) {
        bool ok = false;
        // chopped(5) drops ".json": "42.json" gives 42. A name that is no number fails to parse
        // and is removed, like a book missing from bookIds; an empty bookIds therefore clears all
        // the details.
        const qint64 id = name.chopped(5).toLongLong(&ok);
        if (!ok || !bookIds.contains(id))
            details.remove(name);
    }
}

bool KeptLibrary::removeAll() const
{
    if (!isValid())
        return false;
    QDir dir(folder());
    // A folder that was never made counts as removed, so calling this twice succeeds.
    if (!dir.exists())
        return true;
    if (!dir.removeRecursively()) {
        qWarning() << "could not remove the kept library [KL-RM]" << dir.path();
        return false;
    }
    return true;
}

QJsonValue KeptLibrary::read(const QString& path, const QString& key, QString* storeBaseUrl) const
{
    QFile file(path);
    if (!file.exists())
        return QJsonValue(QJsonValue::Undefined);
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning() << "kept library file not readable, ignored [KL-R1]" << path;
        return QJsonValue(QJsonValue::Undefined);
    }
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    // A failed parse or a top-level array gives an empty object here, which the next check turns
    // away.
    const QJsonObject object = document.object();
    if (error.error != QJsonParseError::NoError || !document.isObject() || object.value(QStringLiteral("kind")) != Kind) {
        qWarning() << "kept library file is damaged, ignored until the store answers [KL-R2]" << path;
        return QJsonValue(QJsonValue::Undefined);
    }
    // A missing or non-numeric version reads as 0 and is refused like any other mismatch, older or
    // newer.
    const int version = object.value(QStringLiteral("version")).toInt();
    if (version != Version) {
        qWarning() << "kept library file of version" << version << "ignored [KL-R3]" << path;
        return QJsonValue(QJsonValue::Undefined);
    }
    // A file moved between accounts' folders is not theirs.
    if (object.value(QStringLiteral("user")).toVariant().toLongLong() != m_userId) {
        qWarning() << "kept library file of another account, ignored [KL-R4]" << path;
        return QJsonValue(QJsonValue::Undefined);
    }
    // Set only after all the checks, so a refused file leaves the caller's string untouched.
    if (storeBaseUrl)
        *storeBaseUrl = object.value(QStringLiteral("store")).toString();
    return object.value(key);
}

bool KeptLibrary::makeFolder(const QString& path) const
{
    return common::OwnerFiles::makeFolders(m_root, path);
}

bool KeptLibrary::write(const QString& path, const QString& key, const QJsonValue& value,
                        const QString& storeBaseUrl) const
{
    // The folder must exist before the file is written; for details this also makes the "details"
    // folder on the first save.
    if (!makeFolder(QFileInfo(path).path())) {
        qWarning() << "no folder for the kept library [KL-W1]" << path;
        return false;
    }
    // The user id is written as text: a JSON number held as a double loses exactness above 2^53,
    // and read() compares the whole id.
    const QJsonObject object{{QStringLiteral("kind"), Kind},
                             {QStringLiteral("version"), Version},
                             {QStringLiteral("user"), QString::number(m_userId)},
                             {QStringLiteral("store"), storeBaseUrl},
                             {key, value}};
    QString error;
    switch (common::OwnerFiles::write(path, QJsonDocument(object).toJson(QJsonDocument::Compact), &error)) {
    case common::OwnerFiles::Write::Written:
        return true;
    case common::OwnerFiles::Write::NotOpened:
        qWarning() << "kept library file not writable [KL-W2]" << path << error;
        return false;
    case common::OwnerFiles::Write::NotCommitted:
        qWarning() << "kept library file not written [KL-W3]" << path << error;
        return false;
    }
    // Reached only by a result outside the three cases, which then counts as not written.
    return false;
}
