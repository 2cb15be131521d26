#pragma once

#include <QJsonArray>
#include <QJsonValue>
#include <QString>

// One store account's library as kept on this computer: the last book list and each book's
// details, as the store sent them, with the address of the store that sent them (its links
// are checked against that store again when read), under "library/<user id>/" of the data folder. Folders are
// 0700 and files 0600, written whole or not at all. A file that is corrupt, cut short or
// written by a newer program is ignored with one warning and rewritten by the next answer.
// Plain data, GUI thread.
class KeptLibrary
{
public:
    // Bumped when the files change shape; newer files are left alone.
    static constexpr int Version = 1;

    // userId 0 (not signed in, or not known yet) keeps nothing.
    explicit KeptLibrary(qint64 userId = 0, const QString& root = defaultRoot());

    static QString defaultRoot();

    qint64 userId() const { return m_userId; }
    bool isValid() const { return m_userId > 0; }
    // The user's folder; the book files live in its "books" folder.
    QString folder() const;
    QString booksFolder() const;

    bool hasList() const;
    // The list's "data" elements; empty when none is kept (or it could not be read).
    // storeBaseUrl, when given, gets the address of the store that sent it.
    QJsonArray loadList(QString* storeBaseUrl = nullptr) const;
    bool saveList(const QJsonArray& books, const QString& storeBaseUrl) const;

    // The details answer's "data" of one book; undefined when none is kept.
    QJsonValue loadDetails(qint64 bookId, QString* storeBaseUrl = nullptr) const;
    bool saveDetails(qint64 bookId, const QJsonValue& details, const QString& storeBaseUrl) const;
    // Details of books the list no longer has go with it.
    void keepDetailsOnly(const QList<qint64>& bookIds) const;

    // Removes everything kept for this user: the list, the details and the books.
    bool removeAll() const;

private:
    QString detailsPath(qint64 bookId) const;
    QJsonValue read(const QString& path, const QString& key, QString* storeBaseUrl) const;
    bool write(const QString& path, const QString& key, const QJsonValue& value, const QString& storeBaseUrl) const;
    bool makeFolder(const QString& path) const;

    qint64 m_userId;
    QString m_root;
};
