/*
 * Checks an error value that is also a QObject, with a code, a message and a change signal, and a
 * few numeric helpers. The error is copied, compared, cleared and sent through QVariant, and the
 * helpers are run on rounding, distance and conditional calls.
 */
#include <common/Error.h>
#include <common/Utilities.h>

#include <QSignalSpy>
#include <QtTest>

class tst_Error : public QObject
{
    Q_OBJECT

private slots:
    void copyAndCompare()
    {
        QObject parent;
        common::Error a(&parent);
        a.set(42, QStringLiteral("bad"));
        common::Error b(a);
        QCOMPARE(b.code(), 42);
        QCOMPARE(b.message(), QStringLiteral("bad"));
        // The copy takes the code and message but not the parent, so it belongs to whoever made
        // it.
        QVERIFY(b.parent() == nullptr);
        QVERIFY(a == b);
        QVERIFY(b.isError());
        // Zero and negative codes such as -3 do not count as errors, even with a message.
        QVERIFY(!common::Error(0, "x").isError());
        QVERIFY(!common::Error(-3, "x").isError());
        QVERIFY(common::Error(5, "Later") != common::Error(5, "later")); // case-sensitive
    }

    void clearEmitsOnlyWhenSet()
    {
        common::Error e(7, QStringLiteral("x"));
        QSignalSpy spy(&e, &common::Error::changed);
        e.clear();
        QCOMPARE(e.code(), 0);
        QVERIFY(e.message().isEmpty());
        e.clear();
        // The second clear() finds nothing to change and must stay silent.
        QCOMPARE(spy.count(), 1);
    }

    void passesThroughQueuedSignalsAndProperties()
    {
        QVERIFY(QMetaType::type("common::Error") != QMetaType::UnknownType);
        common::Error e(3, QStringLiteral("m"));
        QCOMPARE(e.property("code").toInt(), 3);
        QCOMPARE(e.property("message").toString(), QStringLiteral("m"));
        const QVariant v = QVariant::fromValue(e);
        QCOMPARE(v.value<common::Error>(), e);
    }

    void tryLater()
    {
        common::Error e(common::Utilities::TryLaterError);
        QVERIFY(e == common::Utilities::TryLaterError);
        QVERIFY(e.isError());
        // The code stays the same, so the inequality below comes from the message alone.
        e.setMessage(e.message().toUpper());
        QVERIFY(e != common::Utilities::TryLaterError);
    }

    void helpers_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<double>("expected");
        QTest::newRow("two") << 1.2345 << 2 << 1.23;
        QTest::newRow("half up") << 2.5 << 0 << 3.0;
        // -1.26 goes to the nearest tenth, away from zero here: -1.3.
        QTest::newRow("negative") << -1.26 << 1 << -1.3;
        QTest::newRow("none") << 7.0 << 3 << 7.0;
    }
    void helpers()
    {
        QFETCH(double, value);
        QFETCH(int, decimals);
        QFETCH(double, expected);
        QVERIFY(qFuzzyCompare(common::Utilities::round(value, decimals), expected));
        QCOMPARE(common::Utilities::distance(3, 10), 7);
        QCOMPARE(common::Utilities::distance(10, 3), 7);
        // The true distance is 2147483648, one more than an int holds, so the result stops at
        // 2147483647.
        QCOMPARE(common::Utilities::distance(std::numeric_limits<int>::min(), 0), std::numeric_limits<int>::max());
        bool ran = false;
        common::Utilities::runDebug(false, [&] { ran = true; });
        QVERIFY(!ran);
        common::Utilities::runDebug(true, [&] { ran = true; });
        QVERIFY(ran);
    }
};

QTEST_GUILESS_MAIN(tst_Error)
#include "tst_error.moc"
