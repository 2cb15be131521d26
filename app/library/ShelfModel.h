#pragma once

#include "library/ReadingPosition.h"

#include <QCollator>
#include <QHash>
#include <QSortFilterProxyModel>
#include <QVariantList>

// The shelves as the user arranges them: the book model (its sourceModel) in the order the
// user chose and cut down to one format, with how far each book is read. The order and the
// format are kept per user; the places come from the reader's kept places (ReadingPosition).
// Titles and names sort in Persian alphabetical order, folded as a reader types them, so
// that Arabic letter forms sort with their Persian letters.
//
// A new order or format resets the model: the shelves keep one item per row in row order
// and follow rows being inserted and removed, not rows that move.
// GUI thread only.
class ShelfModel : public QSortFilterProxyModel
{
    Q_OBJECT
    Q_PROPERTY(qint64 userId READ userId WRITE setUserId NOTIFY userIdChanged)
    Q_PROPERTY(Order order READ order WRITE setOrder NOTIFY orderChanged)
    Q_PROPERTY(Format format READ format WRITE setFormat NOTIFY formatChanged)
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    // Up to ContinueCount books of the source model read lately, the latest first: maps of
    // "bookId", "name", "author", "coverLink", "isRtl" and "fraction".
    Q_PROPERTY(QVariantList continueReading READ continueReading NOTIFY continueReadingChanged)
    // Counts the times the kept places were read anew: bindings on readFraction() follow it.
    Q_PROPERTY(int placesRevision READ placesRevision NOTIFY placesChanged)

public:
    enum Order { LibraryOrder, RecentlyRead, Title, Author };
    Q_ENUM(Order)
    enum Format { AllFormats, Pdf, Epub };
    Q_ENUM(Format)

    enum Roles {
        // Past the book model's roles, which may grow.
        ReadFractionRole = Qt::UserRole + 500, // 0 to 1; -1: never read here, or not known
        LastReadRole,                          // when the book was last read (invalid: never)
    };

    static const int ContinueCount = 3;

    explicit ShelfModel(QObject* parent = nullptr);

    void setSourceModel(QAbstractItemModel* model) override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    qint64 userId() const { return m_userId; }
    void setUserId(qint64 id);
    Order order() const { return m_order; }
    void setOrder(Order order);
    Format format() const { return m_format; }
    void setFormat(Format format);
    int count() const { return rowCount(); }
    QVariantList continueReading() const { return m_continue; }
    int placesRevision() const { return m_placesRevision; }

    // How much of a book is read (as the ReadFractionRole): the covers ask for it by id, since
    // they do not follow changes of their rows' data.
    Q_INVOKABLE double readFraction(qint64 bookId) const;
    // Reads the kept places again (a book was read). Only the order of the latest read first
    // moves rows, and then the model is reset.
    Q_INVOKABLE void reloadPlaces();

    // The format of a store format id: 5 and 6 are PDF, 9 and 10 EPUB; AllFormats otherwise.
    Q_INVOKABLE static Format formatOf(int formatId);
    // The name a readable format id is offered under, translated (the store's second variant
    // of a format named so); empty for the others.
    Q_INVOKABLE static QString formatTitle(int formatId);
    // The key a title or a name sorts by.
    static QString sortKey(const QString& text);

signals:
    void userIdChanged();
    void orderChanged();
    void formatChanged();
    void countChanged();
    void continueReadingChanged();
    void placesChanged();

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;

private:
    // Applies a new order, format or set of places in one reset.
    template<typename Change>
    void resetWith(Change change);
    QString keyOf(const QModelIndex& sourceIndex, int role) const;
    qint64 bookIdOf(const QModelIndex& sourceIndex) const;
    void loadChoice();
    void storeChoice() const;
    void updateContinue();
    void updateCount();

    qint64 m_userId = 0;
    Order m_order = LibraryOrder;
    Format m_format = AllFormats;
    QHash<qint64, ReadingPosition::Kept> m_kept; // by book id
    QCollator m_collator;
    // Folded keys by the text they were made of; a library sorts many times.
    mutable QHash<QString, QString> m_keys;
    QVariantList m_continue;
    int m_count = 0;
    int m_placesRevision = 0;
};
