/*
 * Saves places through one ReadingPosition and reads them back through another, so that a check
 * sees the settings store and not the memory of the first object. A place reaches the store by
 * save(), by a third page turn, or when the object is destroyed, and the tests keep these ways
 * apart by choosing how long an object lives. The store lies in a temporary folder and is emptied
 * before each test and row.
 */
#include "account/UserController.h"
#include "library/ReadingPosition.h"

#include <testsupport/TempFiles.h>

#include <QFile>
#include <QSettings>
#include <QtTest>

#include <memory>

// The places books were left at, in a private settings store: whose they are, when they are
// written, and that a sign-out leaves them.
class TestReadingPosition : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void keyedByUserBookAndProduct_data();
    void keyedByUserBookAndProduct();
    void noKeyNoStore();
    void everyThirdTurnIsWritten();
    void leftOnDestruction();
    void signOutKeepsThePlaces();
    void ownerOnly();
    void oldPlaceWithoutOffset();

private:
    static std::unique_ptr<ReadingPosition> place(qint64 user, qint64 book, qint64 product);

    testsupport::TempFiles m_home;
};

// The ids make up the key, so they are set before restore() looks for a place. The unique_ptr lets
// a test choose the moment of destruction, which can itself write the place.
std::unique_ptr<ReadingPosition> TestReadingPosition::place(qint64 user, qint64 book, qint64 product)
{
    auto p = std::make_unique<ReadingPosition>();
    p->setUserId(user);
    p->setBookId(book);
    p->setProductId(product);
    p->restore();
    return p;
}

void TestReadingPosition::initTestCase()
{
    qputenv("XDG_CONFIG_HOME", m_home.filePath(QStringLiteral("config")).toLocal8Bit());
    // The sign-out test creates a UserController, so the data folder is moved away from the user's
    // own as well.
    qputenv("XDG_DATA_HOME", m_home.filePath(QStringLiteral("data")).toLocal8Bit());
    QCoreApplication::setOrganizationName(QStringLiteral("LumeloTest"));
    QCoreApplication::setApplicationName(QStringLiteral("ReadingPositionTest"));
}

void TestReadingPosition::init()
{
    QSettings().clear();
}

void TestReadingPosition::keyedByUserBookAndProduct_data()
{
    QTest::addColumn<qint64>("user");
    QTest::addColumn<qint64>("book");
    QTest::addColumn<qint64>("product");
    QTest::addColumn<bool>("found");
    // 3000000000 is above 2147483647, so an id squeezed through a 32-bit int on its way to the key
    // would not come back the same.
    QTest::newRow("the same") << qint64(3000000000) << qint64(304) << qint64(3041) << true;
    QTest::newRow("another user") << qint64(5002) << qint64(304) << qint64(3041) << false;
    QTest::newRow("another format") << qint64(3000000000) << qint64(304) << qint64(3042) << false;
    QTest::newRow("another book") << qint64(3000000000) << qint64(305) << qint64(3041) << false;
}

void TestReadingPosition::keyedByUserBookAndProduct()
{
    QFETCH(qint64, user);
    QFETCH(qint64, book);
    QFETCH(qint64, product);
    QFETCH(bool, found);
    {
        // The block destroys this object before the lookup below, which then has the store as its
        // one source.
        auto p = place(3000000000, 304, 3041);
        QVERIFY(!p->found());
        p->setPage(11);
        p->setZoom(2.645);
        p->setOffset(0.375);
        p->setFit(QStringLiteral("page"));
        p->setPosition(QStringLiteral("3:2/9"));
        p->setFontSize(20);
        p->setFraction(0.42);
        p->save();
        QVERIFY(p->time().isValid());
    }
    auto p = place(user, book, product);
    QCOMPARE(p->found(), found);
    if (found) {
        QCOMPARE(p->page(), 11);
        QCOMPARE(p->zoom(), 2.645);
        QCOMPARE(p->offset(), 0.375);
        QCOMPARE(p->fit(), QStringLiteral("page"));
        QCOMPARE(p->position(), QStringLiteral("3:2/9"));
        QCOMPARE(p->fontSize(), 20);
        QCOMPARE(p->fraction(), 0.42);
        // The time is compared in UTC with a minute to spare, as the two clock readings are not
        // taken at the same instant.
        QVERIFY(qAbs(p->time().secsTo(QDateTime::currentDateTimeUtc())) < 60);
    } else {
        // -1 means no page is known; 0 could not serve, being the index of the first page.
        QCOMPARE(p->page(), -1);
        QCOMPARE(p->position(), QString());
    }
}

// Without a signed-in user (or a book) nothing is kept, and nothing is found.
void TestReadingPosition::noKeyNoStore()
{
    {
        auto p = place(0, 304, 3041);
        // Page 4 is the start and 7 is the third turn after it, so the turns, save() and the
        // destructor each get a chance to write. None may do so for user 0.
        p->setPage(4);
        p->setPage(5);
        p->setPage(6);
        p->setPage(7);
        p->save();
    }
    QVERIFY(QSettings().allKeys().isEmpty());
    QVERIFY(!place(0, 304, 3041)->found());
}

// The first page is where reading starts; each third turn after it is written at once.
void TestReadingPosition::everyThirdTurnIsWritten()
{
    auto reading = place(42, 1, 2);
    // Page 0 is the start, 1 and 2 are two turns, and 3 is the third, which writes. The object
    // stays alive meanwhile, so its destructor cannot be what stored the place.
    reading->setPage(0);
    reading->setPage(1);
    reading->setPage(2);
    QVERIFY(!place(42, 1, 2)->found());
    reading->setPage(3);
    QCOMPARE(place(42, 1, 2)->page(), 3);

    // Another product gives a fresh key. Positions in a text count as turns in the same way as
    // page numbers.
    auto epub = place(42, 1, 3);
    epub->setPosition(QStringLiteral("0:0/4"));
    epub->setPosition(QStringLiteral("0:1/4"));
    epub->setPosition(QStringLiteral("0:2/4"));
    QVERIFY(!place(42, 1, 3)->found());
    epub->setPosition(QStringLiteral("0:3/4"));
    QCOMPARE(place(42, 1, 3)->position(), QStringLiteral("0:3/4"));
}

void TestReadingPosition::leftOnDestruction()
{
    // A book closed before it showed a page keeps nothing.
    place(42, 7, 70)->save();
    QVERIFY(!place(42, 7, 70)->found());
    {
        auto p = place(42, 7, 70);
        p->setPage(0);
        // There is no save() here and too few turns to write, so the zoom can reach the store
        // through the destructor alone.
        p->setZoom(1.5);
    }
    QCOMPARE(place(42, 7, 70)->zoom(), 1.5);
    // An unchanged place is not written again when it goes.
    {
        auto p = place(42, 7, 70);
        // The stored group is removed while p still holds the place it restored. Were p to write
        // again on destruction, the group would reappear and the check below would find it.
        QSettings().remove(ReadingPosition::groupOf(42, 7, 70));
    }
    QVERIFY(!place(42, 7, 70)->found());
}

void TestReadingPosition::signOutKeepsThePlaces()
{
    {
        auto p = place(42, 304, 3041);
        p->setPage(11);
        p->save();
    }
    UserController controller;
    controller.logOut();
    QCOMPARE(place(42, 304, 3041)->page(), 11);
}

void TestReadingPosition::ownerOnly()
{
    auto p = place(42, 304, 3041);
    p->setPage(1);
    // Saved first, so that there is a settings file whose permissions can be read.
    p->save();
    const QString file = QSettings().fileName();
    QVERIFY(QFile::exists(file));
    QCOMPARE(QFile::permissions(file) & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
             QFile::Permissions());
}

QTEST_MAIN(TestReadingPosition)
#include "tst_readingposition.moc"

// A place kept as a page index only (before the offset and the fit were kept) reads as one
// without an offset or a fit.
void TestReadingPosition::oldPlaceWithoutOffset()
{
    {
        // Written key by key, so that offset, fit and fraction are really absent from the group.
        QSettings settings;
        settings.beginGroup(ReadingPosition::groupOf(7, 8, 9));
        settings.setValue(QStringLiteral("page"), 5);
        settings.setValue(QStringLiteral("zoom"), 1.2);
        settings.setValue(QStringLiteral("time"), QDateTime::currentDateTimeUtc());
    }
    auto p = place(7, 8, 9);
    QVERIFY(p->found());
    QCOMPARE(p->page(), 5);
    QCOMPARE(p->offset(), -1.0);
    QCOMPARE(p->fit(), QString());
    QCOMPARE(p->fraction(), -1.0);
    QCOMPARE(ReadingPosition::keptBooks(7).value(8).fraction, -1.0);
    // value() returns a default entry for an unknown book, whose time would not be valid. This
    // check therefore shows that book 8 was listed, and did not merely get -1 by default.
    QVERIFY(ReadingPosition::keptBooks(7).value(8).time.isValid());
}
