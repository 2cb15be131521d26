/*
 * Turns command-line words into URLs, checks a book before it is opened and keeps the shelf of
 * recent files in QSettings. Requests queue in m_pending through request() until takeRequests()
 * empties it. inspect() yields the identity by which remember() recognises a file under a new
 * path. The shelf has no copy in memory: openedFiles() and remember() read it from the settings
 * each time.
 */
#include "library/LocalBooks.h"

#include "filereader/BookType.h"

#include <common/OwnerFiles.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QSettings>
#include <QtEndian>

namespace {
const QString ShelfKey = QStringLiteral("localBooks/opened");
} // namespace

LocalBooks::LocalBooks(QObject* parent)
    : QObject(parent)
{
}

LocalBooks* LocalBooks::instance()
{
    // The QPointer turns null when the application object deletes its child, so the static never
    // dangles.
    static QPointer<LocalBooks> books;
    if (!books)
        books = new LocalBooks(QCoreApplication::instance());
    return books;
}

QString LocalBooks::identityOf(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    const qint64 size = file.size();
    QCryptographicHash hash(QCryptographicHash::Sha256);
    const QByteArray first = file.read(IdentitySpan);
    // A short read, from an error or a file that shrank meanwhile, gives no identity rather than
    // one over partial bytes.
    if (first.size() != qMin(size, IdentitySpan))
        return QString();
    hash.addData(first);
    // A file of 100 KiB is hashed from 0 to 64 KiB and again from 36 to 100 KiB. Below 64 KiB the
    // offset is held at 0, and the whole content goes in twice.
    if (!file.seek(qMax<qint64>(0, size - IdentitySpan)))
        return QString();
    const QByteArray last = file.read(IdentitySpan);
    if (last.size() != qMin(size, IdentitySpan))
        return QString();
    hash.addData(last);
    // The fixed byte order gives the same identity on any machine, and the size separates files of
    // different length whose ends match.
    char length[8];
    qToBigEndian<quint64>(quint64(size), length);
    hash.addData(length, sizeof(length));
    return QString::fromLatin1(hash.result().toHex());
}

QList<QUrl> LocalBooks::urlsFromArguments(const QStringList& arguments, const QString& workingDir)
{
    QList<QUrl> urls;
    bool options = true;
    for (const QString& argument : arguments) {
        if (options && argument == QLatin1String("--")) {
            options = false;
            continue;
        }
        // After "--" a word such as "-notes.pdf" is taken as a path; before it, the same word is
        // skipped.
        if (argument.isEmpty() || (options && argument.startsWith(QLatin1Char('-'))))
            continue;
        // An existing path is a path, even with a colon in its name; anything else with a
        // scheme is an address.
        const QFileInfo file(QDir(workingDir), argument);
        const QUrl asUrl(argument);
        // A scheme of one letter is taken for a drive: "C:/a.epub" stays a path even when the file
        // is missing. A word without a scheme has size 0 and is a path too.
        if (file.exists() || asUrl.scheme().size() < 2)
            urls.append(QUrl::fromLocalFile(QDir::cleanPath(file.absoluteFilePath())));
        else
            urls.append(asUrl);
    }
    return urls;
}

QVariantMap LocalBooks::inspect(const QUrl& url) const
{
    QVariantMap result;
    result.insert(QStringLiteral("url"), url);
    // Each exit returns the shared map with whatever title and identity were set before it; an
    // empty text means no problem was found.
    const auto problem = [&](const char* what) {
        result.insert(QStringLiteral("problem"), QString::fromLatin1(what));
        return result;
    };
    result.insert(QStringLiteral("title"), url.fileName());
    if (!url.isLocalFile()) {
        // Addresses are judged by their form alone, without touching the network, and get no
        // identity.
        const QString scheme = url.scheme();
        if (!url.isValid() || url.host().isEmpty()
            || (scheme != QLatin1String("https") && scheme != QLatin1String("http")))
            return problem("address");
        return problem("");
    }
    const QString path = url.toLocalFile();
    const QFileInfo info(path);
    // "a.b.epub" gives the title "a.b"; a name like ".epub" has no base name and is shown whole.
    result.insert(QStringLiteral("title"), info.completeBaseName().isEmpty() ? info.fileName() : info.completeBaseName());
    if (!info.exists())
        return problem("missing");
    if (info.isDir())
        return problem("folder");
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return problem("unreadable");
    if (file.size() == 0)
        return problem("empty");
    // The content's first bytes decide, not the file's extension.
    if (BookType::fromBytes(file.read(BookType::HeadBytes)).isEmpty())
        return problem("notBook");
    const QString identity = identityOf(path);
    if (identity.isEmpty())
        return problem("unreadable");
    result.insert(QStringLiteral("identity"), identity);
    return problem("");
}

QVariantList LocalBooks::openedFiles() const
{
    QSettings settings;
    QVariantList shelf;
    const QVariantList stored = settings.value(ShelfKey).toList();
    for (const QVariant& entry : stored) {
        QVariantMap book = entry.toMap();
        const QString path = book.value(QStringLiteral("path")).toString();
        if (path.isEmpty())
            continue;
        // The URL is not stored but derived from the path at each read.
        book.insert(QStringLiteral("url"), QUrl::fromLocalFile(path));
        shelf.append(book);
    }
    return shelf;
}

void LocalBooks::remember(const QUrl& url, const QString& identity, const QString& title)
{
    if (!url.isLocalFile() || identity.isEmpty())
        return;
    QVariantMap book;
    book.insert(QStringLiteral("path"), url.toLocalFile());
    book.insert(QStringLiteral("title"), title);
    book.insert(QStringLiteral("identity"), identity);
    book.insert(QStringLiteral("time"), QDateTime::currentDateTimeUtc().toString(Qt::ISODate));
    QSettings settings;
    // The new entry leads and the others keep their order. Dropping matches by identity or by path
    // leaves one entry both for a moved file and for a file replaced in place. The new entry
    // counts towards ShelfSize, so with 20 others stored the oldest falls off.
    QVariantList shelf{book};
    for (const QVariant& entry : settings.value(ShelfKey).toList()) {
        const QVariantMap kept = entry.toMap();
        if (kept.value(QStringLiteral("identity")).toString() != identity
            && kept.value(QStringLiteral("path")).toString() != url.toLocalFile() && shelf.size() < ShelfSize)
            shelf.append(kept);
    }
    settings.setValue(ShelfKey, shelf);
    // The settings are the user's alone.
    common::OwnerFiles::syncSettings(settings);
    emit openedFilesChanged();
}

QVariantList LocalBooks::takeRequests()
{
    QVariantList urls;
    for (const QUrl& url : qAsConst(m_pending))
        urls.append(url);
    m_pending.clear();
    return urls;
}

void LocalBooks::request(const QList<QUrl>& urls)
{
    // The query and user info can hold credentials, so the log leaves them out; the queue keeps
    // the full URL.
    for (const QUrl& url : urls)
        qInfo().noquote() << QStringLiteral("asked to open %1")
                                 .arg(url.adjusted(QUrl::RemoveQuery | QUrl::RemoveUserInfo).toString());
    m_pending.append(urls);
    // Comes after the append, so a handler calling takeRequests() at once finds the new URLs.
    emit requested();
}
