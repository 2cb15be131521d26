#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariantList>
#include <QVariantMap>

// Books the person has on this computer (or at an address they gave): the files asked for on
// the command line, by a second start of the program, the Open dialog or a drop, and the
// "Opened files" shelf of those recently read.
//
// A local book is known by its identity, not its path: the SHA-256 of its first and last
// 64 KiB and its size, so that a moved or renamed file keeps its reading place and its
// entry on the shelf.
//
// One object for the process (instance()); QML reaches it as the singleton "LocalBooks".
// GUI thread only.
class LocalBooks : public QObject
{
    Q_OBJECT
    // Newest first: maps of "url", "path", "title", "identity" and "time" (ISO 8601).
    Q_PROPERTY(QVariantList openedFiles READ openedFiles NOTIFY openedFilesChanged)
    // Asked for and not yet taken by the window (takeRequests()).
    Q_PROPERTY(int pendingCount READ pendingCount NOTIFY requested)

public:
    // Bytes read from each end of a file for its identity.
    static constexpr qint64 IdentitySpan = 64 * 1024;
    // Entries the shelf keeps.
    static const int ShelfSize = 20;

    explicit LocalBooks(QObject* parent = nullptr);

    // The object of the process; created on first use, deleted with the application object.
    static LocalBooks* instance();

    // Hex SHA-256 over the first and the last IdentitySpan bytes (overlapping in a small file)
    // and the size as 8 bytes, big-endian; empty when the file cannot be read.
    static QString identityOf(const QString& path);
    // The books named by the program's arguments (after the program's own name): paths,
    // relative to workingDir, and URLs. "--" ends the options; other words starting with "-"
    // are options and skipped.
    static QList<QUrl> urlsFromArguments(const QStringList& arguments, const QString& workingDir);

    // What opening url would meet: a map of "url", "title", "identity" (local files) and
    // "problem": empty when it can be read, else "missing", "folder", "unreadable", "empty",
    // "notBook" (no PDF, EPUB or container inside) or "address" (a kind of address that is
    // not read: only files, https and http).
    Q_INVOKABLE QVariantMap inspect(const QUrl& url) const;
    // Puts a book that was shown on top of the shelf (a known identity moves to the new path).
    Q_INVOKABLE void remember(const QUrl& url, const QString& identity, const QString& title);
    // The requests that arrived, oldest first, as URLs; the list is emptied.
    Q_INVOKABLE QVariantList takeRequests();

    QVariantList openedFiles() const;
    int pendingCount() const { return m_pending.size(); }

    // Books to open now (the command line, a second start). Empty: only bring the window up.
    Q_INVOKABLE void request(const QList<QUrl>& urls);

signals:
    // New requests wait, or the window should come to the front.
    void requested();
    void openedFilesChanged();

private:
    QList<QUrl> m_pending;
};
