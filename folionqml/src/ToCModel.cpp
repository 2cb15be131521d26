/*
 * Serves a tree of outline entries to Qt views and finds the entry that holds a page. Model
 * indexes carry the entry's raw pointer, so they are good only while the entries live, and
 * replacing the tree has to go through a model reset. A new layout of the same tree instead copies
 * page numbers into the existing entries, which keeps indexes and m_active usable. Choosing an
 * entry goes through setData, which clears the old path before it marks the new one.
 */
#include "ToCModel.h"

#include "OutlineItem.h"

#include <QDebug>

namespace folionqml {

namespace {
// Null stands for the invisible root, so callers fall back to m_entries or to an empty answer.
OutlineItem* itemOf(const QModelIndex& index)
{
    return index.isValid() ? static_cast<OutlineItem*>(index.internalPointer()) : nullptr;
}

// The walk of one level: an exact page wins, the first entry past the page answers with
// the one before it, and a child answer counts only when exact or past the page. A page
// before an entry's first sub-entry belongs to that entry; entries without a page of their
// own (external targets) never answer for one.
const OutlineItem* findIn(const QVector<OutlineItem*>& items, int pageNo)
{
    // The best entry so far that starts before the page. With A on 0 (children on 3 and 6) and B
    // on 10, page 6 gives the exact child, while page 7 gives A: the child answer 6 is neither
    // exact nor past, A is remembered, and B stops the walk.
    const OutlineItem* remembered = nullptr;
    for (const OutlineItem* item : items) {
        const bool hasPage = item->globalPage >= 0;
        if (hasPage && item->globalPage == pageNo)
            return item;
        // A page before the first entry still gets that entry, so with a first entry on 4, page 1
        // answers with it.
        if (hasPage && item->globalPage > pageNo)
            return remembered ? remembered : item;
        if (!item->children.isEmpty()) {
            const OutlineItem* child = findIn(item->children, pageNo);
            if (child && child->globalPage == pageNo)
                return child;
            // The page lies before the first sub-entry: with this entry on 1 and its first child
            // on 3, page 2 is this entry's. One without a page hands over to the entry remembered
            // before it, or else to the child.
            if (child && child->globalPage > pageNo)
                return hasPage ? item : (remembered ? remembered : child);
            // An entry without a page can't be remembered itself, so its child's answer is carried
            // on to the next siblings.
            if (child && !hasPage)
                remembered = child;
        }
        if (hasPage)
            remembered = item;
    }
    return remembered;
}
} // namespace

ToCModel::ToCModel(QObject* parent)
    : QAbstractItemModel(parent)
{
}

ToCModel::~ToCModel()
{
    qDeleteAll(m_entries);
}

QModelIndex ToCModel::index(int row, int column, const QModelIndex& parent) const
{
    const OutlineItem* parentItem = itemOf(parent);
    const QVector<OutlineItem*>& siblings = parentItem ? parentItem->children : m_entries;
    if (row < 0 || row >= siblings.size() || column != 0)
        return QModelIndex();
    return createIndex(row, column, siblings.at(row));
}

QModelIndex ToCModel::parent(const QModelIndex& index) const
{
    const OutlineItem* item = itemOf(index);
    if (!item || !item->parent)
        return QModelIndex();
    return indexOf(item->parent);
}

int ToCModel::rowCount(const QModelIndex& parent) const
{
    // By Qt's convention only column 0 has children.
    if (parent.isValid() && parent.column() != 0)
        return 0;
    const OutlineItem* item = itemOf(parent);
    return item ? item->children.size() : m_entries.size();
}

int ToCModel::columnCount(const QModelIndex&) const
{
    return 1;
}

bool ToCModel::hasChildren(const QModelIndex& parent) const
{
    return rowCount(parent) > 0;
}

QVariant ToCModel::data(const QModelIndex& index, int role) const
{
    const OutlineItem* item = itemOf(index);
    if (!item)
        return QVariant();
    switch (role) {
    case TitleRole: return item->title;
    case UriRole: return item->uri;
    case GlobalPageRole: return item->globalPage;
    case PageRole: return item->page;
    case ChapterRole: return item->chapter;
    case IsExternalRole: return QVariant(item->isExternal);
    case IsSelectedRole: return QVariant(item->isSelected);
    case IsLeafRole: return QVariant(item->isLeaf);
    case IsActiveSelectedRole: return QVariant(item->isActiveSelected);
    default: return QVariant();
    }
}

// Takes only the isActiveSelected role. A value the entry already has succeeds without any signal,
// so setting false on an entry that isn't active leaves the active one alone.
bool ToCModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    OutlineItem* item = itemOf(index);
    if (!item || role != IsActiveSelectedRole)
        return false;
    const bool chosen = value.toBool();
    if (chosen == item->isActiveSelected)
        return true;
    // The old path goes first because the two may share ancestors: moving from 1.1 to 1.2, the
    // reverse order would clear isSelected on 1 just after it was set.
    if (m_active) {
        markPath(m_active, false);
        m_active = nullptr;
    }
    // Setting false on the active entry only clears its path.
    if (chosen) {
        m_active = item;
        markPath(item, true);
    }
    return true;
}

Qt::ItemFlags ToCModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
}

QHash<int, QByteArray> ToCModel::roleNames() const
{
    return {
        {TitleRole, "title"},
        {UriRole, "uri"},
        {GlobalPageRole, "globalPage"},
        {PageRole, "page"},
        {ChapterRole, "chapter"},
        {IsExternalRole, "isExternal"},
        {IsSelectedRole, "isSelected"},
        {IsLeafRole, "isLeaf"},
        {IsActiveSelectedRole, "isActiveSelected"},
    };
}

namespace {
// The same tree of the same entries: a relayout only moves their pages.
bool sameShape(const QVector<OutlineItem*>& a, const QVector<OutlineItem*>& b)
{
    // Equal sizes at each level are also what lets takePages index both lists with one counter.
    if (a.size() != b.size())
        return false;
    for (int i = 0; i < a.size(); ++i) {
        if (a[i]->title != b[i]->title || a[i]->uri != b[i]->uri || a[i]->isExternal != b[i]->isExternal
            || !sameShape(a[i]->children, b[i]->children))
            return false;
    }
    return true;
}
} // namespace

// Copies the page numbers of one level and then its children. Both lists must have passed
// sameShape, as from[i] is read without a check of its own.
void ToCModel::takePages(const QModelIndex& parent, const QVector<OutlineItem*>& to, const QVector<OutlineItem*>& from)
{
    static const QVector<int> roles{GlobalPageRole, PageRole, ChapterRole};
    for (int i = 0; i < to.size(); ++i) {
        OutlineItem* item = to[i];
        const OutlineItem* fresh = from[i];
        const QModelIndex at = index(i, 0, parent);
        if (item->globalPage != fresh->globalPage || item->page != fresh->page || item->chapter != fresh->chapter) {
            item->globalPage = fresh->globalPage;
            item->page = fresh->page;
            item->chapter = fresh->chapter;
            emit dataChanged(at, at, roles);
        }
        // Done even when the parent's own pages didn't change, as a child's may have.
        takePages(at, item->children, fresh->children);
    }
}

void ToCModel::updateEntries(const QVector<OutlineItem*>& entries)
{
    // A reset would rebuild every row of a view and lose what it had open and chosen.
    if (!m_entries.isEmpty() && sameShape(m_entries, entries)) {
        takePages(QModelIndex(), m_entries, entries);
        // The model owns what it is given; its old entries stay, so the new ones are deleted once
        // their pages are copied.
        qDeleteAll(entries);
        return;
    }
    setEntries(entries);
}

void ToCModel::setEntries(const QVector<OutlineItem*>& entries)
{
    beginResetModel();
    qDeleteAll(m_entries);
    m_entries = entries;
    // It pointed into the tree just deleted.
    m_active = nullptr;
    endResetModel();
}

// Also null when no entry at any level has a page of its own.
const OutlineItem* ToCModel::entryForPage(int pageNo) const
{
    return findIn(m_entries, pageNo);
}

QModelIndex ToCModel::indexOf(OutlineItem* item) const
{
    const int row = item->row(m_entries);
    if (row < 0) {
        qWarning() << "found unexpected row index [8718379]";
        return QModelIndex();
    }
    return createIndex(row, 0, item);
}

// Walks from the entry up to the root. Choosing 2.1.3 sets isSelected on 2.1.3, 2.1 and 2, but
// isActiveSelected on 2.1.3 alone; clearing drops both flags along the whole path.
void ToCModel::markPath(OutlineItem* item, bool selected)
{
    const QVector<int> roles{IsSelectedRole, IsActiveSelectedRole};
    item->isActiveSelected = selected;
    for (OutlineItem* step = item; step; step = step->parent) {
        step->isSelected = selected;
        if (!selected)
            step->isActiveSelected = false;
        // The flags are changed even if the row can't be found; only the signal is left out.
        const QModelIndex at = indexOf(step);
        if (at.isValid())
            emit dataChanged(at, at, roles);
    }
}

QString ToCModel::titleForPage(int pageNo) const
{
    const OutlineItem* entry = entryForPage(pageNo);
    return entry ? entry->title : QString();
}

} // namespace folionqml
