/*
 * Shows a HorizontalShelfList in a real window, feeds it from a small counting model and checks
 * where the delegates end up, when more rows are requested and when delegates are hidden or
 * destroyed. init() builds engine, window, model and list anew for each test, and cleanup() takes
 * them down in a fixed order. A typical test sets the sizes, then the model, calls settle() so
 * that the pending layout is done, and compares positions worked out by hand. Destroyed delegates
 * disappear only once deferred deletions are delivered, so tests that count them deliver these
 * events themselves.
 */
#include "ui/HorizontalShelfList.h"

#include <QAbstractListModel>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QtQuickTest/quicktest.h>
#include <QtTest>

#include <memory>

namespace {

constexpr int LabelRole = Qt::UserRole;
constexpr int WidthRole = Qt::UserRole + 1;
constexpr int HeightRole = Qt::UserRole + 2;
// The model offers this role under the name "rate" and answers it with the label, yet
// fillingOrder() expects that delegates see model.rate as undefined.
constexpr int RateRole = 293;

// The label identifies a delegate in delegateFor(), so it should be unique within a model. Rows
// are 100 by 100 unless a test says otherwise.
struct Row
{
    QString label;
    double width = 100;
    double height = 100;
};

// A list model that counts how often it is asked for more rows and can add them on request.
class ShelfModel : public QAbstractListModel
{
public:
    // Tests assign this directly only before the model is given to the list, as no signal is sent.
    // Afterwards changes go through append(), remove() and reset().
    QVector<Row> rows;
    // fetchMore() only counts and adds no rows, so the content stays as short as the test made it.
    int fetchCalls = 0;
    bool canFetch = true;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override
    {
        // A flat list has no rows below a valid parent.
        return parent.isValid() ? 0 : rows.size();
    }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || index.row() >= rows.size())
            return {};
        const Row& row = rows.at(index.row());
        switch (role) {
        case LabelRole:
            return row.label;
        case WidthRole:
            return row.width;
        case HeightRole:
            return row.height;
        case RateRole:
            return row.label;
        default:
            return {};
        }
    }

    // The delegate in createList() reads the values under these names, as model.label, model.w and
    // model.h.
    QHash<int, QByteArray> roleNames() const override
    {
        return {{LabelRole, "label"}, {WidthRole, "w"}, {HeightRole, "h"}, {RateRole, "rate"}};
    }

    bool canFetchMore(const QModelIndex&) const override { return canFetch; }
    void fetchMore(const QModelIndex&) override { ++fetchCalls; }

    void append(const QVector<Row>& more)
    {
        // Both ends are inclusive: two rows added to two give 2 and 3. An empty list would put the
        // last before the first, which Qt does not accept, so more must hold at least one row.
        beginInsertRows(QModelIndex(), rows.size(), rows.size() + more.size() - 1);
        rows += more;
        endInsertRows();
    }

    void remove(int first, int last)
    {
        beginRemoveRows(QModelIndex(), first, last);
        // last is inclusive but erase() stops before its end iterator, hence the + 1; remove(2, 3)
        // takes out two rows.
        rows.erase(rows.begin() + first, rows.begin() + last + 1);
        endRemoveRows();
    }

    void reset(const QVector<Row>& fresh)
    {
        beginResetModel();
        rows = fresh;
        endResetModel();
    }
};

// Labels count from row0, so with equal widths and one shelf the place of a delegate follows from
// its number.
QVector<Row> uniformRows(int count, double width = 100, double height = 100)
{
    QVector<Row> rows;
    for (int i = 0; i < count; ++i)
        rows.append({QStringLiteral("row%1").arg(i), width, height});
    return rows;
}

} // namespace

class TestHorizontalShelfList : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void shelfCount_data();
    void shelfCount();
    void fillingOrder_data();
    void fillingOrder();
    void tooLittleContentDropsShelves_data();
    void tooLittleContentDropsShelves();
    void zeroMinWidthLeavesItems();
    void nonItemModelIsRefused();
    void rowRemovalDestroysExactlyThoseDelegates();
    void insertionAndReset();
    void rightToLeftMirrors();
    void scrollingNearTheEndFetchesMore();
    void deletedModelTakesItsDelegates();
    void delegatesOutOfSightAreHidden();

private:
    // The list, created from QML so that it has a context of its own, shown in the window.
    HorizontalShelfList* createList();
    void settle();
    // Delegates by their model label.
    QQuickItem* delegateFor(const QString& label) const;
    static int shelfOf(QQuickItem* item, double shelfHeight, double verticalSpacing);

    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<QQuickWindow> m_window;
    std::unique_ptr<ShelfModel> m_model;
    // Owned by the fixture: setParentItem() sets only the visual parent, so cleanup() has to
    // delete the list.
    HorizontalShelfList* m_list = nullptr;
};

void TestHorizontalShelfList::initTestCase()
{
    // Makes the type known to the QML in createList(), once for all tests.
    qmlRegisterType<HorizontalShelfList>("lumelo.ui", 1, 0, "HorizontalShelfList");
}

// Runs before every test and before every data row, so no sizes, rows or counts carry over.
void TestHorizontalShelfList::init()
{
    m_engine = std::make_unique<QQmlEngine>();
    m_window = std::make_unique<QQuickWindow>();
    m_window->resize(800, 600);
    m_window->show();
    // settle() depends on the window polishing its items, which needs a window that is really
    // shown.
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    m_model = std::make_unique<ShelfModel>();
    m_list = createList();
    QVERIFY(m_list);
}

void TestHorizontalShelfList::cleanup()
{
    // The list goes first, while its model, window and engine still exist. The engine goes last
    // because the QML objects were created through it.
    delete m_list;
    m_list = nullptr;
    m_model.reset();
    // Deferred deletions normally wait for the event loop; this delivers them before the window
    // and the engine go.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    m_window.reset();
    m_engine.reset();
}

HorizontalShelfList* TestHorizontalShelfList::createList()
{
    QQmlComponent component(m_engine.get());
    // The delegate copies the context values into properties of its own, so that C++ can read them
    // through property(). delegateFor() relies on label.
    component.setData(R"(
        import QtQuick 2.15
        import lumelo.ui 1.0
        HorizontalShelfList {
            delegate: Rectangle {
                property int rowIndex: index
                property string label: model.label
                property bool hasRate: model.rate !== undefined
                width: model.w
                height: model.h
            }
        }
    )",
                      QUrl(QStringLiteral("qrc:/tst_horizontalshelflist.qml")));
    auto* list = qobject_cast<HorizontalShelfList*>(component.create());
    if (!list) {
        qWarning() << component.errors();
        return nullptr;
    }
    list->setParentItem(m_window->contentItem());
    return list;
}

void TestHorizontalShelfList::settle()
{
    // Waits until the layout scheduled on the list has run. A failed check marks the test as
    // failed but returns only from this helper.
    QVERIFY(QQuickTest::qWaitForItemPolished(m_list));
}

QQuickItem* TestHorizontalShelfList::delegateFor(const QString& label) const
{
    const auto children = m_list->childItems();
    for (QQuickItem* child : children) {
        // A child without a label property yields an empty string here and so matches no real
        // label. Without a match the result is null.
        if (child->property("label").toString() == label)
            return child;
    }
    return nullptr;
}

int TestHorizontalShelfList::shelfOf(QQuickItem* item, double shelfHeight, double verticalSpacing)
{
    // Uses the bottom edge, since items of any height stand on their shelf. With shelves of 100
    // and spacing 1, an item 60 high at y 242 gives (242 + 60 - 100) / 101 = 2.
    return qRound((item->y() + item->height() - shelfHeight) / (shelfHeight + verticalSpacing));
}

void TestHorizontalShelfList::shelfCount_data()
{
    QTest::addColumn<double>("availableHeight");
    QTest::addColumn<int>("shelves");

    // Three shelves of 100 with spacing 1 take 302 and four take 403, so 320, 400 and even 402
    // leave three. Five take exactly 504.
    QTest::newRow("320") << 320.0 << 3;
    QTest::newRow("400") << 400.0 << 3;
    QTest::newRow("402") << 402.0 << 3;
    QTest::newRow("504") << 504.0 << 5;
    QTest::newRow("one shelf without spacing below") << 100.0 << 1;
    // Not even one shelf fits: the items still get one to stand on.
    QTest::newRow("lower than a shelf") << 50.0 << 1;
}

void TestHorizontalShelfList::shelfCount()
{
    QFETCH(double, availableHeight);
    QFETCH(int, shelves);

    m_model->rows = uniformRows(20);
    m_list->setShelfHeight(100);
    m_list->setVerticalSpacing(1);
    m_list->setAvailableHeight(availableHeight);
    // 20 items of 100 give a length of 2000, far more than five shelves of at least 10 need, so
    // only the height limits the count.
    m_list->setMinWidth(10);
    m_list->setModel(m_model.get());
    settle();

    QCOMPARE(m_list->rowCount(), shelves);
    // There is no spacing below the last shelf: three shelves give 2 + 300 = 302.
    QCOMPARE(m_list->implicitHeight(), (shelves - 1) * 1.0 + shelves * 100.0);
    QCOMPARE(m_model->fetchCalls, 0);
}

void TestHorizontalShelfList::fillingOrder_data()
{
    QTest::addColumn<double>("spacing");
    QTest::addColumn<double>("beginPadding");
    QTest::addColumn<double>("endPadding");

    QTest::newRow("plain") << 1.0 << 0.0 << 0.0;
    QTest::newRow("paddings") << 5.0 << 10.0 << 20.0;
}

void TestHorizontalShelfList::fillingOrder()
{
    QFETCH(double, spacing);
    QFETCH(double, beginPadding);
    QFETCH(double, endPadding);

    // Different heights: items stand on the bottom of their shelf.
    m_model->rows = {{"a", 100, 100}, {"b", 100, 80}, {"c", 100, 60}, {"d", 100, 100}, {"e", 100, 50}};
    m_list->setShelfHeight(100);
    m_list->setVerticalSpacing(1);
    m_list->setAvailableHeight(320);
    m_list->setHorizontalSpacing(spacing);
    m_list->setBeginPadding(beginPadding);
    m_list->setEndPadding(endPadding);
    // The items add up to at least 500, above the 300 that three shelves of 100 need, so no shelf
    // is dropped.
    m_list->setMinWidth(100);
    m_list->setModel(m_model.get());
    settle();

    QCOMPARE(m_list->rowCount(), 3);
    const QStringList labels{"a", "b", "c", "d", "e"};
    // With equal widths the items go round the shelves from the top: a, b, c start one each, then
    // d joins a and e joins b.
    const QList<int> expectedShelves{0, 1, 2, 0, 1};
    // Left edge of the second item on a shelf; for the padded row 10 + 100 + 5 = 115.
    const double second = beginPadding + 100 + spacing;
    const QList<double> expectedX{beginPadding, beginPadding, beginPadding, second, second};
    for (int i = 0; i < labels.size(); ++i) {
        QQuickItem* item = delegateFor(labels.at(i));
        QVERIFY2(item, qPrintable(labels.at(i)));
        QCOMPARE(shelfOf(item, 100, 1), expectedShelves.at(i));
        // The bottom of shelf n lies at n * 101 + 100, so b, 80 high on shelf 1, has its top at
        // 121.
        QCOMPARE(item->y(), expectedShelves.at(i) * 101.0 + 100 - item->height());
        QCOMPARE(item->x(), expectedX.at(i));
        QVERIFY(!item->property("hasRate").toBool());
    }
    // The longest shelf decides the width, paddings included: 115 + 100 + 20 = 235 in the padded
    // row.
    QCOMPARE(m_list->implicitWidth(), second + 100 + endPadding);
}

void TestHorizontalShelfList::tooLittleContentDropsShelves_data()
{
    QTest::addColumn<int>("items");
    QTest::addColumn<double>("itemWidth");
    QTest::addColumn<double>("spacing");
    QTest::addColumn<int>("shelves");
    QTest::addColumn<bool>("asksForMore");

    // Three shelves fit; minWidth is 100, so they need a content length of 300.
    QTest::newRow("enough") << 3 << 100.0 << 0.0 << 3 << false;
    // Two items of 120 and the spacing between them make 250, enough for two shelves of 100 but
    // not for three.
    QTest::newRow("length 250") << 2 << 120.0 << 10.0 << 2 << true;
    QTest::newRow("length 50") << 1 << 50.0 << 0.0 << 1 << true;
    // One shelf remains even without any content.
    QTest::newRow("empty") << 0 << 100.0 << 10.0 << 1 << true;
}

void TestHorizontalShelfList::tooLittleContentDropsShelves()
{
    QFETCH(int, items);
    QFETCH(double, itemWidth);
    QFETCH(double, spacing);
    QFETCH(int, shelves);
    QFETCH(bool, asksForMore);

    m_model->rows = uniformRows(items, itemWidth);
    m_list->setShelfHeight(100);
    m_list->setVerticalSpacing(1);
    m_list->setAvailableHeight(320);
    m_list->setHorizontalSpacing(spacing);
    m_list->setMinWidth(100);
    m_list->setModel(m_model.get());
    settle();

    QCOMPARE(m_list->rowCount(), shelves);
    // Only whether more rows were requested counts here, not how often. Rows are requested exactly
    // where the content cannot fill the three shelves that fit.
    QCOMPARE(m_model->fetchCalls > 0, asksForMore);
    QCOMPARE(m_list->implicitHeight(), (shelves - 1) * 1.0 + shelves * 100.0);
}

void TestHorizontalShelfList::zeroMinWidthLeavesItems()
{
    m_model->rows = uniformRows(4);
    m_list->setShelfHeight(100);
    m_list->setVerticalSpacing(1);
    m_list->setAvailableHeight(320);
    m_list->setHorizontalSpacing(5);
    // minWidth is left unset. The delegates are still created, but they stay at the origin and the
    // list reports one shelf, no width and no need for more rows.
    m_list->setModel(m_model.get());
    settle();

    QCOMPARE(m_list->rowCount(), 1);
    QCOMPARE(m_list->implicitWidth(), 0.0);
    QCOMPARE(m_list->childItems().size(), 4);
    for (QQuickItem* item : m_list->childItems())
        QCOMPARE(item->position(), QPointF(0, 0));
    QCOMPARE(m_model->fetchCalls, 0);
}

void TestHorizontalShelfList::nonItemModelIsRefused()
{
    m_model->rows = uniformRows(3);
    m_list->setModel(m_model.get());
    // Created after the first setModel(), so only the later changes are counted.
    QSignalSpy modelSpy(m_list, &HorizontalShelfList::modelChanged);

    QObject notAModel;
    QTest::ignoreMessage(QtWarningMsg, "the given model is not of type QAbstractItemModel [71831892AJ]");
    m_list->setModel(&notAModel);
    QCOMPARE(m_list->model(), m_model.get());
    QCOMPARE(modelSpy.count(), 0);
    // The refused object leaves the old model and its three delegates in place. They are there
    // without settle(), so they were created within setModel().
    QCOMPARE(m_list->childItems().size(), 3);

    // Null is accepted, unlike an object of the wrong type, and clears the list with one signal.
    m_list->setModel(nullptr);
    QCOMPARE(modelSpy.count(), 1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(m_list->childItems().size(), 0);
}

void TestHorizontalShelfList::rowRemovalDestroysExactlyThoseDelegates()
{
    m_model->rows = uniformRows(6);
    m_list->setShelfHeight(100);
    m_list->setAvailableHeight(100);
    m_list->setMinWidth(10);
    m_list->setModel(m_model.get());
    settle();

    // A QPointer turns null when its item is destroyed, which shows exactly which delegates are
    // gone.
    QList<QPointer<QQuickItem>> delegates;
    for (int i = 0; i < 6; ++i)
        delegates.append(delegateFor(QStringLiteral("row%1").arg(i)));
    for (const auto& d : qAsConst(delegates))
        QVERIFY(d);

    m_model->remove(2, 3);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    settle();

    QVERIFY(!delegates.at(2));
    QVERIFY(!delegates.at(3));
    for (int i : {0, 1, 4, 5}) {
        QVERIFY(delegates.at(i));
        // Context values are copies made at creation.
        QCOMPARE(delegates.at(i)->property("rowIndex").toInt(), i);
        // The delegate labelled row4 is now at model row 2 but still reports index 4.
        QCOMPARE(delegates.at(i)->property("label").toString(), QStringLiteral("row%1").arg(i));
    }
    QCOMPARE(m_list->childItems().size(), 4);
    // The remaining four close up on the single shelf.
    QCOMPARE(delegates.at(4)->x(), 200.0);
    // The spacing was not set and adds nothing here: four items of 100 make 400.
    QCOMPARE(m_list->implicitWidth(), 400.0);
}

void TestHorizontalShelfList::insertionAndReset()
{
    m_model->rows = uniformRows(2);
    m_list->setShelfHeight(100);
    m_list->setAvailableHeight(100);
    m_list->setMinWidth(10);
    m_list->setModel(m_model.get());
    settle();

    m_model->append({{"x", 50, 100}, {"y", 50, 100}});
    settle();
    QCOMPARE(m_list->childItems().size(), 4);
    QVERIFY(delegateFor("y"));
    // Two rows of 100 and x with 50 stand before it: 100 + 100 + 50 = 250.
    QCOMPARE(delegateFor("y")->x(), 250.0);
    QCOMPARE(delegateFor("y")->property("rowIndex").toInt(), 3);

    QPointer<QQuickItem> old = delegateFor("row0");
    m_model->reset({{"only", 70, 100}});
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    settle();
    QVERIFY(!old);
    QCOMPARE(m_list->childItems().size(), 1);
    // Only the new row is measured, so nothing of the former content remains in the width.
    QCOMPARE(m_list->implicitWidth(), 70.0);
}

void TestHorizontalShelfList::rightToLeftMirrors()
{
    m_model->rows = uniformRows(3);
    m_list->setWidth(1000);
    m_list->setShelfHeight(100);
    m_list->setAvailableHeight(100);
    m_list->setHorizontalSpacing(1);
    m_list->setMinWidth(10);
    m_list->setDirection(Qt::RightToLeft);
    m_list->setModel(m_model.get());
    settle();

    // Positions count back from the list width: 1000 - 100 = 900, then 900 - 1 - 100 = 799, then
    // 698.
    QCOMPARE(delegateFor("row0")->x(), 900.0);
    QCOMPARE(delegateFor("row1")->x(), 799.0);
    QCOMPARE(delegateFor("row2")->x(), 698.0);
    // The implicit width depends on the content alone, 3 * 100 + 2 * 1 = 302, not on the 1000 set
    // above.
    QCOMPARE(m_list->implicitWidth(), 302.0);

    // Items placed before move through their properties when the direction flips.
    m_list->setDirection(Qt::LeftToRight);
    // Requests a layout explicitly, so that settle() has one to wait for after the flip.
    m_list->polish();
    settle();
    QCOMPARE(delegateFor("row0")->x(), 0.0);
    QCOMPARE(delegateFor("row2")->x(), 202.0);
}

void TestHorizontalShelfList::scrollingNearTheEndFetchesMore()
{
    // Twelve rows of 100 on one shelf give a content length of 1200.
    m_model->rows = uniformRows(12);
    m_list->setWidth(1000);
    m_list->setShelfHeight(100);
    m_list->setAvailableHeight(100);
    m_list->setMinWidth(10);
    m_list->setModel(m_model.get());
    settle();
    QCOMPARE(m_model->fetchCalls, 0);

    m_list->setVisibleAreaEndX(300);
    QCOMPARE(m_model->fetchCalls, 0);
    // At 300 there are 900 px left beyond the visible end and nothing happens; at 301 there are
    // 899 and more rows are requested.
    m_list->setVisibleAreaEndX(301);
    QCOMPARE(m_model->fetchCalls, 1);
    // Setting the same value again requests nothing.
    m_list->setVisibleAreaEndX(301);
    QCOMPARE(m_model->fetchCalls, 1);
    // Each new value past the limit requests again, since the model has not grown.
    m_list->setVisibleAreaEndX(350);
    QCOMPARE(m_model->fetchCalls, 2);

    // With canFetchMore() false the list must leave fetchMore() alone, however far it is scrolled.
    m_model->canFetch = false;
    m_list->setVisibleAreaEndX(400);
    QCOMPARE(m_model->fetchCalls, 2);
}

void TestHorizontalShelfList::deletedModelTakesItsDelegates()
{
    m_model->rows = uniformRows(3);
    m_list->setModel(m_model.get());
    QPointer<QQuickItem> item = delegateFor("row1");
    QVERIFY(item);
    QSignalSpy modelSpy(m_list, &HorizontalShelfList::modelChanged);

    // The list has to notice the destruction by itself: it drops the pointer, signals once and
    // releases the delegates.
    m_model.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!item);
    QCOMPARE(m_list->model(), nullptr);
    QCOMPARE(modelSpy.count(), 1);
    // A layout without a model must still come to an end.
    settle();
}

// Behind a clipping viewport 300 px wide, delegates more than 200 px beyond it are hidden and
// shown again once scrolled back; a delegate that hid itself stays hidden.
void TestHorizontalShelfList::delegatesOutOfSightAreHidden()
{
    // Lives on the stack of this test, so the list is given back to the window before the end.
    QQuickItem viewport(m_window->contentItem());
    viewport.setSize(QSizeF(300, 100));
    viewport.setClip(true);
    m_list->setParentItem(&viewport);
    m_model->rows = uniformRows(20);
    m_list->setWidth(2000);
    m_list->setShelfHeight(100);
    m_list->setAvailableHeight(100);
    m_list->setMinWidth(10);
    m_list->setModel(m_model.get());
    settle();

    const struct
    {
        // Position of the list inside the viewport; -1000 means scrolled 1000 px to the right.
        double listX;
        QStringList shown;
        QStringList hidden;
    } steps[] = {
        {0, {"row0", "row2", "row5"}, {"row6", "row12", "row19"}},
        {-1000, {"row7", "row10", "row15"}, {"row0", "row6", "row16"}},
        {0, {"row0", "row5"}, {"row6", "row12"}},
    };
    // At 0 delegates are kept up to 300 + 200 = 500, so row5 at 500 shows and row6 at 600 does
    // not. At -1000 the kept range is 800 to 1500: row7 ends at 800 and row15 starts at 1500, both
    // still shown, while row6 and row16 lie outside.
    for (const auto& step : steps) {
        m_list->setX(step.listX);
        settle();
        // row12 stands at 1200, within the kept range, so here it is hidden by its own doing and
        // not by the list.
        if (step.listX == -1000)
            delegateFor("row12")->setVisible(false);
        for (const QString& label : step.shown)
            QVERIFY2(delegateFor(label)->isVisible(), qPrintable(label));
        for (const QString& label : step.hidden)
            QVERIFY2(!delegateFor(label)->isVisible(), qPrintable(label));
        // Hidden or not, every delegate keeps its place.
        QCOMPARE(delegateFor("row19")->x(), 1900.0);
    }
    // row11 and row12 were both out of range in the last step. Scrolling back may show only row11,
    // which the list itself had hidden.
    m_list->setX(-1000);
    settle();
    QVERIFY(!delegateFor("row12")->isVisible());
    QVERIFY(delegateFor("row11")->isVisible());
    m_list->setParentItem(m_window->contentItem());
}

QTEST_MAIN(TestHorizontalShelfList)
#include "tst_horizontalshelflist.moc"
