/*
 * Checks which texts the search treats as the same by comparing the keys common::TextFold::key
 * gives them. Each data row holds two texts and the expected answer, and the test compares the two
 * keys with each other, never with a fixed text, so the form of a key may change freely.
 */
#include <common/TextFold.h>

#include <QtTest>

// The one folding of the program's searches: pairs of texts a reader takes for the same.
class TestTextFold : public QObject
{
    Q_OBJECT

private slots:
    void sameKey_data();
    void sameKey();
};

void TestTextFold::sameKey_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<bool>("same");
    QTest::newRow("yeh and kaf") << QStringLiteral("كوير") << QStringLiteral("کویر") << true;
    QTest::newRow("alef maksura") << QStringLiteral("موسى") << QStringLiteral("موسی") << true;
    QTest::newRow("non-joiner, space, none") << QStringLiteral("کتاب\u200Cها") << QStringLiteral("کتاب ها") << true;
    QTest::newRow("joined") << QStringLiteral("کتاب\u200Cها") << QStringLiteral("کتابها") << true;
    // Positional glyph forms of kaf, waw, yeh and reh, which must fold to the plain letters.
    QTest::newRow("presentation forms") << QStringLiteral("\uFEDB\uFEEE\uFEF4\uFEAE") << QStringLiteral("کویر") << true;
    QTest::newRow("persian digits") << QStringLiteral("۱۴۰۲") << QStringLiteral("1402") << true;
    QTest::newRow("arabic-indic digits") << QStringLiteral("١٤٠٢") << QStringLiteral("1402") << true;
    QTest::newRow("harakat and tatweel") << QStringLiteral("كـتَاب") << QStringLiteral("کتاب") << true;
    QTest::newRow("case") << QStringLiteral("Desert") << QStringLiteral("dESERT") << true;
    // The one row that must differ, yeh against beh: folding that went too far fails here.
    QTest::newRow("other letters") << QStringLiteral("کویر") << QStringLiteral("کوبر") << false;
}

void TestTextFold::sameKey()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(bool, same);
    QCOMPARE(common::TextFold::key(a) == common::TextFold::key(b), same);
}

QTEST_GUILESS_MAIN(TestTextFold)
#include "tst_textfold.moc"
