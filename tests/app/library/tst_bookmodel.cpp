/*
 * Checks BookModel alone, without a controller or a server: its rows, its roles, and how it asks
 * for and takes in more books. Each test fills the model through reset(), then drives it the way a
 * controller would (appendMoreData, setKeptBooks, setDownloadProgress) or a view would (data,
 * itemData, fetchMore), with signal spies counting what it announces. The books hang on m_owner,
 * which init() makes and cleanup() deletes, so they outlive the model in the test. Expected log
 * messages are registered right before the call that causes them.
 */
#include "library/BookModel.h"

#include <QSignalSpy>
#include <QtTest>

namespace {

// Exposes createIndex, so that an index past the last row can be handed to the model.
class ProbeModel : public BookModel
{
public:
    using BookModel::createIndex;
};

} // namespace

// The expected numbers are written out as literals, so a shifted role or a reworded message shows
// as a failure.
class TestBookModel : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void startsEmptyAndResets();
    void appendMoreData_data();
    void appendMoreData();
    void badIndexes();
    void roles();
    void fetchMoreOnlyAsks();

private:
    // Ids start at 100 on each call, so books of two calls can share ids and still be different
    // objects.
    QVector<BookData*> makeBooks(int count);
    QObject* m_owner = nullptr;
};

void TestBookModel::init()
{
    m_owner = new QObject;
}

void TestBookModel::cleanup()
{
    // Deletes the books with their parent. QtTest runs this after a failed check too, so nothing
    // is left over for the next test.
    delete m_owner;
}

QVector<BookData*> TestBookModel::makeBooks(int count)
{
    QVector<BookData*> books;
    for (int i = 0; i < count; ++i) {
        auto* book = new BookData(m_owner);
        book->setBookId(100 + i);
        book->setName(QStringLiteral("Book %1").arg(i));
        books << book;
    }
    return books;
}

void TestBookModel::startsEmptyAndResets()
{
    BookModel model;
    QCOMPARE(model.rowCount(), 0);
    // An empty model does not offer to fetch; the first page has to come through reset(), after
    // which it does.
    QVERIFY(!model.canFetchMore());
    QVERIFY(!model.canFetchMore(QModelIndex()));

    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy finished(&model, &BookModel::fetchingFinished);
    model.reset(makeBooks(4));
    QCOMPARE(reset.count(), 1);
    QCOMPARE(inserted.count(), 0);
    // A reset is not the end of a fetch, so fetchingFinished stays silent.
    QCOMPARE(finished.count(), 0);
    QCOMPARE(model.rowCount(), 4);
    QCOMPARE(model.count(), 4);
    QCOMPARE(model.columnCount(), 1);
    QVERIFY(model.canFetchMore());
}

void TestBookModel::appendMoreData_data()
{
    QTest::addColumn<QString>("list");     // how the handed list relates to the 5 present rows
    QTest::addColumn<bool>("notContinue"); // the mismatch is logged
    QTest::addColumn<int>("rows");
    QTest::addColumn<bool>("canFetchMore");
    QTest::addColumn<int>("insertions");

    // Three outcomes: new books at the end are inserted and fetching goes on; an unchanged list
    // ends it; a list that does not begin with the present rows is refused and leaves rows and
    // canFetchMore as they were.
    QTest::newRow("present plus three") << "plus3" << false << 8 << true << 1;
    QTest::newRow("present unchanged") << "same" << false << 5 << false << 0;
    QTest::newRow("empty list") << "empty" << true << 5 << true << 0;
    QTest::newRow("shorter list") << "shorter" << true << 5 << true << 0;
    QTest::newRow("other order") << "swapped" << true << 5 << true << 0;
}

void TestBookModel::appendMoreData()
{
    QFETCH(QString, list);
    QFETCH(bool, notContinue);
    QFETCH(int, rows);
    QFETCH(bool, canFetchMore);
    QFETCH(int, insertions);

    BookModel model;
    const QVector<BookData*> present = makeBooks(5);
    model.reset(present);

    // Stays empty for the "empty" row, which no branch below matches.
    QVector<BookData*> handed;
    if (list == QLatin1String("plus3"))
        handed = present + makeBooks(3);
    else if (list == QLatin1String("same"))
        handed = present;
    else if (list == QLatin1String("shorter"))
        handed = present.mid(0, 3);
    else if (list == QLatin1String("swapped")) {
        // Six books, so the length alone would pass; the exchange of the first two is what breaks
        // the match.
        handed = present + makeBooks(1);
        std::swap(handed[0], handed[1]);
    }

    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy finished(&model, &BookModel::fetchingFinished);
    QSignalSpy count(&model, &BookModel::countChanged);
    if (notContinue)
        QTest::ignoreMessage(QtCriticalMsg,
                             "appending fetched data > the input list is not continue of present data (7716831)");
    model.appendMoreData(handed);
    // Emitted for refused lists too, so whoever waits for the fetch is always released.
    QCOMPARE(finished.count(), 1);
    QCOMPARE(model.rowCount(), rows);
    QCOMPARE(model.canFetchMore(), canFetchMore);
    QCOMPARE(inserted.count(), insertions);
    QCOMPARE(count.count(), insertions);
    if (insertions) {
        // Arguments 1 and 2 of rowsInserted are the first and last new row: after five rows, three
        // more take 5 to 7.
        QCOMPARE(inserted.at(0).at(1).toInt(), 5);
        QCOMPARE(inserted.at(0).at(2).toInt(), 7);
        QCOMPARE(model.books(), handed);
    } else {
        QCOMPARE(model.books(), present);
    }
}

void TestBookModel::badIndexes()
{
    ProbeModel model;
    model.reset(makeBooks(2));

    QTest::ignoreMessage(QtCriticalMsg, "invalid model index [0]");
    QVERIFY(!model.data(QModelIndex(), BookModel::NameRole).isValid());
    QTest::ignoreMessage(QtCriticalMsg, "invalid model index [1]");
    // Two rows make 0 and 1 valid. model.index(2) would return an invalid index and repeat the
    // case above, so createIndex() is needed to reach the range check.
    QVERIFY(!model.data(model.createIndex(2, 0), BookModel::NameRole).isValid());

    QTest::ignoreMessage(QtCriticalMsg, "invalid model index [71849AKK]");
    QVERIFY(model.itemData(QModelIndex()).isEmpty());
    QTest::ignoreMessage(QtCriticalMsg, "invalid model index [819374KMA]");
    QVERIFY(model.itemData(model.createIndex(2, 0)).isEmpty());
}

void TestBookModel::roles()
{
    BookModel model;
    QVector<BookData*> books = makeBooks(1);
    books[0]->setName(QStringLiteral("کتاب خوب"));
    books[0]->setCoverLink(QStringLiteral("http://127.0.0.1/cover.jpg"));
    books[0]->setMaxPrice(12.5);
    model.reset(books);
    const QModelIndex first = model.index(0);

    const QHash<int, QByteArray> names = model.roleNames();
    // Roles 257 to 299 without a gap: 299 - 257 + 1 = 43.
    QCOMPARE(names.size(), 43);
    QCOMPARE(names.value(297), QByteArray("firstAuthor"));
    QCOMPARE(names.value(298), QByteArray("kept"));
    QCOMPARE(names.value(299), QByteArray("downloadProgress"));
    QCOMPARE(names.value(257), QByteArray("adminId"));
    QCOMPARE(names.value(278), QByteArray("name"));
    QCOMPARE(names.value(294), QByteArray("bookId"));
    QCOMPARE(names.value(296), QByteArray("isRtl"));

    QCOMPARE(model.data(first, 278).toString(), QStringLiteral("کتاب خوب"));
    // True for a name in Persian script.
    QCOMPARE(model.data(first, 296).toBool(), true);
    QCOMPARE(model.data(first, 294).toLongLong(), qint64(100));
    // The mark follows the kept books, with a change for that row alone.
    QCOMPARE(model.data(first, BookModel::KeptRole).toBool(), false);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    model.setKeptBooks({100});
    QCOMPARE(model.data(first, BookModel::KeptRole).toBool(), true);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.at(0).at(2).value<QVector<int>>(), QVector<int>{BookModel::KeptRole});
    // The same set again changes no row, so no second dataChanged is sent.
    model.setKeptBooks({100});
    QCOMPARE(changed.count(), 1);
    // A download's share: none, then what arrived (steps under a percent are not sent), then none.
    QCOMPARE(model.data(first, BookModel::DownloadProgressRole).toDouble(), -1.0);
    model.setDownloadProgress(100, 0.5);
    // A step of 0.001 is under one percent: it is neither announced nor stored, so the model still
    // reports 0.5.
    model.setDownloadProgress(100, 0.501);
    QCOMPARE(changed.count(), 2);
    QCOMPARE(model.data(first, BookModel::DownloadProgressRole).toDouble(), 0.5);
    // A negative share ends the download, and the role goes back to -1, its value when there is
    // none.
    model.setDownloadProgress(100, -1);
    QCOMPARE(changed.count(), 3);
    QCOMPARE(model.data(first, BookModel::DownloadProgressRole).toDouble(), -1.0);
    QCOMPARE(model.data(first, 265).toString(), QStringLiteral("http://127.0.0.1/cover.jpg"));
    QCOMPARE(model.data(first, 275).toDouble(), 12.5);

    QTest::ignoreMessage(QtWarningMsg, "get book rate by `rateModel` method");
    // Rate and people have names in roleNames() but no value here: data() warns and returns an
    // invalid variant.
    QVERIFY(!model.data(first, 293).isValid());
    QTest::ignoreMessage(QtWarningMsg, "get book people by `peopleModel` method");
    QVERIFY(!model.data(first, 295).isValid());
    QTest::ignoreMessage(QtWarningMsg, "[091] unknown role");
    QVERIFY(!model.data(first, Qt::DisplayRole).isValid());

    // Roles 257 to 295 without warnings; "isRtl" is not part of it.
    const QMap<int, QVariant> item = model.itemData(first);
    // 295 - 257 + 1 = 39. The rate and people keys are present with invalid values, so the size
    // alone does not show that every value can be used.
    QCOMPARE(item.size(), 39);
    QCOMPARE(item.firstKey(), 257);
    QCOMPARE(item.lastKey(), 295);
    QVERIFY(!item.value(293).isValid());
    QVERIFY(!item.value(295).isValid());
    QCOMPARE(item.value(278).toString(), QStringLiteral("کتاب خوب"));
}

void TestBookModel::fetchMoreOnlyAsks()
{
    BookModel model;
    model.reset(makeBooks(3));
    QSignalSpy requested(&model, &BookModel::fetchMoreRequested);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    // Only emits fetchMoreRequested; rows change when the receiver calls appendMoreData(). Two
    // calls give two requests, so holding back repeats is the receiver's task.
    model.fetchMore();
    model.fetchMore(QModelIndex());
    QCOMPARE(requested.count(), 2);
    QCOMPARE(inserted.count(), 0);
    QCOMPARE(model.rowCount(), 3);
}

QTEST_MAIN(TestBookModel)
#include "tst_bookmodel.moc"
