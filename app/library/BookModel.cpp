/*
 * Presents a list of book pointers it does not own as a one-column model, so the owner must reset
 * the rows before deleting a book. Most roles are read from the book's properties, while the kept
 * marks and download progress are held here by book id and so outlast a reset. Paging is a round
 * trip: the view calls fetchMore, the model emits fetchMoreRequested, and the listener answers
 * through appendMoreData, which ends with fetchingFinished.
 */
#include "library/BookModel.h"

#include <QDebug>

BookModel::BookModel(QObject* parent)
    : QAbstractListModel(parent)
{
    // Serves twice: as the names QML delegates use and as the property names data() looks up. A
    // role added here needs a book property of the same name, or its own branch in data().
    m_roleNames = {
        {AdminIdRole, "adminId"},
        {AdminLogoUrlRole, "adminLogoUrl"},
        {AdminNameRole, "adminName"},
        {BackCoverLinkRole, "backCoverLink"},
        {ContentCountRole, "contentCount"},
        {ContentDemoImageLinkRole, "contentDemoImageLink"},
        {ContentDemoLinkRole, "contentDemoLink"},
        {ContentIdRole, "contentId"},
        {CoverLinkRole, "coverLink"},
        {CurrencyRole, "currency"},
        {DisplayRole, "display"},
        {FriendlyUriRole, "friendlyUri"},
        {GroupIdRole, "groupId"},
        {GroupNameRole, "groupName"},
        {LanguageNameRole, "languageName"},
        {LargeBackCoverLinkRole, "largeBackCoverLink"},
        {LargeCoverLinkRole, "largeCoverLink"},
        {LargeGroupCoverLinkRole, "largeGroupCoverLink"},
        {MaxPriceRole, "maxPrice"},
        {MinPriceRole, "minPrice"},
        {MoreLinksRole, "moreLinks"},
        {NameRole, "name"},
        {ProductCountRole, "productCount"},
        {ProductFormatIdsRole, "productFormatIds"},
        {ProductFormatsRole, "productFormats"},
        {ProductMaxPriceRole, "productMaxPrice"},
        {ProductMinPriceRole, "productMinPrice"},
        {RedirectOtherUrisRole, "redirectOtherUris"},
        {RootAdminIdRole, "rootAdminId"},
        {SmallGroupCoverLinkRole, "smallGroupCoverLink"},
        {SubtitleRole, "subtitle"},
        {TypeIdRole, "typeId"},
        {VisitCountRole, "visitCount"},
        {VisitCountAgedRole, "visitCountAged"},
        {XlargeBackCoverLinkRole, "xlargeBackCoverLink"},
        {XlargeCoverLinkRole, "xlargeCoverLink"},
        {RateRole, "rate"},
        {BookIdRole, "bookId"},
        {PeopleRole, "people"},
        {IsRtlRole, "isRtl"},
        {FirstAuthorRole, "firstAuthor"},
        {KeptRole, "kept"},
        {DownloadProgressRole, "downloadProgress"},
    };
}

int BookModel::rowCount(const QModelIndex& /*parent*/) const
{
    return m_books.size();
}

int BookModel::columnCount(const QModelIndex& /*parent*/) const
{
    return 1;
}

// Prefers the first person with role 1, wherever it stands in the list: roles 3, 1 give the second
// name. With roles 3, 2 the first name is taken, and without people the result is empty.
QString BookModel::firstAuthor(const BookData* book)
{
    const QList<InvolvedPerson*>& people = book->peopleList();
    for (const InvolvedPerson* person : people) {
        if (person->role() == 1)
            return person->name();
    }
    return people.isEmpty() ? QString() : people.first()->name();
}

QVariant BookModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid()) {
        qCritical() << "invalid model index [0]";
        return QVariant();
    }
    if (index.row() < 0 || index.row() >= m_books.size()) {
        qCritical() << "invalid model index [1]";
        return QVariant();
    }
    if (role == RateRole) {
        qWarning() << "get book rate by `rateModel` method";
        return QVariant();
    }
    if (role == PeopleRole) {
        qWarning() << "get book people by `peopleModel` method";
        return QVariant();
    }
    if (role == FirstAuthorRole)
        return firstAuthor(m_books.at(index.row()));
    if (role == KeptRole)
        return m_kept.contains(m_books.at(index.row())->bookId());
    // -1 means no download, which keeps it apart from one that stands at 0.
    if (role == DownloadProgressRole)
        return m_progress.value(m_books.at(index.row())->bookId(), -1.0);
    const auto name = m_roleNames.constFind(role);
    if (name == m_roleNames.constEnd()) {
        qWarning() << "[091] unknown role";
        return QVariant();
    }
    // Role names are the book's property names.
    return m_books.at(index.row())->property(name.value().constData());
}

QMap<int, QVariant> BookModel::itemData(const QModelIndex& index) const
{
    QMap<int, QVariant> map;
    if (!index.isValid()) {
        qCritical() << "invalid model index [71849AKK]";
        return map;
    }
    if (index.row() < 0 || index.row() >= m_books.size()) {
        qCritical() << "invalid model index [819374KMA]";
        return map;
    }
    // Walks the role values from AdminIdRole to PeopleRole, so a role numbered outside that range
    // is not in the map. Rate and people get empty values directly, as data() would log a warning
    // for each.
    for (int role = AdminIdRole; role <= PeopleRole; ++role)
        map.insert(role, role == RateRole || role == PeopleRole ? QVariant() : data(index, role));
    return map;
}

QHash<int, QByteArray> BookModel::roleNames() const
{
    return m_roleNames;
}

bool BookModel::canFetchMore(const QModelIndex& /*parent*/) const
{
    return m_canFetchMore;
}

void BookModel::fetchMore(const QModelIndex& /*parent*/)
{
    fetchMore();
}

void BookModel::fetchMore()
{
    // Returns before any rows exist; they come later through appendMoreData.
    emit fetchMoreRequested();
}

// Also turns fetching back on, even for an empty list, so a view may ask for more after each
// reset.
void BookModel::reset(const QVector<BookData*>& books)
{
    const int before = m_books.size();
    beginResetModel();
    m_books = books;
    m_canFetchMore = true;
    endResetModel();
    // Bindings on count must follow the rows.
    if (m_books.size() != before)
        emit countChanged(m_books.size());
}

void BookModel::setKeptBooks(const QSet<qint64>& bookIds)
{
    if (bookIds == m_kept)
        return;
    const QSet<qint64> before = m_kept;
    // Stored before the signals go out, because views read the new value back through data() while
    // handling them. Going from {4, 7} to {7, 9} signals the rows of 4 and 9 but not 7.
    m_kept = bookIds;
    for (int row = 0; row < m_books.size(); ++row) {
        const qint64 id = m_books.at(row)->bookId();
        if (before.contains(id) != m_kept.contains(id))
            emit dataChanged(index(row), index(row), {KeptRole});
    }
}

void BookModel::setDownloadProgress(qint64 bookId, double fraction)
{
    // Steps under a percent are not shown.
    const double before = m_progress.value(bookId, -1.0);
    // A skipped step is not stored, so small ones add up: after 0.500, 0.505 is dropped but 0.511
    // gets through. Reaching 1 is let through whatever the step, and a negative value counts only
    // if there is progress to remove.
    if (fraction < 0 ? before < 0 : (before >= 0 && qAbs(fraction - before) < 0.01 && fraction < 1))
        return;
    if (fraction < 0)
        m_progress.remove(bookId);
    else
        m_progress.insert(bookId, fraction);
    for (int row = 0; row < m_books.size(); ++row) {
        if (m_books.at(row)->bookId() == bookId)
            emit dataChanged(index(row), index(row), {DownloadProgressRole});
    }
}

// Expects the full list, present rows included, not just the new ones. With 10 rows and a list of
// 20 it inserts rows 10 to 19.
void BookModel::appendMoreData(QVector<BookData*> books)
{
    const int n = m_books.size();
    // Present rows must match pointer by pointer. An empty list given to a filled model stops here
    // on purpose of its caller: rows and canFetchMore stay, and fetchingFinished still goes out,
    // so the view can try again after a failed request.
    for (int i = 0; i < n; ++i) {
        if (i >= books.size() || books.at(i) != m_books.at(i)) {
            qCritical() << "appending fetched data > the input list is not continue of present data (7716831)";
            emit fetchingFinished();
            return;
        }
    }
    // A list that brought nothing new ends the paging until the next reset.
    m_canFetchMore = n < books.size();
    if (books.size() > n) {
        // Qt wants the range announced before the data changes, with the last index inclusive.
        beginInsertRows(QModelIndex(), n, books.size() - 1);
        m_books = books;
        endInsertRows();
        emit countChanged(m_books.size());
    }
    emit fetchingFinished();
}
