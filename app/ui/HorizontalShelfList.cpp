#include "ui/HorizontalShelfList.h"

#include <QAbstractItemModel>
#include <QDebug>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QVariantMap>

#include <algorithm>
#include <cmath>

namespace {

// The book model's "rate" and "people" roles hold objects, which a copied map cannot carry.
constexpr int RateRole = 293;
constexpr int PeopleRole = 295;

// Delegates this far out of sight stay shown: their shadows reach past them, and a scroll
// step ahead of the culling would otherwise show a gap.
constexpr double CullMargin = 200;

// Beyond this many pixels of available height the shelf count would not fit an int.
constexpr double MaxLayoutExtent = 1e7;

// Stores value and reports true when it differs fuzzily from field.
bool assignFuzzy(double& field, double value)
{
    // The comparison is relative, so a change from or to 0 is noticed however small the other
    // value is.
    if (qFuzzyCompare(field, value))
        return false;
    field = value;
    return true;
}

} // namespace

HorizontalShelfList::HorizontalShelfList(QQuickItem* parent)
    : QQuickItem(parent)
{
    setFlag(ItemHasContents, true);
    // Qt Quick tracks the children rectangle only once somebody has asked for it.
    childrenRect();
    // Both signals only request a polish, so many children changing before a frame still cost one
    // layout.
    connect(this, &QQuickItem::childrenRectChanged, this, &HorizontalShelfList::handleChildChange);
    connect(this, &QQuickItem::childrenChanged, this, &HorizontalShelfList::handleChildChange);
}

HorizontalShelfList::~HorizontalShelfList()
{
    if (m_model)
        disconnect(m_model, nullptr, this, nullptr);
    // Items go before the contexts their bindings read from.
    for (const Entry& entry : qAsConst(m_entries)) {
        delete entry.item;
        delete entry.context;
    }
    m_entries.clear();
}

void HorizontalShelfList::setShelfHeight(double value)
{
    if (assignFuzzy(m_shelfHeight, value))
        emit shelfHeightChanged();
}

void HorizontalShelfList::setAvailableHeight(double value)
{
    if (assignFuzzy(m_availableHeight, value))
        emit availableHeightChanged();
}

void HorizontalShelfList::setHorizontalSpacing(double value)
{
    if (assignFuzzy(m_horizontalSpacing, value))
        emit horizontalSpacingChanged();
}

void HorizontalShelfList::setVerticalSpacing(double value)
{
    if (assignFuzzy(m_verticalSpacing, value))
        emit verticalSpacingChanged();
}

void HorizontalShelfList::setDirection(Qt::LayoutDirection value)
{
    if (m_direction == value)
        return;
    m_direction = value;
    emit directionChanged();
    // Every x mirrors: a live language switch turns the shelves round.
    polish();
}

void HorizontalShelfList::setBeginPadding(double value)
{
    if (assignFuzzy(m_beginPadding, value))
        emit beginPaddingChanged();
}

void HorizontalShelfList::setEndPadding(double value)
{
    if (assignFuzzy(m_endPadding, value))
        emit endPaddingChanged();
}

void HorizontalShelfList::setMinWidth(double value)
{
    if (assignFuzzy(m_minWidth, value))
        emit minWidthChanged();
}

void HorizontalShelfList::setVisibleAreaEndX(double value)
{
    if (!assignFuzzy(m_visibleAreaEndX, value))
        return;
    emit visibleAreaEndXChanged();
    // Rows are requested before the end comes into view: in a list 2000 wide, from the moment the
    // visible end passes 1300.
    if (m_visibleAreaEndX > width() - 700)
        fetchMore();
    cullItems();
}

void HorizontalShelfList::setDelegate(QQmlComponent* value)
{
    if (m_delegate == value)
        return;
    m_delegate = value;
    emit delegateChanged();
    // The old items go first, since createItems() only adds. With a null delegate it returns at
    // once and the list stays empty.
    destroyAllEntries();
    createItems(0, -1);
}

QObject* HorizontalShelfList::model() const
{
    return m_model.data();
}

void HorizontalShelfList::setModel(QObject* value)
{
    if (value == m_model.data())
        return;
    // A null value passes the check below and clears the model, while an object of another type
    // leaves the current model and its items in place.
    auto* model = qobject_cast<QAbstractItemModel*>(value);
    if (value && !model) {
        qWarning() << "the given model is not of type QAbstractItemModel [71831892AJ]";
        return;
    }
    destroyAllEntries();
    if (m_model)
        disconnect(m_model, nullptr, this, nullptr);
    m_model = model;
    if (m_model) {
        connectModel();
        createItems(0, -1);
    }
    emit modelChanged();
}

void HorizontalShelfList::connectModel()
{
    connect(m_model, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex& parent, int first, int last) {
        if (!parent.isValid())
            createItems(first, last);
    });
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, [this](const QModelIndex& parent, int first, int last) {
        if (!parent.isValid())
            destroyEntries(first, last);
    });
    connect(m_model, &QAbstractItemModel::layoutChanged, this, [this]() { polish(); });
    // A row's values changed (a book's mark): its delegate stays and takes the new ones.
    connect(m_model, &QAbstractItemModel::dataChanged, this, [this](const QModelIndex& first, const QModelIndex& last) {
        for (int row = first.row(); row <= last.row() && row < m_entries.size(); ++row)
            m_entries.at(row).context->setContextProperty(QStringLiteral("model"), rowValues(row));
    });
    connect(m_model, &QAbstractItemModel::modelReset, this, [this]() {
        destroyAllEntries();
        createItems(0, -1);
    });
    connect(m_model, &QObject::destroyed, this, &HorizontalShelfList::handleModelDestroyed);
}

// The guarded model pointer is already null when destroyed() is emitted, so this takes the release
// path that does not ask for a model.
void HorizontalShelfList::handleModelDestroyed()
{
    // The delegates copied their values; they must not outlive the rows they show.
    destroyAllEntries();
    m_model = nullptr;
    emit modelChanged();
}

QVariantMap HorizontalShelfList::rowValues(int row) const
{
    QVariantMap values;
    const QHash<int, QByteArray> roles = m_model->roleNames();
    const QModelIndex index = m_model->index(row, 0);
    for (auto role = roles.cbegin(); role != roles.cend(); ++role) {
        if (role.key() == RateRole || role.key() == PeopleRole)
            continue;
        values.insert(QString::fromUtf8(role.value()), m_model->data(index, role.key()));
    }
    return values;
}

void HorizontalShelfList::createItems(int first, int last)
{
    if (!m_model || !m_delegate)
        return;
    const int count = m_model->rowCount();
    if (last < 0 || last >= count)
        last = count - 1;
    first = std::max(first, 0);

    QQmlContext* parentContext = qmlContext(this);
    if (!parentContext)
        parentContext = m_delegate->creationContext();
    if (!parentContext) {
        qWarning() << "the shelf list has no QML context to create its delegates in [71831893AJ]";
        return;
    }

    for (int row = first; row <= last; ++row) {
        const QVariantMap values = rowValues(row);

        auto* context = new QQmlContext(parentContext, this);
        context->setContextProperty(QStringLiteral("index"), row);
        context->setContextProperty(QStringLiteral("model"), values);

        QObject* object = m_delegate->beginCreate(context);
        auto* item = qobject_cast<QQuickItem*>(object);
        if (item) {
            QQmlEngine::setObjectOwnership(item, QQmlEngine::CppOwnership);
            item->setParentItem(this);
            item->setParent(this);
        }
        if (object)
            m_delegate->completeCreate();
        if (!item) {
            if (object)
                qWarning() << "the shelf list delegate is not an item [71831894AJ]";
            else
                qWarning() << "the shelf list delegate could not be created [71831895AJ]" << m_delegate->errors();
            delete object;
        }

        // Rows stay aligned with entries even when a delegate failed.
        const int position = std::min(row, static_cast<int>(m_entries.size()));
        m_entries.insert(position, Entry{context, item, true});
    }
    polish();
}

void HorizontalShelfList::destroyEntries(int first, int last)
{
    if (m_model)
        releaseEntries(first, last);
}

void HorizontalShelfList::destroyAllEntries()
{
    releaseEntries(0, -1);
}

void HorizontalShelfList::releaseEntries(int first, int last)
{
    // On an empty list last becomes -1, so the range check returns before anything is touched and
    // no polish is requested.
    const int count = m_entries.size();
    if (last < 0 || last >= count)
        last = count - 1;
    first = std::max(first, 0);
    if (first > last)
        return;
    for (int i = first; i <= last; ++i) {
        const Entry& entry = m_entries.at(i);
        // Deferred: the removal may come from a handler of the very delegate being removed.
        // Both stay children of the list until then, so nothing outlives it.
        if (entry.item) {
            // Detaching and hiding take effect at once, so the item is off the screen although its
            // deletion waits for the event loop.
            entry.item->setParentItem(nullptr);
            entry.item->setVisible(false);
            entry.item->deleteLater();
        }
        entry.context->deleteLater();
    }
    // The end of the erased range is exclusive, hence the + 1: first 2 and last 4 drop three
    // entries.
    m_entries.erase(m_entries.begin() + first, m_entries.begin() + last + 1);
    polish();
}

// A model may insert its rows before this returns; rowsInserted then runs createItems() inside the
// call, so callers must not hold references into m_entries across it.
void HorizontalShelfList::fetchMore()
{
    if (m_model && m_model->canFetchMore(QModelIndex()))
        m_model->fetchMore(QModelIndex());
}

void HorizontalShelfList::setRowCount(int value)
{
    if (m_rowCount == value)
        return;
    m_rowCount = value;
    emit rowCountChanged();
}

// The last shelf needs no spacing after it, so the remainder is tested against the bare shelf
// height. With shelves of 200, spacing 20 and 640 available, the pitch is 220: two whole pitches
// fit, the remainder of 200 holds one more, and the result is 3. With 639 the remainder is 199 and
// the result is 2.
int HorizontalShelfList::shelvesThatFit() const
{
    const double pitch = m_shelfHeight + m_verticalSpacing;
    const int intPitch = static_cast<int>(std::min(pitch, MaxLayoutExtent));
    // Without a usable shelf height there is no sensible count: one shelf.
    if (m_shelfHeight <= 0 || intPitch < 1)
        return 1;
    const double available = std::min(m_availableHeight, MaxLayoutExtent);
    const int remainder = static_cast<int>(available) % intPitch;
    return static_cast<int>(std::floor(available / pitch)) + static_cast<int>(std::floor(remainder / m_shelfHeight));
}

void HorizontalShelfList::updatePolish()
{
    if (m_availableHeight < 0 || m_shelfHeight < 0 || m_minWidth == 0.0 || width() < 0 || height() < 0)
        return;

    int shelves = shelvesThatFit();
    setRowCount(shelves);

    // Measures all items as if they stood in one row, to judge how many shelves they can fill.
    // Rows whose delegate failed take no space.
    int items = 0;
    double contentLength = m_beginPadding + m_endPadding;
    for (const Entry& entry : qAsConst(m_entries)) {
        if (entry.item) {
            ++items;
            contentLength += entry.item->width();
        }
    }
    contentLength += (items - 1) * m_horizontalSpacing;

    // Drops shelves until the content could fill each to m_minWidth. With 3 shelves, a minimum of
    // 500 and content of 1200, 1500 is too much but 1000 is not, so 2 remain. Rows that
    // fetchMore() adds during this pass are not in contentLength; createItems() requests another
    // polish, which counts them.
    if (contentLength < shelves * m_minWidth) {
        fetchMore();
        while (contentLength < shelves * m_minWidth) {
            if (--shelves <= 0)
                break;
        }
    }
    // An available height below one shelf still gets one shelf for the items to stand on.
    shelves = std::max(shelves, 1);
    setRowCount(shelves);

    setImplicitHeight((shelves - 1) * m_verticalSpacing + shelves * m_shelfHeight);

    // An end of 0 marks a shelf that is still empty; the placement below relies on it.
    m_shelfEnds.fill(0.0, shelves);
    const double listWidth = width();
    // fetchMore() above may have added rows, so the list is read afresh.
    for (int i = 0; i < m_entries.size(); ++i) {
        Entry& entry = m_entries[i];
        QQuickItem* item = entry.item;
        if (!item)
            continue;
        // Among equal ends the first is taken, so empty shelves fill from the top down.
        const auto shortest = std::min_element(m_shelfEnds.begin(), m_shelfEnds.end());
        const int shelf = static_cast<int>(shortest - m_shelfEnds.begin());
        const double end = *shortest;
        // The first item on a shelf starts after the begin padding, later ones after the spacing.
        // On two shelves with padding 10, spacing 5 and widths 100, 80 and 60, the first two stand
        // at 10 and end at 110 and 90; the third joins the second shelf at 95 and ends at 155.
        double x = end;
        if (end > 0)
            x += m_horizontalSpacing;
        if (end == 0.0)
            x += m_beginPadding;
        // Items stand on the bottom edge of their shelf: with shelves of 200 and spacing 20, an
        // item 150 high on the second shelf gets y 270.
        const double y = shelf * (m_shelfHeight + m_verticalSpacing) + m_shelfHeight - item->height();
        // Right-to-left only mirrors the final position: in a list 1000 wide, an item 100 wide at
        // x 10 goes to 890. The shelf ends stay in left-to-right terms, so the packing is the same
        // for both directions.
        const double placedX = m_direction == Qt::RightToLeft ? listWidth - x - item->width() : x;
        // A new item is put in place directly; otherwise it would visibly slide in from its
        // initial position.
        if (entry.fresh) {
            item->setPosition(QPointF(placedX, y));
            entry.fresh = false;
        } else {
            // Through the properties, so that a Behavior on x or y animates the move.
            item->setProperty("x", placedX);
            item->setProperty("y", y);
        }
        *shortest = x + item->width();
    }

    const double longest = m_shelfEnds.isEmpty() ? 0.0 : *std::max_element(m_shelfEnds.cbegin(), m_shelfEnds.cend());
    // The begin padding is already part of each shelf end, so only the end padding is added.
    setImplicitWidth(longest + m_endPadding);
    cullItems();
}

std::optional<QRectF> HorizontalShelfList::seenArea() const
{
    QQuickWindow* shownIn = window();
    if (!shownIn)
        return std::nullopt;
    QQuickItem* root = shownIn->contentItem();
    QRectF seen = mapRectFromItem(root, QRectF(0, 0, shownIn->width(), shownIn->height()));
    // Each clipping ancestor can only narrow the area. Rectangles are mapped into the list's
    // coordinates before they are intersected, so scrolled or moved ancestors are accounted for.
    for (QQuickItem* above = parentItem(); above && above != root; above = above->parentItem()) {
        if (above->clip())
            seen &= mapRectFromItem(above, above->boundingRect());
    }
    return seen;
}

void HorizontalShelfList::cullItems()
{
    // A hidden list says nothing about its delegates' own visibility; they wait until it shows.
    if (!isVisible())
        return;
    // Without a window there is no area to test against, and every item counts as in sight.
    const std::optional<QRectF> seen = seenArea();
    const QRectF kept = seen ? seen->adjusted(-CullMargin, -CullMargin, CullMargin, CullMargin) : QRectF();
    for (Entry& entry : m_entries) {
        QQuickItem* item = entry.item;
        if (!item)
            continue;
        // Edges that touch count, so that an item not sized yet is not lost.
        const bool inSight = !seen
                             || (item->x() <= kept.right() && item->x() + item->width() >= kept.left()
                                 && item->y() <= kept.bottom() && item->y() + item->height() >= kept.top());
        // Only an item that is visible now is hidden and marked. One that its own delegate hid
        // stays unmarked, so scrolling back does not show it against the delegate's will.
        if (!inSight && !entry.culled && item->isVisible()) {
            entry.culled = true;
            item->setVisible(false);
        } else if (inSight && entry.culled) {
            entry.culled = false;
            item->setVisible(true);
        }
    }
}

void HorizontalShelfList::geometryChanged(const QRectF& newGeometry, const QRectF& oldGeometry)
{
    QQuickItem::geometryChanged(newGeometry, oldGeometry);
    // A move counts as well as a resize: it shifts what is seen of the list, and the layout it
    // triggers culls again. A new width also moves right-to-left items.
    if (newGeometry != oldGeometry)
        polish();
}

void HorizontalShelfList::itemChange(ItemChange change, const ItemChangeData& value)
{
    if (change == ItemChildRemovedChange && value.item)
        disconnect(value.item, nullptr, this, nullptr);
    QQuickItem::itemChange(change, value);
    // cullItems() does nothing while the list is hidden, so it catches up here on scrolling and
    // layouts that happened meanwhile.
    if (change == ItemVisibleHasChanged && value.boolValue)
        cullItems();
}

void HorizontalShelfList::handleChildChange()
{
    polish();
}
