/*
 * Sorts and filters the rows of a book model by the user's stored choice and joins them with the
 * places ReadingPosition keeps, matched by book id. Changes of user, order or format run through
 * resetWith(), which alters the members inside a model reset and has the rows filtered and sorted
 * anew by filterAcceptsRow() and lessThan(). The end of that reset triggers updateCount() and
 * updateContinue(), so the derived count and the list of lately read books follow without further
 * calls. reloadPlaces() has to be called after reading, since nothing here watches the settings.
 */
#include "library/ShelfModel.h"

#include "data/BookData.h"
#include "data/BookData_Product.h"
#include "data/BookExtraData.h"
#include "library/BookModel.h"

#include <common/TextFold.h>

#include <QCoreApplication>
#include <QLocale>
#include <QRegularExpression>
#include <QSettings>

#include <algorithm>

namespace {
QString choiceGroup(qint64 userId)
{
    // User 7 gives "shelves/7", apart from the places under "reading/7".
    return QStringLiteral("shelves/%1").arg(userId);
}
} // namespace

ShelfModel::ShelfModel(QObject* parent)
    : QSortFilterProxyModel(parent)
    , m_collator(QLocale(QLocale::Persian, QLocale::Iran))
{
    m_collator.setCaseSensitivity(Qt::CaseInsensitive);
    // Digits in titles compare by their value, so volume 2 comes before volume 10.
    m_collator.setNumericMode(true);
    // Rows the book model adds go to their place in the order chosen.
    setDynamicSortFilter(true);
    connect(this, &QAbstractItemModel::rowsInserted, this, [this] { updateCount(); updateContinue(); });
    connect(this, &QAbstractItemModel::rowsRemoved, this, [this] { updateCount(); updateContinue(); });
    connect(this, &QAbstractItemModel::modelReset, this, [this] { updateCount(); updateContinue(); });
    // A new layout keeps the number of rows, so the count needs no check here.
    connect(this, &QAbstractItemModel::layoutChanged, this, [this] { updateContinue(); });
}

void ShelfModel::setSourceModel(QAbstractItemModel* model)
{
    if (model == sourceModel())
        return;
    QSortFilterProxyModel::setSourceModel(model);
    // Row order of the source, until a column is sorted, is what LibraryOrder shows.
    sort(0);
    updateCount();
    updateContinue();
}

QHash<int, QByteArray> ShelfModel::roleNames() const
{
    // Without a source only the two roles added here are named.
    QHash<int, QByteArray> names = sourceModel() ? sourceModel()->roleNames() : QHash<int, QByteArray>();
    names.insert(ReadFractionRole, "readFraction");
    names.insert(LastReadRole, "lastRead");
    return names;
}

QVariant ShelfModel::data(const QModelIndex& index, int role) const
{
    if (role != ReadFractionRole && role != LastReadRole)
        return QSortFilterProxyModel::data(index, role);
    // The kept places are looked up by book id, so the proxy's row is mapped back to the source
    // first. A book without a place gives -1 or an invalid time.
    const qint64 bookId = bookIdOf(mapToSource(index));
    if (role == ReadFractionRole)
        return readFraction(bookId);
    return m_kept.value(bookId).time;
}

void ShelfModel::setUserId(qint64 id)
{
    if (id == m_userId)
        return;
    // Choice and places change in one reset, so the rows are never sorted by one user's order with
    // another's places.
    resetWith([this, id] {
        m_userId = id;
        loadChoice();
        m_kept = ReadingPosition::keptBooks(m_userId);
        ++m_placesRevision;
    });
    // Sent after the reset, when the rows already match the new user.
    emit userIdChanged();
    emit placesChanged();
    emit orderChanged();
    emit formatChanged();
}

void ShelfModel::setOrder(Order order)
{
    if (order == m_order)
        return;
    resetWith([this, order] { m_order = order; });
    storeChoice();
    emit orderChanged();
}

void ShelfModel::setFormat(Format format)
{
    if (format == m_format)
        return;
    resetWith([this, format] { m_format = format; });
    storeChoice();
    emit formatChanged();
}

double ShelfModel::readFraction(qint64 bookId) const
{
    const auto kept = m_kept.constFind(bookId);
    return kept == m_kept.constEnd() ? -1.0 : kept->fraction;
}

void ShelfModel::reloadPlaces()
{
    QHash<qint64, ReadingPosition::Kept> kept = ReadingPosition::keptBooks(m_userId);
    // With equal sizes, finding each new entry unchanged among the old ones proves the two sets
    // equal, so removed books need no search of their own.
    bool same = kept.size() == m_kept.size();
    for (auto it = kept.constBegin(); same && it != kept.constEnd(); ++it) {
        const auto old = m_kept.constFind(it.key());
        // qFuzzyCompare() does not work against 0, so the range -1 to 1 is moved to 1 to 3: an
        // unread 0 is compared as 2.
        same = old != m_kept.constEnd() && old->time == it->time && qFuzzyCompare(old->fraction + 2, it->fraction + 2);
    }
    if (same)
        return;
    if (m_order == RecentlyRead) {
        resetWith([this, &kept] { m_kept = std::move(kept); });
    } else {
        m_kept = std::move(kept);
        // No reset happens on this path, so the list of lately read books has to be rebuilt by
        // hand.
        updateContinue();
    }
    ++m_placesRevision;
    emit placesChanged();
}

template<typename Change>
void ShelfModel::resetWith(Change change)
{
    // The change must come between begin and end: views drop their indexes at the start and read
    // the new rows only after the end.
    beginResetModel();
    change();
    // Drops the mapping, so that the rows are filtered and sorted again.
    invalidate();
    endResetModel();
}

ShelfModel::Format ShelfModel::formatOf(int formatId)
{
    switch (formatId) {
    case 5:
    case 6:
        return Pdf;
    case 9:
    case 10:
        return Epub;
    // The filter calls formatOf() only with Pdf or Epub chosen, so an id that lands here matches
    // neither.
    default:
        return AllFormats;
    }
}

QString ShelfModel::formatTitle(int formatId)
{
    switch (formatId) {
    case 5:
        return QCoreApplication::translate("HomePage", "کتاب دیجیتال PDF");
    case 6:
        return QCoreApplication::translate("HomePage", "کتاب دیجیتال PDF (نسخه دوم)");
    case 9:
        return QCoreApplication::translate("HomePage", "کتاب دیجیتال EPUB");
    case 10:
        return QCoreApplication::translate("HomePage", "کتاب دیجیتال EPUB (نسخه دوم)");
    default:
        return QString();
    }
}

QString ShelfModel::sortKey(const QString& text)
{
    return common::TextFold::key(text);
}

bool ShelfModel::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const
{
    if (m_format == AllFormats || !sourceModel())
        return true;
    const QModelIndex index = sourceModel()->index(sourceRow, 0, sourceParent);
    QList<int> ids;
    const QString listed = index.data(BookModel::ProductFormatIdsRole).toString();
    // Any run of other characters separates two ids: "5, 9" gives 5 and 9.
    static const QRegularExpression nonDigits(QStringLiteral("[^0-9]+"));
    const QStringList words = listed.split(nonDigits, Qt::SkipEmptyParts);
    for (const QString& word : words)
        ids.append(word.toInt());
    // Without the list's ids, the formats of details fetched before.
    if (ids.isEmpty()) {
        // Relies on books() being in the source's row order. Another kind of source model gives no
        // ids here, and its rows stay.
        const auto* books = qobject_cast<const BookModel*>(sourceModel());
        const BookData* book = books && sourceRow < books->books().size() ? books->books().at(sourceRow) : nullptr;
        if (book && book->extraData()) {
            for (const BookData_Product* product : book->extraData()->productList())
                ids.append(product->formatId());
        }
    }
    // A book whose formats are not known stays: a filter never hides what it cannot tell.
    if (ids.isEmpty())
        return true;
    // One matching format is enough: ids 5 and 9 pass both as Pdf and as Epub. A book whose known
    // ids all map to AllFormats is hidden by either.
    return std::any_of(ids.cbegin(), ids.cend(), [this](int id) { return formatOf(id) == m_format; });
}

qint64 ShelfModel::bookIdOf(const QModelIndex& sourceIndex) const
{
    return sourceIndex.data(BookModel::BookIdRole).toLongLong();
}

QString ShelfModel::keyOf(const QModelIndex& sourceIndex, int role) const
{
    const QString text = sourceIndex.data(role).toString();
    // The cache goes by the text, not by the book, so a renamed book simply gets a new entry and
    // an old key cannot be wrong.
    auto it = m_keys.constFind(text);
    if (it == m_keys.constEnd())
        it = m_keys.insert(text, sortKey(text));
    return it.value();
}

bool ShelfModel::lessThan(const QModelIndex& left, const QModelIndex& right) const
{
    // The last resort for ties. Source rows differ, so the order is definite and equal books do
    // not change places between sorts.
    const auto byRow = [&] { return left.row() < right.row(); };
    switch (m_order) {
    case LibraryOrder:
        break;
    case RecentlyRead: {
        const QDateTime a = m_kept.value(bookIdOf(left)).time;
        const QDateTime b = m_kept.value(bookIdOf(right)).time;
        // Books never read here follow the others, in the library's order.
        if (a.isValid() != b.isValid())
            return a.isValid();
        // The later time counts as less, which puts it first in the ascending sort.
        if (a != b)
            return a > b;
        break;
    }
    case Title:
    case Author: {
        const int role = m_order == Title ? BookModel::NameRole : BookModel::FirstAuthorRole;
        const QString a = keyOf(left, role);
        const QString b = keyOf(right, role);
        // Books without a name come last.
        if (a.isEmpty() != b.isEmpty())
            return b.isEmpty();
        const int c = m_collator.compare(a, b);
        if (c != 0)
            return c < 0;
        // Books of one author follow by title before the row decides.
        if (m_order == Author) {
            const int t = m_collator.compare(keyOf(left, BookModel::NameRole), keyOf(right, BookModel::NameRole));
            if (t != 0)
                return t < 0;
        }
        break;
    }
    }
    return byRow();
}

void ShelfModel::loadChoice()
{
    // Starts from the defaults, so the choice of the user before does not carry over to one who
    // has stored none.
    m_order = LibraryOrder;
    m_format = AllFormats;
    if (m_userId <= 0)
        return;
    QSettings settings;
    settings.beginGroup(choiceGroup(m_userId));
    const int order = settings.value(QStringLiteral("order"), int(LibraryOrder)).toInt();
    const int format = settings.value(QStringLiteral("format"), int(AllFormats)).toInt();
    // A stored number outside the enum, such as 7, leaves the default. The checks lean on Author
    // and Epub being the last values of their enums.
    if (order >= LibraryOrder && order <= Author)
        m_order = Order(order);
    if (format >= AllFormats && format <= Epub)
        m_format = Format(format);
}

void ShelfModel::storeChoice() const
{
    if (m_userId <= 0)
        return;
    QSettings settings;
    settings.beginGroup(choiceGroup(m_userId));
    settings.setValue(QStringLiteral("order"), int(m_order));
    settings.setValue(QStringLiteral("format"), int(m_format));
}

void ShelfModel::updateContinue()
{
    struct Read
    {
        QDateTime time;
        QVariantMap book;
    };
    QVector<Read> read;
    // Goes through the source's rows, not the filtered ones, so a lately read book is listed even
    // when the chosen format hides it. Places of books the source lacks are left out.
    QAbstractItemModel* source = sourceModel();
    const int rows = source ? source->rowCount() : 0;
    for (int row = 0; row < rows; ++row) {
        const QModelIndex index = source->index(row, 0);
        const qint64 id = bookIdOf(index);
        const auto kept = m_kept.constFind(id);
        if (kept == m_kept.constEnd())
            continue;
        read.append({kept->time,
                     {{QStringLiteral("bookId"), id},
                      {QStringLiteral("name"), index.data(BookModel::NameRole)},
                      {QStringLiteral("author"), index.data(BookModel::FirstAuthorRole)},
                      {QStringLiteral("coverLink"), index.data(BookModel::CoverLinkRole)},
                      {QStringLiteral("isRtl"), index.data(BookModel::IsRtlRole)},
                      {QStringLiteral("fraction"), kept->fraction}}});
    }
    // Stable, so books with equal times stay in the source's order.
    std::stable_sort(read.begin(), read.end(), [](const Read& a, const Read& b) { return a.time > b.time; });
    QVariantList list;
    for (int i = 0; i < read.size() && i < ContinueCount; ++i)
        list.append(read.at(i).book);
    // Compared by content, so that a rebuild with the same result does not make the bindings run
    // again.
    if (list != m_continue) {
        m_continue = list;
        emit continueReadingChanged();
    }
}

void ShelfModel::updateCount()
{
    // count() asks rowCount() directly; m_count only remembers the last number signalled.
    if (rowCount() != m_count) {
        m_count = rowCount();
        emit countChanged();
    }
}
