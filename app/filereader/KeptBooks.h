#pragma once

#include "filereader/KeptIndex.h"

#include <QByteArray>
#include <QSet>
#include <QString>
#include <QVector>

// The book files kept in one user's book folder, as they came from the store (a container
// stays a container). A copy is "<book>-<product>-<version>.<type>" beside its record
// "<book>-<product>-<version>.json", where the version stands for the server's size and
// validators; the record is written before the copy takes its name, so a copy is only ever
// found complete. A part being downloaded is "<book>-<product>.part" (common::PartFile).
// Files are 0600 and the folder 0700.
// The records are read through KeptIndex, once for the program; every look still checks the
// copies themselves.
// Any thread; the file system and KeptIndex are the only state.
class KeptBooks
{
public:
    struct Copy
    {
        QString key;
        QString path;
        QString mime;
        qint64 size = 0;
        QByteArray etag;
        QByteArray lastModified;
        qint64 lastRead = 0; // ms since the epoch

        bool isValid() const { return !path.isEmpty(); }
        // The size and the validator, as common::NetFile's versions are told apart.
        QString version() const;
    };

    explicit KeptBooks(const QString& folder);

    QString folder() const { return m_folder; }
    bool isValid() const { return !m_folder.isEmpty(); }

    static QString key(qint64 bookId, qint64 productId);
    QString partPath(const QString& key) const;

    // The complete copy kept under key, or an invalid one. A copy whose size or time no
    // longer match its record was changed behind the program's back: it is removed here,
    // with a warning.
    // dropped, when given, tells whether a changed copy was removed.
    Copy find(const QString& key, bool* dropped = nullptr) const;
    QVector<Copy> copies() const;
    // The books that have a complete copy of some product.
    QSet<qint64> bookIds() const;
    // Whether bookIds() holds bookId, looking at that book's copies alone.
    bool hasBook(qint64 bookId) const;

    // Makes the complete part at partPath the copy of key (after a size check), in place of
    // any older one. Invalid when it is not complete or could not be renamed.
    Copy promote(const QString& key, const QString& partPath, qint64 size, const QByteArray& etag,
                 const QByteArray& lastModified, const QString& mime) const;
    // The copy was read now: the last to be removed for space.
    void touch(const Copy& copy) const;
    // The copy of key and its part.
    void remove(const QString& key) const;
    // Every product of the book.
    void removeBook(qint64 bookId) const;

    // Removes the least recently read copies until the rest fit in limitBytes; the copy of
    // keepKey and those of the books open in this program stay whatever their size.
    void trim(qint64 limitBytes, const QString& keepKey) const;
    // A book open in this program (counted: it may be open twice); trim() leaves its copy.
    void hold(const QString& key) const;
    void release(const QString& key) const;
    // The bytes the complete copies take.
    qint64 totalSize() const;

    // The size limit: the setting "books/keptLimitMiB" when set, else defaultLimit().
    static qint64 sizeLimit(const QString& folder);
    // 2 GiB or a tenth of the free space where folder is, whichever is smaller.
    static qint64 defaultLimit(const QString& folder);
    // The setting in MiB, or -1 for the default.
    static qint64 limitSetting();
    // Sets it (a negative value for the default), and removes copies until the rest fit.
    void setLimitSetting(qint64 mib) const;

private:
    // The copy a record tells of, when it is there as recorded.
    Copy copyOf(const KeptIndex::Record& record, bool* dropped = nullptr) const;
    void removeCopy(const Copy& copy) const;
    bool makeFolder() const;

    QString m_folder;
};
