/*
 * Checks the Qt data objects for users, books, products and ratings through their getters,
 * setters, change signals and ownership. One table pairs each listed property with a factory and
 * its C++ setter; a single data-driven test walks it by index, picks a sample value from the
 * property's meta type and expects one signal for a change and none for a repeat. Behaviour that
 * does not fit this pattern, such as fuzzy number comparison, grouped rate updates, text direction
 * and parent-child deletion, has its own tests. Every test builds its own objects, so the only
 * thing they share is the constant table.
 */
#include "data/BookData.h"
#include "data/BookData_Attribute.h"
#include "data/BookData_Product.h"
#include "data/BookExtraData.h"
#include "data/BookRate.h"
#include "data/InvolvedPerson.h"
#include "data/UserData.h"

#include <QMetaProperty>
#include <QPointer>
#include <QSignalSpy>
#include <QtTest>

#include <functional>
#include <type_traits>
#include <utility>

namespace {

// One row of the setter table. The concrete class is erased to QObject so that rows for different
// classes fit in one vector; make and set must therefore belong to the same class, because set
// downcasts without a check. The SETTER macro ensures this by using its Class argument for both.
struct SetterCase
{
    const char* className;
    // Has to match the Q_PROPERTY name exactly: the test looks it up in the meta-object and also
    // derives the expected signal name from it, so avg requires avgChanged.
    const char* property;
    std::function<QObject*()> make;
    std::function<void(QObject*, const QVariant&)> set;
};

// Returns an object without a parent, so the caller owns it.
template <typename T>
QObject* make()
{
    return new T;
}

// Goes through the C++ setter, which is what the parsers call (most setters are not
// writable from QML).
#define SETTER(Class, prop, Setter)                                                                                   \
    SetterCase{#Class, #prop, &make<Class>, [](QObject* o, const QVariant& v) {                                      \
                   using T = std::decay_t<decltype(std::declval<Class>().prop())>;                                  \
                   static_cast<Class*>(o)->Setter(v.value<T>());                                                     \
               }}

// Builds the table on the first call and returns the same vector afterwards, which keeps an index
// stored by the data function valid in the test function. For each row the setter's argument type
// is taken from the getter's return type with const and reference removed, so a getter returning
// const QString& yields QString. To cover another property, add a row here and make sure
// sampleFor() knows its type.
const std::vector<SetterCase>& setterCases()
{
    static const std::vector<SetterCase> cases = {
        SETTER(UserData, userId, setUserId), SETTER(UserData, firstName, setFirstName),
        SETTER(UserData, lastName, setLastName), SETTER(UserData, name, setName),
        SETTER(UserData, username, setUsername), SETTER(UserData, description, setDescription),
        SETTER(UserData, createDate, setCreateDate), SETTER(UserData, gender, setGender),
        SETTER(UserData, avatarUrl, setAvatarUrl), SETTER(UserData, email, setEmail),
        SETTER(UserData, emailValidated, setEmailValidated), SETTER(UserData, mobile, setMobile),
        SETTER(UserData, mobileValidated, setMobileValidated), SETTER(UserData, creditCardNo, setCreditCardNo),
        SETTER(UserData, ibanNo, setIbanNo), SETTER(UserData, adminId, setAdminId),
        SETTER(UserData, token, setToken), SETTER(UserData, deviceId, setDeviceId),

        SETTER(BookRate, avg, setAvg), SETTER(BookRate, count, setCount), SETTER(BookRate, max, setMax),

        SETTER(InvolvedPerson, description, setDescription), SETTER(InvolvedPerson, personId, setPersonId),
        SETTER(InvolvedPerson, logoLink, setLogoLink), SETTER(InvolvedPerson, name, setName),
        SETTER(InvolvedPerson, role, setRole), SETTER(InvolvedPerson, shortName, setShortName),
        SETTER(InvolvedPerson, userId, setUserId),

        SETTER(BookData_Attribute, attrId, setAttrId), SETTER(BookData_Attribute, name, setName),
        SETTER(BookData_Attribute, value, setValue),

        SETTER(BookExtraData, myRate, setMyRate),

        SETTER(BookData_Product, currency, setCurrency), SETTER(BookData_Product, downloadLink, setDownloadLink),
        SETTER(BookData_Product, fileSize, setFileSize), SETTER(BookData_Product, formatId, setFormatId),
        SETTER(BookData_Product, isReleased, setIsReleased), SETTER(BookData_Product, isSalable, setIsSalable),
        SETTER(BookData_Product, isSubscription, setIsSubscription), SETTER(BookData_Product, myRate, setMyRate),
        SETTER(BookData_Product, playSubscriptionExist, setPlaySubscriptionExist),
        SETTER(BookData_Product, price, setPrice), SETTER(BookData_Product, priceAfterDiscount, setPriceAfterDiscount),
        SETTER(BookData_Product, productId, setProductId), SETTER(BookData_Product, productName, setProductName),
        SETTER(BookData_Product, remainCount, setRemainCount), SETTER(BookData_Product, size, setSize),
        SETTER(BookData_Product, skim, setSkim), SETTER(BookData_Product, state, setState),

        SETTER(BookData, adminId, setAdminId), SETTER(BookData, adminLogoUrl, setAdminLogoUrl),
        SETTER(BookData, adminName, setAdminName), SETTER(BookData, backCoverLink, setBackCoverLink),
        SETTER(BookData, contentCount, setContentCount), SETTER(BookData, contentDemoImageLink, setContentDemoImageLink),
        SETTER(BookData, contentDemoLink, setContentDemoLink), SETTER(BookData, contentId, setContentId),
        SETTER(BookData, coverLink, setCoverLink), SETTER(BookData, currency, setCurrency),
        SETTER(BookData, display, setDisplay), SETTER(BookData, friendlyUri, setFriendlyUri),
        SETTER(BookData, groupId, setGroupId), SETTER(BookData, groupName, setGroupName),
        SETTER(BookData, bookId, setBookId), SETTER(BookData, languageName, setLanguageName),
        SETTER(BookData, largeBackCoverLink, setLargeBackCoverLink), SETTER(BookData, largeCoverLink, setLargeCoverLink),
        SETTER(BookData, largeGroupCoverLink, setLargeGroupCoverLink), SETTER(BookData, maxPrice, setMaxPrice),
        SETTER(BookData, minPrice, setMinPrice), SETTER(BookData, moreLinks, setMoreLinks),
        SETTER(BookData, name, setName), SETTER(BookData, productCount, setProductCount),
        SETTER(BookData, productFormatIds, setProductFormatIds), SETTER(BookData, productFormats, setProductFormats),
        SETTER(BookData, productMaxPrice, setProductMaxPrice), SETTER(BookData, productMinPrice, setProductMinPrice),
        SETTER(BookData, redirectOtherUris, setRedirectOtherUris), SETTER(BookData, rootAdminId, setRootAdminId),
        SETTER(BookData, smallGroupCoverLink, setSmallGroupCoverLink), SETTER(BookData, subtitle, setSubtitle),
        SETTER(BookData, typeId, setTypeId), SETTER(BookData, visitCount, setVisitCount),
        SETTER(BookData, visitCountAged, setVisitCountAged), SETTER(BookData, xlargeBackCoverLink, setXlargeBackCoverLink),
        SETTER(BookData, xlargeCoverLink, setXlargeCoverLink),
    };
    return cases;
}

// A value of the property's type that differs from every initial value.
QVariant sampleFor(int type)
{
    // The returned variant must hold exactly the property's type, because the test compares it
    // with what the property reads back. A type without a case falls through to an invalid
    // variant, which the test reports together with the type name.
    switch (type) {
    case QMetaType::Int:
        return 7;
    case QMetaType::LongLong:
        // Larger than 32 bits can hold (about 4.29e9), so a setter or field that narrowed the
        // value to int would fail the read-back comparison.
        return qint64(1234567890123);
    case QMetaType::Double:
        // 10.5, like 2.5f below, is exactly representable in binary, so reading it back involves
        // no rounding.
        return 10.5;
    case QMetaType::Float:
        return 2.5f;
    case QMetaType::Bool:
        // This sample works only for properties that start out false; one that starts out true
        // would fail the check that the sample differs from the initial value.
        return true;
    case QMetaType::QString:
        return QStringLiteral("value");
    case QMetaType::QUrl:
        return QUrl(QStringLiteral("https://example.org/a.jpg"));
    case QMetaType::QDateTime:
        return QDateTime(QDate(2023, 5, 1), QTime(10, 0));
    case QMetaType::QStringList:
        return QStringList{QStringLiteral("a"), QStringLiteral("b")};
    }
    return QVariant();
}

} // namespace

// Qt Test runs the private slots in declaration order and calls a slot ending in _data first to
// supply rows for the slot of the same name.
class TestDataObjects : public QObject
{
    Q_OBJECT

private slots:
    void initialValues();
    void setterEmitsOnlyOnChange_data();
    void setterEmitsOnlyOnChange();
    void fuzzyDoubles_data();
    void fuzzyDoubles();
    void setRateAlwaysEmits();
    void nameDrivesIsRtl_data();
    void nameDrivesIsRtl();
    void extraDataReference();
    void listsAndOwnership();
};

void TestDataObjects::initialValues()
{
    UserData user;
    QCOMPARE(user.gender(), 2);
    QCOMPARE(user.adminId(), qint64(-1));
    QCOMPARE(user.userId(), qint64(0));
    QVERIFY(!user.createDate().isValid());
    // Reads through the property system instead of the getters, and passes the property name as
    // the failure message so that a failing entry can be identified.
    for (const char* text : {"firstName", "lastName", "name", "username", "description", "email", "mobile",
                             "creditCardNo", "ibanNo", "token", "deviceId"})
        QVERIFY2(user.property(text).toString().isEmpty(), text);
    QVERIFY(user.avatarUrl().isEmpty());

    BookData_Product product;
    QCOMPARE(product.myRate(), -1);
    QCOMPARE(product.price(), 0.0);

    BookData book;
    QVERIFY(!book.extraDataPresent());
    QVERIFY(book.extraData() == nullptr);
    // The rate object exists from construction and is a child of the book, so callers can connect
    // to it before any rating has been set.
    QVERIFY(book.rate() != nullptr);
    QCOMPARE(book.rate()->avg(), 0.0f);
    QCOMPARE(book.rate()->parent(), &book);
    QVERIFY(!book.isRtl());
}

void TestDataObjects::setterEmitsOnlyOnChange_data()
{
    QTest::addColumn<int>("index");
    const auto& cases = setterCases();
    // Only the index goes into the row, which avoids registering SetterCase as a meta type. The
    // row label reads like "BookRate.avg", so a failure names the property.
    for (int i = 0; i < int(cases.size()); ++i)
        QTest::addRow("%s.%s", cases[i].className, cases[i].property) << i;
}

void TestDataObjects::setterEmitsOnlyOnChange()
{
    QFETCH(int, index);
    const SetterCase& c = setterCases()[size_t(index)];
    QScopedPointer<QObject> object(c.make());
    const QMetaObject* mo = object->metaObject();
    const QMetaProperty property = mo->property(mo->indexOfProperty(c.property));
    QVERIFY(property.isValid());
    QVERIFY(property.hasNotifySignal());
    QCOMPARE(QString::fromLatin1(property.notifySignal().name()), QString::fromLatin1(c.property) + "Changed");

    const QVariant sample = sampleFor(property.userType());
    QVERIFY2(sample.isValid(), property.typeName());
    // Guards the counts below: if the sample equalled the initial value, the first set would be no
    // change and a missing signal would prove nothing.
    QVERIFY(object->property(c.property) != sample);

    // The leading "2" is the code that Qt's SIGNAL() macro puts before a signature; it is added by
    // hand because the signal is known only at run time.
    QSignalSpy spy(object.data(), QByteArray("2") + property.notifySignal().methodSignature());
    c.set(object.data(), sample);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(object->property(c.property), sample);
    // Setting the same value again must leave the count at 1.
    c.set(object.data(), sample);
    QCOMPARE(spy.count(), 1);
}

void TestDataObjects::fuzzyDoubles_data()
{
    QTest::addColumn<double>("from");
    QTest::addColumn<double>("to");
    QTest::addColumn<bool>("emits");
    // The sum does not collapse to 10.0: neighbouring doubles there are about 1.8e-15 apart, so it
    // rounds to the next one up. The setter gets a really different value, about 1.8e-16 away in
    // relative terms, and must still stay silent.
    QTest::newRow("below 1e-12 relative") << 10.0 << 10.0 + 1e-15 << false;
    QTest::newRow("real change") << 10.0 << 10.5 << true;
    // A relative comparison has no tolerance around zero, so even 1e-300 counts as a change from
    // 0.0.
    QTest::newRow("zero to tiny") << 0.0 << 1e-300 << true;
}

void TestDataObjects::fuzzyDoubles()
{
    QFETCH(double, from);
    QFETCH(double, to);
    QFETCH(bool, emits);
    BookData_Product product;
    product.setPrice(from);
    // Attached only after the starting price is set, since going from the initial 0.0 to 10.0
    // emits a signal of its own.
    QSignalSpy spy(&product, &BookData_Product::priceChanged);
    product.setPrice(to);
    QCOMPARE(spy.count(), emits ? 1 : 0);

    // Float properties of the details object use the coarser float comparison.
    BookExtraData extra;
    extra.setMyRate(float(from));
    QSignalSpy floatSpy(&extra, &BookExtraData::myRateChanged);
    // For 10.0 the result is the next float up, about 10.00000095, which is a different value but
    // within float tolerance. For the row starting at 0.0 the product is still 0.
    extra.setMyRate(float(from) * (1.0f + 1e-7f));
    QCOMPARE(floatSpy.count(), 0);
}

void TestDataObjects::setRateAlwaysEmits()
{
    BookData book;
    QStringList order;
    connect(book.rate(), &BookRate::avgChanged, this, [&] { order << "avg"; });
    connect(book.rate(), &BookRate::countChanged, this, [&] { order << "count"; });
    connect(book.rate(), &BookRate::maxChanged, this, [&] { order << "max"; });
    // All four lambdas append to one list, so the comparison checks the order across two sender
    // objects as well as the number of signals.
    connect(&book, &BookData::rateChanged, this, [&] { order << "rate"; });

    book.setRate(4.5f, 12, 5.0f);
    QCOMPARE(order, (QStringList{"avg", "count", "max", "rate"}));
    QCOMPARE(book.rate()->avg(), 4.5f);
    QCOMPARE(book.rate()->count(), 12);
    QCOMPARE(book.rate()->max(), 5.0f);

    order.clear();
    BookRate* rate = book.rate();
    // Identical values still produce all four signals, unlike the single setters in the table. The
    // rate object must also stay the same one, so that pointers and connections held by others
    // remain valid.
    book.setRate(4.5f, 12, 5.0f);
    QCOMPARE(order, (QStringList{"avg", "count", "max", "rate"}));
    QCOMPARE(book.rate(), rate);
}

void TestDataObjects::nameDrivesIsRtl_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("rtl");
    QTest::newRow("persian") << QStringLiteral("کتاب نمونه") << true;
    QTest::newRow("latin") << QStringLiteral("Sample book") << false;
    // Digits have no strong direction, so the first letter decides: here it is Persian, while in
    // the next row the leading "Qt" makes the whole name left to right.
    QTest::newRow("digits then persian") << QStringLiteral("1984 رمان") << true;
    QTest::newRow("latin then persian") << QStringLiteral("Qt و کتاب") << false;
}

void TestDataObjects::nameDrivesIsRtl()
{
    QFETCH(QString, name);
    QFETCH(bool, rtl);
    BookData book;
    QStringList order;
    connect(&book, &BookData::nameChanged, this, [&] { order << "name"; });
    connect(&book, &BookData::isRtlChanged, this, [&] { order << "isRtl"; });
    book.setName(name);
    // isRtlChanged is expected even for the Latin rows, where the value was false before and stays
    // false; it follows the name change, not a change of direction.
    QCOMPARE(order, (QStringList{"name", "isRtl"}));
    QCOMPARE(book.isRtl(), rtl);
    QCOMPARE(book.property("isRtl").toBool(), rtl);
    book.setName(name);
    QCOMPARE(order.size(), 2);
}

void TestDataObjects::extraDataReference()
{
    BookData book;
    auto* extra = new BookExtraData(&book);
    QStringList order;
    connect(&book, &BookData::extraDataChanged, this, [&] { order << "extraData"; });
    connect(&book, &BookData::extraDataPresentChanged, this, [&] { order << "present"; });
    book.setExtraData(extra);
    QCOMPARE(order, (QStringList{"extraData", "present"}));
    QVERIFY(book.extraDataPresent());
    // Passing the pointer already held must emit neither signal.
    book.setExtraData(extra);
    QCOMPARE(order.size(), 2);

    // The book never deletes what it was given; the owner does.
    book.setExtraData(nullptr);
    QVERIFY(!book.extraDataPresent());
    QCOMPARE(extra->parent(), &book);

    // A details object deleted elsewhere is not handed out afterwards.
    auto* other = new BookExtraData;
    // This object has no parent, so the test itself has to delete it. The book must notice the
    // deletion without another setExtraData() call.
    book.setExtraData(other);
    delete other;
    QVERIFY(book.extraData() == nullptr);
    QVERIFY(!book.extraDataPresent());
}

void TestDataObjects::listsAndOwnership()
{
    // QPointer turns null when its object is destroyed, which lets the checks after the inner
    // scope detect deletion without touching freed memory.
    QPointer<InvolvedPerson> person;
    QPointer<BookData_Attribute> attribute;
    QPointer<BookData_Product> product;
    {
        BookData book;
        QSignalSpy peopleSpy(&book, &BookData::peopleChanged);
        QSignalSpy linksSpy(&book, &BookData::moreLinksChanged);
        book.appendMoreLink(QStringLiteral("https://example.org/1"));
        // Appending a link changes the list but emits no moreLinksChanged, whereas appending a
        // person or a product does signal.
        QCOMPARE(linksSpy.count(), 0);
        QCOMPARE(book.moreLinks().size(), 1);

        person = new InvolvedPerson;
        book.appendPerson(person);
        book.appendPerson(new InvolvedPerson);
        QCOMPARE(peopleSpy.count(), 2);
        QCOMPARE(person->parent(), &book);
        QQmlListProperty<InvolvedPerson> people = book.people();
        QCOMPARE(people.count(&people), 2);
        QCOMPARE(people.at(&people, 0), person.data());
        // An index past the end, here 5 in a list of 2, gives null.
        QVERIFY(people.at(&people, 5) == nullptr);
        QVERIFY(people.append == nullptr); // read-only to QML

        // Given the book as parent explicitly, because setExtraData() does not take ownership.
        // This links the chain checked at the end: the book deletes the extra data, and the
        // product and its attribute go with it.
        auto* extra = new BookExtraData(&book);
        book.setExtraData(extra);
        product = new BookData_Product;
        QSignalSpy productsSpy(extra, &BookExtraData::productsChanged);
        extra->appendProduct(product);
        QCOMPARE(productsSpy.count(), 1);
        attribute = new BookData_Attribute;
        product->appendAttribute(attribute);
        QQmlListProperty<BookData_Attribute> attributes = product->attributes();
        QCOMPARE(attributes.count(&attributes), 1);
        QQmlListProperty<BookData_Product> products = extra->products();
        QCOMPARE(products.at(&products, 0), product.data());
    }
    // Leaving the scope destroyed the book, and nothing else was deleted by hand, so each null
    // pointer here shows that the append call handed over ownership.
    QVERIFY(person.isNull());
    QVERIFY(product.isNull());
    QVERIFY(attribute.isNull());
}

// Runs with a QCoreApplication, so no display is needed. The moc include that follows is required
// because the Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(TestDataObjects)
#include "tst_dataobjects.moc"
