#pragma once

#include <QList>
#include <QPointer>
#include <QQuickItem>
#include <QVariantMap>
#include <QVector>

#include <optional>

class QAbstractItemModel;
class QQmlComponent;
class QQmlContext;

// Lays the rows of a list model out as items of different widths on a fixed number of
// horizontal shelves, like books in a bookcase: each new item goes to the end of the shortest
// shelf, and the whole grows to the right. Creates one delegate per row, asks the model for
// more rows when the shelves are not filled or the visible area nears the end, and lays itself
// out again whenever a delegate changes size. Delegates well out of sight (beyond the nearest
// clipping ancestor, or the window) are hidden, so that a long library costs the scene graph
// only what is on screen. GUI thread only.
class HorizontalShelfList : public QQuickItem
{
    Q_OBJECT
    Q_PROPERTY(double shelfHeight READ shelfHeight WRITE setShelfHeight NOTIFY shelfHeightChanged)
    Q_PROPERTY(double availableHeight READ availableHeight WRITE setAvailableHeight NOTIFY availableHeightChanged)
    Q_PROPERTY(int rowCount READ rowCount NOTIFY rowCountChanged)
    Q_PROPERTY(double horizontalSpacing READ horizontalSpacing WRITE setHorizontalSpacing NOTIFY
                   horizontalSpacingChanged)
    Q_PROPERTY(double verticalSpacing READ verticalSpacing WRITE setVerticalSpacing NOTIFY verticalSpacingChanged)
    Q_PROPERTY(Qt::LayoutDirection direction READ direction WRITE setDirection NOTIFY directionChanged)
    Q_PROPERTY(double beginPadding READ beginPadding WRITE setBeginPadding NOTIFY beginPaddingChanged)
    Q_PROPERTY(double endPadding READ endPadding WRITE setEndPadding NOTIFY endPaddingChanged)
    // The length each shelf should at least reach; 0 switches the layout off.
    Q_PROPERTY(double minWidth READ minWidth WRITE setMinWidth NOTIFY minWidthChanged)
    Q_PROPERTY(QQmlComponent* delegate READ delegate WRITE setDelegate NOTIFY delegateChanged)
    // Must be a QAbstractItemModel.
    Q_PROPERTY(QObject* model READ model WRITE setModel NOTIFY modelChanged)
    // Right end, in the list's coordinates, of the area the user sees.
    Q_PROPERTY(double visibleAreaEndX READ visibleAreaEndX WRITE setVisibleAreaEndX NOTIFY visibleAreaEndXChanged)

public:
    explicit HorizontalShelfList(QQuickItem* parent = nullptr);
    ~HorizontalShelfList() override;

    double shelfHeight() const { return m_shelfHeight; }
    void setShelfHeight(double value);
    double availableHeight() const { return m_availableHeight; }
    void setAvailableHeight(double value);
    int rowCount() const { return m_rowCount; }
    double horizontalSpacing() const { return m_horizontalSpacing; }
    void setHorizontalSpacing(double value);
    double verticalSpacing() const { return m_verticalSpacing; }
    void setVerticalSpacing(double value);
    Qt::LayoutDirection direction() const { return m_direction; }
    void setDirection(Qt::LayoutDirection value);
    double beginPadding() const { return m_beginPadding; }
    void setBeginPadding(double value);
    double endPadding() const { return m_endPadding; }
    void setEndPadding(double value);
    double minWidth() const { return m_minWidth; }
    void setMinWidth(double value);
    QQmlComponent* delegate() const { return m_delegate; }
    void setDelegate(QQmlComponent* value);
    QObject* model() const;
    void setModel(QObject* value);
    double visibleAreaEndX() const { return m_visibleAreaEndX; }
    void setVisibleAreaEndX(double value);

signals:
    void shelfHeightChanged();
    void availableHeightChanged();
    void rowCountChanged();
    void horizontalSpacingChanged();
    void verticalSpacingChanged();
    void directionChanged();
    void beginPaddingChanged();
    void endPaddingChanged();
    void minWidthChanged();
    void delegateChanged();
    void modelChanged();
    void visibleAreaEndXChanged();

protected:
    void updatePolish() override;
    void geometryChanged(const QRectF& newGeometry, const QRectF& oldGeometry) override;
    void itemChange(ItemChange change, const ItemChangeData& value) override;

private slots:
    void handleChildChange();

private:
    struct Entry
    {
        QQmlContext* context = nullptr;
        QQuickItem* item = nullptr; // null when the delegate failed for this row
        bool fresh = true;
        bool culled = false; // hidden by the list for being out of sight
    };

    // last -1, or past the end, means the last row.
    void createItems(int first, int last);
    // The values a row's delegate sees as `model`.
    QVariantMap rowValues(int row) const;
    void destroyEntries(int first, int last);
    void destroyAllEntries();
    // Without the model check: also used once the model is gone.
    void releaseEntries(int first, int last);
    void fetchMore();
    void setRowCount(int value);
    int shelvesThatFit() const;
    void connectModel();
    // Hides the delegates out of sight and shows those that came back into it.
    void cullItems();
    // In the list's coordinates; null when nothing limits what is seen.
    std::optional<QRectF> seenArea() const;
    void handleModelDestroyed();

    double m_shelfHeight = 0;
    double m_availableHeight = 0;
    int m_rowCount = 1;
    double m_horizontalSpacing = 0;
    double m_verticalSpacing = 0;
    Qt::LayoutDirection m_direction = Qt::LeftToRight;
    double m_beginPadding = 0;
    double m_endPadding = 0;
    double m_minWidth = 0;
    QPointer<QQmlComponent> m_delegate;
    QPointer<QAbstractItemModel> m_model;
    double m_visibleAreaEndX = 0;

    QList<Entry> m_entries; // in model row order
    QVector<double> m_shelfEnds; // rebuilt by every layout
};
