#include "library/BookModel.h"
#include "library/ReadingPosition.h"
#include "library/ShelfModel.h"

#include <testsupport/TempFiles.h>

#include <QSettings>
#include <QSignalSpy>
#include <QtTest>

// The shelves as the user arranges them: Persian alphabetical order of titles and authors,
// the latest read first, one format at a time, the choice kept per user, the progress of
// each book and the books to continue, from the places the reader kept.
class TestShelfModel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void orders_data();
    void orders();
    void formats_data();
    void formats();
    void choiceKeptPerUser();
    void progressAndContinue();
    void newRowsFindTheirPlace();

private:
    BookData* book(qint64 id, const QString& name, const QString& author, const QString& formats);
    // The books' ids in the shelf model's row order.
    static QList<qint64> ids(const ShelfModel& shelves);
    static void keep(qint64 user, qint64 book, qint64 product, int secondsAgo, double fraction);

    testsupport::TempFiles m_home;
    QObject* m_owner = nullptr;
    BookModel* m_books = nullptr;
};

void TestShelfModel::initTestCase()
{
    qputenv("XDG_CONFIG_HOME", m_home.filePath(QStringLiteral("config")).toLocal8Bit());
    QCoreApplication::setOrganizationName(QStringLiteral("LumeloTest"));
    QCoreApplication::setApplicationName(QStringLiteral("ShelfModelTest"));
}

void TestShelfModel::init()
{
    QSettings().clear();
    m_owner = new QObject;
    m_books = new BookModel(m_owner);
    // Persian letters that code points put out of order (پ چ ژ گ after the Arabic letters,
    // ه before و), an Arabic kaf and yeh, and a Latin title.
    m_books->reset({book(1, QStringLiteral("گل"), QStringLiteral("هدایت"), QStringLiteral("5")),
                    book(2, QStringLiteral("زمین"), QStringLiteral("پروین"), QStringLiteral("9")),
                    book(3, QStringLiteral("پاییز"), QStringLiteral("ژاله"), QStringLiteral("5,9")),
                    book(4, QStringLiteral("ژرفا"), QStringLiteral("وحید"), QString()),
                    book(5, QStringLiteral("كتاب"), QStringLiteral("بهار"), QStringLiteral("6")),
                    book(6, QStringLiteral("بادبادک"), QStringLiteral("چوبک"), QStringLiteral("10")),
                    book(7, QStringLiteral("Atlas"), QString(), QStringLiteral("23"))});
}

void TestShelfModel::cleanup()
{
    delete m_owner;
}

BookData* TestShelfModel::book(qint64 id, const QString& name, const QString& author, const QString& formats)
{
    auto* b = new BookData(m_owner);
    b->setBookId(id);
    b->setName(name);
    b->setProductFormatIds(formats);
    if (!author.isEmpty()) {
        auto* person = new InvolvedPerson(b);
        person->setName(author);
        person->setRole(1);
        b->appendPerson(person);
    }
    return b;
}

QList<qint64> TestShelfModel::ids(const ShelfModel& shelves)
{
    QList<qint64> list;
    for (int row = 0; row < shelves.rowCount(); ++row)
        list << shelves.index(row, 0).data(BookModel::BookIdRole).toLongLong();
    return list;
}

void TestShelfModel::keep(qint64 user, qint64 book, qint64 product, int secondsAgo, double fraction)
{
    QSettings settings;
    settings.beginGroup(ReadingPosition::groupOf(user, book, product));
    settings.setValue(QStringLiteral("page"), 3);
    settings.setValue(QStringLiteral("time"), QDateTime::currentDateTimeUtc().addSecs(-secondsAgo));
    if (fraction >= 0)
        settings.setValue(QStringLiteral("fraction"), fraction);
}

void TestShelfModel::orders_data()
{
    QTest::addColumn<int>("order");
    QTest::addColumn<QList<qint64>>("expected");
    QTest::newRow("library") << int(ShelfModel::LibraryOrder) << QList<qint64>{1, 2, 3, 4, 5, 6, 7};
    // ب پ ز ژ ک گ, with the Arabic kaf of "كتاب" taken as the Persian one.
    QTest::newRow("title") << int(ShelfModel::Title) << QList<qint64>{6, 3, 2, 4, 5, 1, 7};
    // ب پ چ ژ و ه, and a book without an author last.
    QTest::newRow("author") << int(ShelfModel::Author) << QList<qint64>{5, 2, 6, 3, 4, 1, 7};
    // Read books the latest first (two formats of book 2: the later counts), then the rest.
    QTest::newRow("recently read") << int(ShelfModel::RecentlyRead) << QList<qint64>{4, 2, 6, 1, 3, 5, 7};
}

void TestShelfModel::orders()
{
    QFETCH(int, order);
    QFETCH(QList<qint64>, expected);
    keep(42, 6, 60, 300, 0.5);
    keep(42, 2, 20, 3000, 0.1);
    keep(42, 2, 21, 200, 0.2);
    keep(42, 4, 40, 10, -1);
    ShelfModel shelves;
    shelves.setUserId(42);
    shelves.setSourceModel(m_books);
    QSignalSpy resets(&shelves, &QAbstractItemModel::modelReset);
    shelves.setOrder(ShelfModel::Order(order));
    QCOMPARE(ids(shelves), expected);
    // The shelves rebuild on a new order; they do not follow moving rows.
    QCOMPARE(resets.count(), order == ShelfModel::LibraryOrder ? 0 : 1);
}

void TestShelfModel::formats_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<QList<qint64>>("expected");
    // Book 4's formats are not known and it stays; book 7 has only an audio format.
    QTest::newRow("all") << int(ShelfModel::AllFormats) << QList<qint64>{1, 2, 3, 4, 5, 6, 7};
    QTest::newRow("pdf") << int(ShelfModel::Pdf) << QList<qint64>{1, 3, 4, 5};
    QTest::newRow("epub") << int(ShelfModel::Epub) << QList<qint64>{2, 3, 4, 6};
}

void TestShelfModel::formats()
{
    QFETCH(int, format);
    QFETCH(QList<qint64>, expected);
    ShelfModel shelves;
    shelves.setSourceModel(m_books);
    QSignalSpy counts(&shelves, &ShelfModel::countChanged);
    shelves.setFormat(ShelfModel::Format(format));
    QCOMPARE(ids(shelves), expected);
    QCOMPARE(shelves.count(), expected.size());
    QCOMPARE(counts.count(), expected.size() == 7 ? 0 : 1);
}

void TestShelfModel::choiceKeptPerUser()
{
    {
        ShelfModel shelves;
        shelves.setUserId(42);
        shelves.setOrder(ShelfModel::Author);
        shelves.setFormat(ShelfModel::Epub);
    }
    ShelfModel again;
    again.setSourceModel(m_books);
    again.setUserId(42);
    QCOMPARE(again.order(), ShelfModel::Author);
    QCOMPARE(again.format(), ShelfModel::Epub);
    QCOMPARE(ids(again), (QList<qint64>{2, 6, 3, 4}));
    // Another user starts with the library as it is.
    again.setUserId(43);
    QCOMPARE(again.order(), ShelfModel::LibraryOrder);
    QCOMPARE(again.format(), ShelfModel::AllFormats);
    QCOMPARE(again.rowCount(), 7);
}

void TestShelfModel::progressAndContinue()
{
    keep(42, 6, 60, 300, 0.5);
    keep(42, 3, 30, 100, -1); // an old place, kept before the fraction was
    keep(42, 1, 10, 500, 1.0);
    keep(42, 5, 50, 900, 0.25);
    keep(42, 99, 990, 5, 0.5); // a book no longer in the library
    keep(43, 2, 20, 5, 0.5);   // another user's
    ShelfModel shelves;
    shelves.setSourceModel(m_books);
    shelves.setUserId(42);
    const QHash<int, QByteArray> roles = shelves.roleNames();
    QCOMPARE(roles.value(ShelfModel::ReadFractionRole), QByteArray("readFraction"));
    QCOMPARE(roles.value(BookModel::NameRole), QByteArray("name"));
    QCOMPARE(shelves.index(5, 0).data(ShelfModel::ReadFractionRole).toDouble(), 0.5);
    QCOMPARE(shelves.index(2, 0).data(ShelfModel::ReadFractionRole).toDouble(), -1.0);
    QVERIFY(shelves.index(2, 0).data(ShelfModel::LastReadRole).toDateTime().isValid());
    QCOMPARE(shelves.index(1, 0).data(ShelfModel::ReadFractionRole).toDouble(), -1.0);
    QVERIFY(!shelves.index(1, 0).data(ShelfModel::LastReadRole).toDateTime().isValid());

    const auto continued = [&shelves] {
        QList<qint64> list;
        for (const QVariant& entry : shelves.continueReading())
            list << entry.toMap().value(QStringLiteral("bookId")).toLongLong();
        return list;
    };
    QCOMPARE(continued(), (QList<qint64>{3, 6, 1}));
    QCOMPARE(shelves.continueReading().at(1).toMap().value(QStringLiteral("name")).toString(), QStringLiteral("بادبادک"));
    QCOMPARE(shelves.continueReading().at(1).toMap().value(QStringLiteral("fraction")).toDouble(), 0.5);

    // Reading a book moves it to the front of the books to continue; the covers stay, and
    // learn its progress by its id.
    QSignalSpy resets(&shelves, &QAbstractItemModel::modelReset);
    QSignalSpy changes(&shelves, &ShelfModel::continueReadingChanged);
    QSignalSpy places(&shelves, &ShelfModel::placesChanged);
    shelves.reloadPlaces();
    QCOMPARE(places.count(), 0);
    keep(42, 5, 50, 0, 0.75);
    shelves.reloadPlaces();
    QCOMPARE(resets.count(), 0);
    QCOMPARE(places.count(), 1);
    QCOMPARE(changes.count(), 1);
    QCOMPARE(continued(), (QList<qint64>{5, 3, 6}));
    QCOMPARE(shelves.readFraction(5), 0.75);
    QCOMPARE(shelves.index(4, 0).data(ShelfModel::ReadFractionRole).toDouble(), 0.75);

    // In the order of the latest read, the rows move: the shelves are made again.
    shelves.setOrder(ShelfModel::RecentlyRead);
    QCOMPARE(ids(shelves).first(), qint64(5));
    resets.clear();
    keep(42, 1, 10, -5, 0.3);
    shelves.reloadPlaces();
    QCOMPARE(resets.count(), 1);
    QCOMPARE(ids(shelves).first(), qint64(1));
}

// The library arrives page by page: a new row takes its place in the order chosen.
void TestShelfModel::newRowsFindTheirPlace()
{
    ShelfModel shelves;
    shelves.setSourceModel(m_books);
    shelves.setOrder(ShelfModel::Title);
    QSignalSpy inserted(&shelves, &QAbstractItemModel::rowsInserted);
    QVector<BookData*> more = m_books->books();
    more << book(8, QStringLiteral("چراغ"), QString(), QStringLiteral("5"));
    m_books->appendMoreData(more);
    QCOMPARE(inserted.count(), 1);
    QCOMPARE(inserted.first().at(1).toInt(), 2);
    QCOMPARE(ids(shelves), (QList<qint64>{6, 3, 8, 2, 4, 5, 1, 7}));
}

QTEST_MAIN(TestShelfModel)
#include "tst_shelfmodel.moc"
