/*
 * Checks how JSON answers from the store become typed payloads, and which server addresses and
 * links are accepted. Inline JSON goes through doc() into a StoreParsers function, and the payload
 * is then unwrapped from the Response's data and compared field by field. Single value conversions
 * are tested first through PayloadValue, and the payload tests then show the same rules at work
 * inside whole answers. Payloads that are QObjects hang under a stack-allocated owner in each
 * test, so they die with it and must not be used after it. The table-driven tests get their rows
 * from the slot of the same name ending in _data.
 */
#include "data/BookData.h"
#include "data/BookData_Product.h"
#include "data/BookExtraData.h"
#include "data/InvolvedPerson.h"
#include "data/UserData.h"
#include "store/LoginSMSData.h"
#include "store/LoginSMSFallbackData.h"
#include "store/LoginVerifyData.h"
#include "store/PayloadValue.h"
#include "store/ServerSettings.h"
#include "store/StoreParsers.h"

#include <QJsonArray>
#include <QtTest>

namespace {

// A syntax error in the literal ends the whole run through qFatal, so a typo in a test cannot pass
// for an empty answer. Input that is meant to be broken has to bypass this helper, as the HTML
// case in frame() does.
QJsonDocument doc(const char* json)
{
    QJsonParseError error;
    const QJsonDocument d = QJsonDocument::fromJson(QByteArray(json), &error);
    if (error.error != QJsonParseError::NoError)
        qFatal("bad test JSON: %s", json);
    return d;
}

// The value under "v" of a one-key object, so that every JSON type can be written inline.
QJsonValue v(const char* json)
{
    // Passing 42 builds {"v":42}. The joined bytes are a temporary that lives until the end of
    // this statement, and doc() copies them before parsing.
    return doc((QByteArray(R"({"v":)") + json + "}").constData()).object().value("v");
}

} // namespace

class TestStorePayloads : public QObject
{
    Q_OBJECT

private slots:
    // QtTest pairs the slots by name: conversions_data() fills the table, then conversions() runs
    // once for each row. Renaming one without the other breaks the pair.
    void conversions_data();
    void conversions();
    void frame();
    void loginAndVerify();
    void user();
    void bookList();
    void bookListEdgeCases();
    void bookDetails();
    void serverSettings_data();
    void serverSettings();
    void storeLinks_data();
    void storeLinks();
};

void TestStorePayloads::conversions_data()
{
    QTest::addColumn<QString>("rule");
    QTest::addColumn<QString>("json");
    QTest::addColumn<QVariant>("expected");
    QTest::newRow("int64 number") << "int64" << "42" << QVariant(qint64(42));
    // int64 takes digits sent as text, while the int rule below turns "7" into 0. Which rule a
    // field uses therefore decides whether a quoted number survives.
    QTest::newRow("int64 digits as text") << "int64" << R"("42")" << QVariant(qint64(42));
    // int64 rounds to the nearest whole number, so 41.6 gives 42. The int rule does not round: 7.5
    // gives 0, not 8.
    QTest::newRow("int64 rounds") << "int64" << "41.6" << QVariant(qint64(42));
    QTest::newRow("int64 true") << "int64" << "true" << QVariant(qint64(1));
    QTest::newRow("int64 words") << "int64" << R"("many")" << QVariant(qint64(0));
    // 1e300 is far outside the range of qint64, where a plain cast from double is undefined
    // behaviour in C++. The expected result is 0, not a clamped maximum.
    QTest::newRow("int64 huge") << "int64" << "1e300" << QVariant(qint64(0));
    QTest::newRow("int number") << "int" << "7" << QVariant(7);
    QTest::newRow("int as text is 0") << "int" << R"("7")" << QVariant(0);
    QTest::newRow("int fraction is 0") << "int" << "7.5" << QVariant(0);
    QTest::newRow("int beyond 32 bits is 0") << "int" << "4294967296" << QVariant(0);
    QTest::newRow("real number") << "real" << "4.5" << QVariant(4.5);
    QTest::newRow("real as text is 0") << "real" << R"("4.5")" << QVariant(0.0);
    QTest::newRow("text") << "text" << R"("abc")" << QVariant(QStringLiteral("abc"));
    QTest::newRow("text from number") << "text" << "12" << QVariant(QString());
    QTest::newRow("bool true") << "bool" << "true" << QVariant(true);
    // Only a JSON boolean counts here, so 1 reads as false. The reverse is looser: int64 turns
    // true into 1.
    QTest::newRow("bool from 1") << "bool" << "1" << QVariant(false);
    // The mirror image of the real rule: text "4.5" gives 4.5 and the bare number gives 0.
    // Swapping the two rules for a field silently zeroes it.
    QTest::newRow("text->real") << "text->real" << R"("4.5")" << QVariant(4.5);
    QTest::newRow("text->real from number") << "text->real" << "4.5" << QVariant(0.0);
    QTest::newRow("text->int") << "text->int" << R"("12")" << QVariant(12);
    // The whole string has to be a number; the leading 12 is not salvaged.
    QTest::newRow("text->int junk") << "text->int" << R"("12a")" << QVariant(0);
    // Qt's own text date format is what the rule reads. The expected value is built without a time
    // zone, so it is local time.
    QTest::newRow("date text format") << "date" << R"("Mon May 1 10:00:00 2023")"
                                      << QVariant(QDateTime(QDate(2023, 5, 1), QTime(10, 0)));
    QTest::newRow("date iso is invalid") << "date" << R"("2023-05-01T10:00:00")" << QVariant(QDateTime());
}

void TestStorePayloads::conversions()
{
    QFETCH(QString, rule);
    QFETCH(QString, json);
    QFETCH(QVariant, expected);
    const QJsonValue value = v(json.toUtf8().constData());
    // A rule name without a branch below leaves this invalid, so a new rule in the table needs its
    // own branch here.
    QVariant actual;
    if (rule == "int64")
        actual = PayloadValue::int64(value);
    else if (rule == "int")
        actual = PayloadValue::integer(value);
    else if (rule == "real")
        actual = PayloadValue::real(value);
    else if (rule == "text")
        actual = PayloadValue::text(value);
    else if (rule == "bool")
        actual = PayloadValue::boolean(value);
    else if (rule == "text->real")
        actual = PayloadValue::textToReal(value);
    else if (rule == "text->int")
        actual = PayloadValue::textToInt(value);
    else if (rule == "date")
        actual = PayloadValue::date(value);
    QCOMPARE(actual, expected);
}

// Tests what surrounds the payload: the status decides whether data is built, while msg and paging
// are read either way.
void TestStorePayloads::frame()
{
    QObject owner;
    // An error answer keeps msg and paging but no payload.
    Response r = StoreParsers::bookList(&owner, 401, doc(R"({"msg":"invalid ticket","paging":"p","data":[{"id":1}]})"));
    QCOMPARE(r.msg, QStringLiteral("invalid ticket"));
    QCOMPARE(r.paging, QStringLiteral("p"));
    QVERIFY(!r.data.isValid());
    // The 401 answer does contain a book, so an empty owner shows that no object was built and
    // left behind.
    QVERIFY(owner.children().isEmpty());
    // Any 2xx carries its payload (the client has checked the envelope); non-string msg reads empty.
    r = StoreParsers::bookList(&owner, 201, doc(R"({"msg":5,"data":[{"id":1}]})"));
    QVERIFY(r.msg.isEmpty());
    QCOMPARE(r.data.value<QList<BookData*>>().size(), 1);
    // Not JSON at all: an empty document, still a valid (empty) payload for 200.
    r = StoreParsers::bookList(&owner, 200, QJsonDocument::fromJson("<html>"));
    // A valid variant holding an empty list is different from the invalid one of the 401 case.
    // Callers can tell "no books" from "failed" only while that difference is kept.
    QVERIFY(r.data.isValid());
    QVERIFY(r.data.value<QList<BookData*>>().isEmpty());
}

// The login method picks the payload type: SMS and EMail share LoginSMSData, and SMSFallback has
// its own. These payloads are plain values, so no owner is passed.
void TestStorePayloads::loginAndVerify()
{
    Response r = StoreParsers::login(NetController::LoginMethod::SMS, 200, doc(R"({"data":{"code_length":6}})"));
    QVERIFY(r.data.canConvert<LoginSMSData>());
    QCOMPARE(r.data.value<LoginSMSData>().code_length, 6);
    r = StoreParsers::login(NetController::LoginMethod::EMail, 200, doc(R"({"data":{}})"));
    QCOMPARE(r.data.value<LoginSMSData>().code_length, 0);
    r = StoreParsers::login(NetController::LoginMethod::SMSFallback, 200,
                            doc(R"({"data":{"code":"123456","sms_number":"3000"}})"));
    QVERIFY(r.data.canConvert<LoginSMSFallbackData>());
    QCOMPARE(r.data.value<LoginSMSFallbackData>().code, QStringLiteral("123456"));
    QCOMPARE(r.data.value<LoginSMSFallbackData>().sms_number, QStringLiteral("3000"));
    // Has to be registered before the call that logs it. QtTest also fails the test if the message
    // never comes.
    QTest::ignoreMessage(QtCriticalMsg, "this login type is not implemented");
    // The cast makes a method value that login() has no payload for; data stays invalid even
    // though the status is 200.
    r = StoreParsers::login(static_cast<NetController::LoginMethod>(9), 200, doc(R"({"data":{}})"));
    QVERIFY(!r.data.isValid());

    r = StoreParsers::verify(200, doc(R"({"data":{"avatar_url":"https://h/a.jpg","ticket":"t","type":1,"username":"u"}})"));
    const LoginVerifyData verify = r.data.value<LoginVerifyData>();
    QCOMPARE(verify.ticket, QStringLiteral("t"));
    QCOMPARE(verify.avatar_url, QStringLiteral("https://h/a.jpg"));
    QCOMPARE(verify.type, 1);
    // An answer without user_id reads as 0, whereas a LoginVerifyData that was never filled holds
    // -1, as checked below.
    QCOMPARE(verify.user_id, qint64(0));
    QCOMPARE(verify.username, QStringLiteral("u"));
    QCOMPARE(LoginVerifyData().user_id, qint64(-1));
    // Ids beyond 32 bits stay whole.
    r = StoreParsers::verify(200, doc(R"({"data":{"ticket":"t","user_id":3000000000}})"));
    QCOMPARE(r.data.value<LoginVerifyData>().user_id, qint64(3000000000));
}

void TestStorePayloads::user()
{
    QObject owner;
    const Response r = StoreParsers::user(&owner, 200, doc(R"({"data":{
        "admin_id":"12","create_date":"2023-05-01T10:00:00","email":"a@b.c","email_validated":true,
        "first_name":"Sara","gender":1,"id":5001,"logo_url":"https://h/x y.jpg","mobile_validated":"yes",
        "name":"Sara R","user_name":"0912","iban_number":"IR1","credit_card_number":"6037"}})"));
    auto* u = r.data.value<UserData*>();
    QVERIFY(u);
    QCOMPARE(u->parent(), &owner);
    QCOMPARE(u->adminId(), qint64(12));
    // The ISO form is not the format the date rule reads, so the field ends up invalid while the
    // rest of the user is still filled.
    QVERIFY(!u->createDate().isValid());
    QCOMPARE(u->email(), QStringLiteral("a@b.c"));
    QVERIFY(u->emailValidated());
    // "yes" is text, not a JSON boolean, so it reads as false.
    QVERIFY(!u->mobileValidated());
    QCOMPARE(u->gender(), 1);
    QCOMPARE(u->userId(), qint64(5001));
    // The raw space in logo_url is percent-encoded; the address is not rejected for it.
    QCOMPARE(u->avatarUrl(), QUrl(QStringLiteral("https://h/x%20y.jpg")));
    QCOMPARE(u->username(), QStringLiteral("0912"));
    QCOMPARE(u->ibanNo(), QStringLiteral("IR1"));
    QCOMPARE(u->creditCardNo(), QStringLiteral("6037"));
    QVERIFY(u->token().isEmpty());
}

void TestStorePayloads::bookList()
{
    QObject owner;
    const Response r = StoreParsers::bookList(&owner, 200, doc(R"({"data":[
        {"id":"42","product_count":"3","product_formats":2,"min_price":1.5,"name":"کتاب","cover_link":"https://h/c.png",
         "more_links":["x","y"],"rate":{"avg":"4.5","max":"5","count":"12"},
         "people":[{"id":9,"user_id":"3","name":"N","short_name":"S","role":2},{"id":10}]},
        {"id":43,"rate":{"avg":4.5,"max":5,"count":12}}]})"));
    const QList<BookData*> books = r.data.value<QList<BookData*>>();
    QCOMPARE(books.size(), 2);
    BookData* first = books.at(0);
    QCOMPARE(first->parent(), &owner);
    QCOMPARE(first->bookId(), qint64(42));
    // product_count came as the text "3" and follows the int rule, giving 0, while the id "42"
    // above follows int64 and survives.
    QCOMPARE(first->productCount(), 0);
    QCOMPARE(first->productFormats(), 2);
    QCOMPARE(first->minPrice(), 1.5);
    // The answer has no field for direction; the Persian name is the only right-to-left text in
    // it.
    QVERIFY(first->isRtl());
    QCOMPARE(first->moreLinks(), (QStringList{"x", "y"}));
    // The rate fields arrive as text and are converted from it. The f suffix matters because
    // QCOMPARE wants both sides to have the same type.
    QCOMPARE(first->rate()->avg(), 4.5f);
    QCOMPARE(first->rate()->max(), 5.0f);
    QCOMPARE(first->rate()->count(), 12);
    QCOMPARE(first->peopleList().size(), 2);
    // People belong to their book, not to the owner, so deleting a book takes them with it.
    QCOMPARE(first->peopleList().at(0)->parent(), first);
    QCOMPARE(first->peopleList().at(0)->userId(), qint64(3));
    QCOMPARE(first->peopleList().at(0)->role(), 2);
    QCOMPARE(first->peopleList().at(1)->personId(), qint64(10));
    // Numbers where text is expected read as 0.
    QCOMPARE(books.at(1)->rate()->avg(), 0.0f);
    QCOMPARE(books.at(1)->rate()->count(), 0);
}

void TestStorePayloads::bookListEdgeCases()
{
    QObject owner;
    // An object where the list should be is treated as no books, not as a failure.
    Response r = StoreParsers::bookList(&owner, 200, doc(R"({"data":{"id":1}})"));
    QVERIFY(r.data.isValid());
    QVERIFY(r.data.value<QList<BookData*>>().isEmpty());

    r = StoreParsers::bookList(&owner, 200, doc(R"({"data":[{"id":1,"name":"B"}]})"));
    const QList<BookData*> books = r.data.value<QList<BookData*>>();
    QCOMPARE(books.size(), 1);
    QVERIFY(books.at(0)->peopleList().isEmpty());
    // The answer has no rate, yet rate() can be dereferenced and reads 0; code using it relies on
    // the object being there.
    QCOMPARE(books.at(0)->rate()->avg(), 0.0f);
}

// Ownership forms a chain here: the owner holds the BookExtraData, which holds the products, which
// hold their attributes.
void TestStorePayloads::bookDetails()
{
    QObject owner;
    const Response r = StoreParsers::book(&owner, 200, doc(R"({"data":{"rate":"3.5","products":[
        {"download_link":"https://h/b.pdf","file_size":"1024","format_id":5,"product_id":77,"is_released":true,
         "my_rate":4,"play":{"subscription_exist":true},"price":10,"price_after_discount":8.5,"product_name":"PDF",
         "remain_count":3,"size":"1 KB","skim":{"allow":true},"state":2,
         "attributes":[{"id":"1","name":"pages","value":"12"}]},
        {"format_id":9}]}})"));
    auto* extra = r.data.value<BookExtraData*>();
    QVERIFY(extra);
    QCOMPARE(extra->parent(), &owner);
    // The book's own rate is text read as a float, while each product's my_rate further down is a
    // JSON number read as an int.
    QCOMPARE(extra->myRate(), 3.5f);
    QCOMPARE(extra->productList().size(), 2);
    BookData_Product* pdf = extra->productList().at(0);
    QCOMPARE(pdf->parent(), extra);
    QCOMPARE(pdf->downloadLink(), QStringLiteral("https://h/b.pdf"));
    QCOMPARE(pdf->fileSize(), qint64(1024));
    QCOMPARE(pdf->formatId(), 5);
    QCOMPARE(pdf->productId(), qint64(77));
    QVERIFY(pdf->isReleased());
    QCOMPARE(pdf->myRate(), 4);
    // Read from the nested play object, which the product flattens into a single flag.
    QVERIFY(pdf->playSubscriptionExist());
    QCOMPARE(pdf->price(), 10.0);
    QCOMPARE(pdf->priceAfterDiscount(), 8.5);
    QCOMPARE(pdf->remainCount(), qint64(3));
    QVERIFY(pdf->skim());
    QCOMPARE(pdf->state(), 2);
    QVERIFY(pdf->currency().isEmpty());
    QCOMPARE(pdf->attributeList().size(), 1);
    QCOMPARE(pdf->attributeList().at(0)->attrId(), qint64(1));
    QCOMPARE(pdf->attributeList().at(0)->parent(), pdf);
    BookData_Product* epub = extra->productList().at(1);
    // This product has only format_id. Missing play and skim objects read as false, and the
    // product still stays in the list.
    QVERIFY(!epub->playSubscriptionExist());
    QVERIFY(!epub->skim());
    QCOMPARE(epub->myRate(), 0);
}

void TestStorePayloads::serverSettings_data()
{
    QTest::addColumn<QString>("env");
    QTest::addColumn<QString>("config");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<bool>("warns");
    // The last fallback is taken from the code, so changing the default address does not break
    // these rows.
    const QString product = ServerSettings::defaultApiUrl();
    QTest::newRow("nothing set") << "" << "" << product << false;
    QTest::newRow("loopback http") << "http://127.0.0.1:7070/fa_IR/" << "" << "http://127.0.0.1:7070/fa_IR/" << false;
    QTest::newRow("environment first") << "https://a.example/fa_IR/" << "https://b.example/fa_IR/"
                                       << "https://a.example/fa_IR/" << false;
    QTest::newRow("plain http elsewhere refused") << "http://store.example/fa_IR/" << "https://b.example/x/"
                                                  << "https://b.example/x/" << true;
    QTest::newRow("other scheme refused") << "file:///etc/" << "" << product << true;
    QTest::newRow("localhost http") << "" << "http://localhost:8080/" << "http://localhost:8080/" << false;
}

void TestStorePayloads::serverSettings()
{
    QFETCH(QString, env);
    QFETCH(QString, config);
    QFETCH(QString, expected);
    QFETCH(bool, warns);
    if (warns)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("server address ignored"));
    QCOMPARE(ServerSettings::resolve(env, config, ServerSettings::defaultApiUrl()), expected);
    QVERIFY(ServerSettings::defaultApiUrl().startsWith("https://"));
    QVERIFY(ServerSettings::defaultApiUrl().endsWith(":7070/fa_IR/"));
    QVERIFY(ServerSettings::defaultUpdateUrl().endsWith("/desktop/windows/x86/repo/"));

    // Goes through the real environment variable this time, and without a trailing slash:
    // .../fa_IR has to come back as .../fa_IR/.
    qputenv("LUMELO_API_URL", "http://127.0.0.1:9/fa_IR");
    QCOMPARE(ServerSettings::apiBaseUrl(), QStringLiteral("http://127.0.0.1:9/fa_IR/"));
    // Cleared so that code run later in this process does not pick up the test address.
    qunsetenv("LUMELO_API_URL");
}

// The verdict depends on both the link and the store's own address: https is taken from another
// host, but http only when link and store are both loopback.
void TestStorePayloads::storeLinks_data()
{
    QTest::addColumn<QString>("base");
    QTest::addColumn<QString>("link");
    QTest::addColumn<bool>("taken");
    const QString store = QStringLiteral("https://api.example/fa_IR/");
    const QString local = QStringLiteral("http://127.0.0.1:7070/fa_IR/");
    QTest::newRow("https") << store << "https://cdn.example/c.jpg?t=1" << true;
    QTest::newRow("file") << store << "file:///etc/hostname" << false;
    QTest::newRow("file, local store") << local << "file:///etc/hostname" << false;
    QTest::newRow("http elsewhere") << store << "http://cdn.example/c.jpg" << false;
    QTest::newRow("http loopback, remote store") << store << "http://127.0.0.1/c.jpg" << false;
    // The port differs from the store's 7070 and the link is still taken, so the match is on the
    // kind of host, not on the exact server.
    QTest::newRow("http loopback, local store") << local << "http://127.0.0.1:9/c.jpg" << true;
    QTest::newRow("http localhost, local store") << local << "http://localhost:9/c.jpg" << true;
    // A private network address is not loopback, so a local store does not open it up.
    QTest::newRow("http inner host, local store") << local << "http://10.0.0.1/c.jpg" << false;
    QTest::newRow("ftp") << store << "ftp://cdn.example/c.jpg" << false;
    QTest::newRow("qrc") << store << "qrc:/images/ir-flag.png" << false;
    QTest::newRow("data") << store << "data:image/png;base64,AAAA" << false;
    // Relative links are not resolved against the base; without a scheme they are refused.
    QTest::newRow("relative") << store << "c.jpg" << false;
}

// Every address a store answer names goes through the same check, in every payload.
void TestStorePayloads::storeLinks()
{
    QFETCH(QString, base);
    QFETCH(QString, link);
    QFETCH(bool, taken);
    // A refused link turns into an empty string in the payload, while the rest of the object is
    // still built.
    const QString expected = taken ? link : QString();
    // Announces the warnings the next parse should log, one for each link field in its answer, and
    // none when the link is taken. It has to be called before the parser, with a count that
    // matches the JSON.
    const auto refused = [&](int times) {
        for (int i = 0; !taken && i < times; ++i)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("\\[6222SL\\]"));
    };
    // Lets Qt do the quoting and escaping: the one-element array ["c.jpg"] loses its brackets and
    // leaves "c.jpg" with its quotes, ready to paste into the answers below.
    const QByteArray quoted = QJsonDocument(QJsonArray{link}).toJson(QJsonDocument::Compact).mid(1).chopped(1);
    QObject owner;

    refused(1);
    Response r = StoreParsers::user(&owner, 200, doc("{\"data\":{\"logo_url\":" + quoted + "}}"), base);
    QCOMPARE(r.data.value<UserData*>()->avatarUrl().toString(), QUrl(expected, QUrl::TolerantMode).toString());

    refused(1);
    r = StoreParsers::verify(200, doc("{\"data\":{\"ticket\":\"t\",\"avatar_url\":" + quoted + "}}"), base);
    QCOMPARE(r.data.value<LoginVerifyData>().avatar_url, expected);

    // Three links in one answer: two covers and a person's logo, each checked and warned about on
    // its own.
    refused(3);
    r = StoreParsers::bookList(&owner, 200,
                               doc("{\"data\":[{\"cover_link\":" + quoted + ",\"xlarge_cover_link\":" + quoted
                                   + ",\"people\":[{\"logo_link\":" + quoted + "}]}]}"),
                               base);
    // value(0) gives a null pointer for an empty list, where at(0) would assert, so the check
    // below can report the failure.
    const BookData* book = r.data.value<QList<BookData*>>().value(0);
    QVERIFY(book);
    QCOMPARE(book->coverLink(), expected);
    QCOMPARE(book->xlargeCoverLink(), expected);
    QCOMPARE(book->peopleList().value(0)->logoLink(), expected);

    refused(1);
    r = StoreParsers::book(&owner, 200, doc("{\"data\":{\"products\":[{\"download_link\":" + quoted + "}]}}"), base);
    QCOMPARE(r.data.value<BookExtraData*>()->productList().value(0)->downloadLink(), expected);
}

// Runs on QCoreApplication, so no display is needed. The moc file is included because the Q_OBJECT
// class is defined in this source file, not in a header.
QTEST_GUILESS_MAIN(TestStorePayloads)
#include "tst_storepayloads.moc"
