#pragma once

#include "data/BookData.h"

#include <QAbstractListModel>
#include <QHash>
#include <QSet>
#include <QVector>

// The library shelves' list model: one row per book, one role per book property. It never
// owns the books (BookController does) and loads incrementally: a view's fetchMore only
// emits fetchMoreRequested; the controller answers with the whole, longer list through
// appendMoreData.
// GUI thread only.
class BookModel : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Roles {
        AdminIdRole = Qt::UserRole + 1, // 257
        AdminLogoUrlRole,
        AdminNameRole,
        BackCoverLinkRole,
        ContentCountRole,
        ContentDemoImageLinkRole,
        ContentDemoLinkRole,
        ContentIdRole,
        CoverLinkRole,
        CurrencyRole,
        DisplayRole,
        FriendlyUriRole,
        GroupIdRole,
        GroupNameRole,
        LanguageNameRole,
        LargeBackCoverLinkRole,
        LargeCoverLinkRole,
        LargeGroupCoverLinkRole,
        MaxPriceRole,
        MinPriceRole,
        MoreLinksRole,
        NameRole, // 278
        ProductCountRole,
        ProductFormatIdsRole,
        ProductFormatsRole,
        ProductMaxPriceRole,
        ProductMinPriceRole,
        RedirectOtherUrisRole,
        RootAdminIdRole,
        SmallGroupCoverLinkRole,
        SubtitleRole,
        TypeIdRole,
        VisitCountRole,
        VisitCountAgedRole,
        XlargeBackCoverLinkRole,
        XlargeCoverLinkRole,
        RateRole, // 293
        BookIdRole,
        PeopleRole, // 295
        IsRtlRole,  // 296
        // The first author's name (else the first person's), for the cover's caption.
        FirstAuthorRole,
        // A complete copy of the book is kept on this computer.
        KeptRole,
        // The share of a download for later that has arrived, 0 to 1; -1 when none runs.
        DownloadProgressRole,
    };

    explicit BookModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QMap<int, QVariant> itemData(const QModelIndex& index) const override;
    QHash<int, QByteArray> roleNames() const override;

    bool canFetchMore(const QModelIndex& parent) const override;
    Q_INVOKABLE bool canFetchMore() const { return m_canFetchMore; }
    void fetchMore(const QModelIndex& parent) override;
    Q_INVOKABLE void fetchMore();

    int count() const { return m_books.size(); }
    const QVector<BookData*>& books() const { return m_books; }

    // Replaces all rows; the model then offers to fetch more.
    void reset(const QVector<BookData*>& books);
    // The books with a kept copy; rows whose mark changes are updated, nothing else.
    void setKeptBooks(const QSet<qint64>& bookIds);
    // fraction -1 ends the book's download.
    void setDownloadProgress(qint64 bookId, double fraction);

public slots:
    // books is the complete new list and must start with the present rows; the rows after
    // them are inserted. A list that brings nothing new ends the incremental loading.
    void appendMoreData(QVector<BookData*> books);

signals:
    void countChanged(int count);
    void fetchMoreRequested();
    void fetchingMore();
    void fetchingFinished();

private:
    // The role-1 person (an author) first, else whoever comes first.
    static QString firstAuthor(const BookData* book);

    QVector<BookData*> m_books; // not owned
    QSet<qint64> m_kept;
    QHash<qint64, double> m_progress;
    bool m_canFetchMore = false;
    QHash<int, QByteArray> m_roleNames;
};
