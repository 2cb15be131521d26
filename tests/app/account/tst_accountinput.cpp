/*
 * Checks by table how typed mobile numbers and email addresses are judged and normalised. QtTest
 * pairs each test with the _data method of the same name and runs it once per row, with a new
 * AccountInput each time. Every row that isn't valid expects an empty text to send, so a rejected
 * input can't slip through half cleaned.
 */
#include "account/AccountInput.h"

#include <QtTest>

// What a person may type as their account, and what reaches the store.
class TestAccountInput : public QObject
{
    Q_OBJECT

private slots:
    void mobile_data();
    void mobile();
    void email_data();
    void email();
};

void TestAccountInput::mobile_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("check");
    QTest::addColumn<QString>("sent");

    // The column is declared int and QtTest checks the type of each streamed value, so the
    // enumerators are converted first.
    const int valid = AccountInput::Valid;
    QTest::newRow("plain") << "09121234567" << valid << "09121234567";
    QTest::newRow("persian digits") << QString::fromUtf8("۰۹۱۲۱۲۳۴۵۶۷") << valid << "09121234567";
    // These digits are other code points than the Persian ones above, so each set needs its row.
    QTest::newRow("arabic-indic digits") << QString::fromUtf8("٠٩١٢١٢٣٤٥٦٧") << valid << "09121234567";
    // The country code gives way to a leading 0: +98 912 123 4567 becomes 0912 123 4567.
    QTest::newRow("+98") << "+989121234567" << valid << "09121234567";
    QTest::newRow("0098") << "00989121234567" << valid << "09121234567";
    QTest::newRow("+98 persian, spaced") << QString::fromUtf8("+۹۸ ۹۱۲ ۱۲۳ ۴۵۶۷") << valid << "09121234567";
    QTest::newRow("spaces and dashes") << " 0912-123 45 67 " << valid << "09121234567";
    QTest::newRow("brackets") << "(0912) 123-4567" << valid << "09121234567";
    // Ten digits starting with 9 gain the missing 0.
    QTest::newRow("without the 0") << "9121234567" << valid << "09121234567";
    // A left-to-right mark and a zero-width non-joiner, both invisible, are dropped and not
    // reported as NotDigits.
    QTest::newRow("pasted with marks") << QString::fromUtf8("\u200e0912\u200c1234567") << valid << "09121234567";
    QTest::newRow("empty") << "" << int(AccountInput::Empty) << "";
    // Separators go before emptiness is judged, so a lone dash counts as Empty.
    QTest::newRow("only spaces") << "  - " << int(AccountInput::Empty) << "";
    QTest::newRow("letters") << "0912abc4567" << int(AccountInput::NotDigits) << "";
    QTest::newRow("persian letters") << QString::fromUtf8("۰۹۱۲سلام") << int(AccountInput::NotDigits) << "";
    // A plus is accepted only in front.
    QTest::newRow("plus inside") << "0912+1234567" << int(AccountInput::NotDigits) << "";
    QTest::newRow("short") << "0912" << int(AccountInput::WrongLength) << "";
    // Twelve digits, one more than the eleven of a full number.
    QTest::newRow("long") << "091212345678" << int(AccountInput::WrongLength) << "";
    QTest::newRow("+98 short") << "+98912" << int(AccountInput::WrongLength) << "";
    // A foreign number has no result of its own; it fails on length.
    QTest::newRow("other country") << "+4915112345678" << int(AccountInput::WrongLength) << "";
}

void TestAccountInput::mobile()
{
    QFETCH(QString, typed);
    QFETCH(int, check);
    QFETCH(QString, sent);
    AccountInput input;
    QCOMPARE(input.checkMobile(typed), check);
    // Asked for rejected input too, which must give an empty text.
    QCOMPARE(input.mobile(typed), sent);
}

void TestAccountInput::email_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("check");
    QTest::addColumn<QString>("sent");

    const int valid = AccountInput::Valid;
    QTest::newRow("plain") << "reader@example.org" << valid << "reader@example.org";
    // Lower case applies to the part before the @ as well.
    QTest::newRow("capitals, spaces around") << "  Reader@Example.ORG " << valid << "reader@example.org";
    QTest::newRow("dots and plus") << "first.last+books@mail.example.co" << valid << "first.last+books@mail.example.co";
    QTest::newRow("empty") << " " << int(AccountInput::Empty) << "";
    QTest::newRow("no @") << "reader.example.org" << int(AccountInput::NoAt) << "";
    QTest::newRow("nothing after @") << "reader@" << int(AccountInput::NoDomain) << "";
    // NoDomain covers a domain without a dot as well as an absent one; a domain that has dots but
    // ends in one is Malformed, as a later row shows.
    QTest::newRow("domain without a dot") << "reader@example" << int(AccountInput::NoDomain) << "";
    QTest::newRow("nothing before @") << "@example.org" << int(AccountInput::Malformed) << "";
    QTest::newRow("space inside") << "read er@example.org" << int(AccountInput::Malformed) << "";
    QTest::newRow("two @") << "a@b@example.org" << int(AccountInput::Malformed) << "";
    QTest::newRow("double dot") << "reader..x@example.org" << int(AccountInput::Malformed) << "";
    QTest::newRow("domain ends in a dot") << "reader@example.org." << int(AccountInput::Malformed) << "";
    QTest::newRow("persian letters") << QString::fromUtf8("کتاب@example.org") << int(AccountInput::Malformed) << "";
}

void TestAccountInput::email()
{
    QFETCH(QString, typed);
    QFETCH(int, check);
    QFETCH(QString, sent);
    AccountInput input;
    QCOMPARE(input.checkEmail(typed), check);
    QCOMPARE(input.email(typed), sent);
}

// Runs on a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestAccountInput)
#include "tst_accountinput.moc"
