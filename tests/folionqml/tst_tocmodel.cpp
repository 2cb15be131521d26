/*
 * Tests ToCModel, the tree model of a table of contents, on small trees built by hand. entry()
 * links the items, book() and chapteredBook() return the top-level ones, and the model receives
 * them through setEntries() or updateEntries(). The tests look entries up by title through the
 * model's own indexes, so each lookup also exercises index() and rowCount(). They cover the tree
 * structure, the marking of the chosen entry and its ancestors, the entry that belongs to a page,
 * and updates that keep or replace the rows.
 */
#include "OutlineItem.h"
#include "ToCModel.h"

#include <QtTest>

using folionqml::OutlineItem;
using folionqml::ToCModel;

namespace {
// Links parent and child both ways; the order of the calls becomes the row order. Without a parent
// the item is a top-level one, and the caller has to put it into the returned list.
OutlineItem* entry(const QString& title, int page, OutlineItem* parent = nullptr)
{
    auto* item = new OutlineItem;
    item->title = title;
    item->globalPage = page;
    item->page = page;
    item->chapter = 0;
    item->parent = parent;
    if (parent) {
        parent->children.append(item);
        parent->isLeaf = false;
    }
    return item;
}

// A(2) · B(5) [B1(6) [B1a(7)] · B2(9)] · C(12)
QVector<OutlineItem*> book()
{
    OutlineItem* a = entry("A", 2);
    OutlineItem* b = entry("B", 5);
    OutlineItem* b1 = entry("B1", 6, b);
    entry("B1a", 7, b1);
    entry("B2", 9, b);
    OutlineItem* c = entry("C", 12);
    // Only top-level items are listed; B1, B1a and B2 are reached through the children of B.
    return {a, b, c};
}

// P(0) · Q(3) [Q1(5)] · X(external)
QVector<OutlineItem*> chapteredBook()
{
    OutlineItem* p = entry("P", 0);
    OutlineItem* q = entry("Q", 3);
    entry("Q1", 5, q);
    // An external entry has no page in the book, hence -1. It stands last, so a page lookup has to
    // pass over it to reach Q.
    OutlineItem* x = entry("X", -1);
    x->isExternal = true;
    return {p, q, x};
}

// Searches depth first and returns the first match, or an invalid index if there is none. An entry
// without rows ends the recursion.
QModelIndex find(const ToCModel& model, const QString& title, const QModelIndex& parent = QModelIndex())
{
    for (int row = 0; row < model.rowCount(parent); ++row) {
        const QModelIndex at = model.index(row, 0, parent);
        if (at.data(ToCModel::TitleRole).toString() == title)
            return at;
        const QModelIndex inside = find(model, title, at);
        if (inside.isValid())
            return inside;
    }
    return QModelIndex();
}

// Collects the titles whose role is true, each parent before its children, so a marked path reads
// from the top down: B, B1, B1a.
QStringList marked(const ToCModel& model, int role, const QModelIndex& parent = QModelIndex())
{
    QStringList titles;
    for (int row = 0; row < model.rowCount(parent); ++row) {
        const QModelIndex at = model.index(row, 0, parent);
        if (at.data(role).toBool())
            titles << at.data(ToCModel::TitleRole).toString();
        titles << marked(model, role, at);
    }
    return titles;
}
} // namespace

class tst_ToCModel : public QObject
{
    Q_OBJECT

private slots:
    void tree()
    {
        ToCModel model;
        // Attached before the entries are set, so it also watches the reset and reports broken
        // indexes or parents as test failures.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setEntries(book());
        QCOMPARE(model.rowCount(), 3);
        const QModelIndex b = find(model, "B");
        QVERIFY(model.hasChildren(b));
        QCOMPARE(model.rowCount(b), 2);
        const QModelIndex b1a = find(model, "B1a");
        QCOMPARE(model.parent(b1a), find(model, "B1"));
        QCOMPARE(model.parent(find(model, "B2")).row(), 1);
        QVERIFY(!model.parent(b).isValid());
        QCOMPARE(b1a.data(ToCModel::IsLeafRole), QVariant(true));
        QCOMPARE(b.data(ToCModel::IsLeafRole), QVariant(false));
        QCOMPARE(b.data(ToCModel::GlobalPageRole), QVariant(5));
        // The data is offered only under the model's own roles; the standard display role stays
        // empty.
        QVERIFY(!b.data(Qt::DisplayRole).isValid());
        // Rows 0 to 2 exist, so row 3 is the first one past the end.
        QVERIFY(!model.index(3, 0).isValid());
        // The numbers are fixed here on purpose: Qt::UserRole is 256, so the title is the first
        // role after it. Inserting a role in between would shift them and fail this check.
        QCOMPARE(model.roleNames().value(265), QByteArray("isActiveSelected"));
        QCOMPARE(model.roleNames().value(257), QByteArray("title"));
    }

    void selectionMarksThePath()
    {
        ToCModel model;
        model.setEntries(book());
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);

        QVERIFY(model.setData(find(model, "B1a"), true, ToCModel::IsActiveSelectedRole));
        QCOMPARE(marked(model, ToCModel::IsSelectedRole), (QStringList{"B", "B1", "B1a"}));
        QCOMPARE(marked(model, ToCModel::IsActiveSelectedRole), QStringList{"B1a"});
        // One signal for each row whose marks changed: B, B1 and B1a.
        QCOMPARE(changed.count(), 3);
        QCOMPARE(changed.first().at(2).value<QVector<int>>(),
                 (QVector<int>{ToCModel::IsSelectedRole, ToCModel::IsActiveSelectedRole}));

        changed.clear();
        // Choosing the same entry again succeeds but changes nothing, so views get no signal.
        QVERIFY(model.setData(find(model, "B1a"), true, ToCModel::IsActiveSelectedRole));
        QCOMPARE(changed.count(), 0);

        QVERIFY(model.setData(find(model, "C"), true, ToCModel::IsActiveSelectedRole));
        QCOMPARE(marked(model, ToCModel::IsSelectedRole), QStringList{"C"});
        QCOMPARE(marked(model, ToCModel::IsActiveSelectedRole), QStringList{"C"});
        // Three rows lose their marks and C gains its own.
        QCOMPARE(changed.count(), 3 + 1);

        // Only the choice can be written; another role is refused and leaves the entry unmarked.
        QVERIFY(!model.setData(find(model, "A"), true, ToCModel::TitleRole));
        QCOMPARE(find(model, "A").data(ToCModel::IsSelectedRole), QVariant(false));

        // A new table of contents forgets the old choice.
        model.setEntries(book());
        QVERIFY(marked(model, ToCModel::IsSelectedRole).isEmpty());
        QVERIFY(!model.activeEntry());
    }

    void entryForPage_data()
    {
        QTest::addColumn<bool>("chaptered");
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("title");
        // A page before the first entry still gets that entry, so a book with entries has an
        // answer for every page tried here.
        QTest::newRow("before the first") << false << 0 << "A";
        QTest::newRow("on the first") << false << 2 << "A";
        QTest::newRow("between top entries") << false << 3 << "A";
        QTest::newRow("on a chapter") << false << 5 << "B";
        QTest::newRow("on a nested entry") << false << 7 << "B1a";
        // A nested entry is chosen on its exact page: 7 gives B1a. Page 8 lies between B1a (7) and
        // B2 (9) and falls back to the top-level entry B, not to B1.
        QTest::newRow("inside a chapter") << false << 8 << "B";
        QTest::newRow("on the last") << false << 12 << "C";
        QTest::newRow("after the last") << false << 40 << "C";
        QTest::newRow("before the first sub-entry") << true << 4 << "Q";
        // Page 8 is past Q1 (5), so the answer is Q again. X has page -1 and must not be taken for
        // the last entry reached.
        QTest::newRow("after the last, external entry behind") << true << 8 << "Q";
        QTest::newRow("chapter start") << true << 3 << "Q";
    }
    void entryForPage()
    {
        QFETCH(bool, chaptered);
        QFETCH(int, page);
        QFETCH(QString, title);
        ToCModel model;
        model.setEntries(chaptered ? chapteredBook() : book());
        const OutlineItem* found = model.entryForPage(page);
        QVERIFY(found);
        QCOMPARE(found->title, title);
    }

    // A relayout sends the same tree with other pages: the rows and the chosen entry stay,
    // only the pages change; another tree replaces the rows.
    void updatedEntries()
    {
        ToCModel model;
        model.setEntries(book());
        QVERIFY(model.setData(find(model, "B1a"), true, ToCModel::IsActiveSelectedRole));
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);

        QVector<OutlineItem*> moved = book();
        // B is top-level row 1, B1 its first child and B1a the first child of that. Only pages
        // change, so the tree keeps its shape and titles.
        moved[1]->children[0]->children[0]->globalPage = 8; // B1a
        moved[2]->globalPage = 14;                           // C
        model.updateEntries(moved);
        QCOMPARE(resets.count(), 0);
        // One signal for each entry whose page changed, and none for the rest.
        QCOMPARE(changes.count(), 2);
        QCOMPARE(find(model, "B1a").data(ToCModel::GlobalPageRole).toInt(), 8);
        QCOMPARE(find(model, "C").data(ToCModel::GlobalPageRole).toInt(), 14);
        // C started at 12 before the update. With its new start at 14, page 13 still belongs to B,
        // which shows that the lookup uses the new pages.
        QCOMPARE(model.entryForPage(13)->title, QString("B"));
        QCOMPARE(model.entryForPage(14)->title, QString("C"));
        // The choice survives although the update brought new OutlineItem objects.
        QCOMPARE(marked(model, ToCModel::IsSelectedRole), QStringList({"B", "B1", "B1a"}));

        model.updateEntries(chapteredBook());
        // A tree of another shape cannot be matched row by row, so the model resets once and drops
        // the choice.
        QCOMPARE(resets.count(), 1);
        QVERIFY(find(model, "Q1").isValid());
        QVERIFY(!find(model, "B1a").isValid());
        QVERIFY(marked(model, ToCModel::IsSelectedRole).isEmpty());
    }

    void emptyModel()
    {
        ToCModel model;
        QCOMPARE(model.rowCount(), 0);
        // With no entries there is nothing to fall back on, so the result is null.
        QVERIFY(!model.entryForPage(0));
        // Copies handed to QML carry no tree.
        OutlineItem parent;
        parent.title = "p";
        auto* child = new OutlineItem;
        child->parent = &parent;
        parent.children.append(child);
        // A copy keeps the values but neither children nor parent, so it holds no pointers into
        // the tree it came from.
        const OutlineItem copy = parent;
        QCOMPARE(copy.title, QString("p"));
        QVERIFY(copy.children.isEmpty());
        QVERIFY(!copy.parent);
        QCOMPARE(OutlineItem().globalPage, -1);
    }
};

QTEST_MAIN(tst_ToCModel)
#include "tst_tocmodel.moc"
