/*
 * Checks the small helpers behind the interface: colour mixing, the largest value of a list, path
 * joining, string edits, file reading, a synthetic key press and the clipboard. The table-driven
 * tests take their rows from the function of the same name ending in _data. One UiUtilities object
 * serves all tests but the clipboard one, and the key press goes to a recording object instead of
 * a window.
 */
#include "ui/Clipboard.h"
#include "ui/UiUtilities.h"
#include "ui/Utilities.h"

#include <testsupport/TempFiles.h>

#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QtTest>

#include <limits>

namespace {

// A plain QObject is enough as a target, so the test needs neither a window nor the focus. Key
// presses are recorded and reported as handled; other events take the usual way.
class KeyRecorder : public QObject
{
public:
    QList<QKeyEvent> presses;

    bool event(QEvent* e) override
    {
        if (e->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(e);
            // The event is rebuilt from its fields because the delivered one belongs to the sender
            // and need not outlive this call.
            presses.append(QKeyEvent(key->type(), key->key(), key->modifiers(), key->text(), key->isAutoRepeat(),
                                     static_cast<ushort>(key->count())));
            return true;
        }
        return QObject::event(e);
    }
};

} // namespace

class TestUiUtilities : public QObject
{
    Q_OBJECT

private slots:
    void blendColor_data();
    void blendColor();
    void max();
    void appendPath_data();
    void appendPath();
    void replaceChar_data();
    void replaceChar();
    void removeString();
    void readFile();
    void keyPressSendsLatinDigit();
    void clipboardRoundTrip();

private:
    UiUtilities m_ui;
};

void TestUiUtilities::blendColor_data()
{
    // The red column also stands for green and blue, since both colours of every row are greys.
    QTest::addColumn<QColor>("c1");
    QTest::addColumn<QColor>("c2");
    QTest::addColumn<double>("percent");
    QTest::addColumn<double>("red");
    QTest::addColumn<double>("alpha");

    QTest::newRow("black-white half") << QColor(Qt::black) << QColor(Qt::white) << 0.5 << 0.5 << 1.0;
    QTest::newRow("percent 0 keeps c1") << QColor(Qt::black) << QColor(Qt::white) << 0.0 << 0.0 << 1.0;
    QTest::newRow("percent 1 gives c2") << QColor(Qt::black) << QColor(Qt::white) << 1.0 << 1.0 << 1.0;
    // Blended alpha 0.5 premultiplies the plain mix 0.5: darker than a plain mix.
    QTest::newRow("translucent white") << QColor::fromRgbF(0, 0, 0, 0) << QColor::fromRgbF(1, 1, 1, 1) << 0.5 << 0.25
                                       << 0.5;
}

void TestUiUtilities::blendColor()
{
    QFETCH(QColor, c1);
    QFETCH(QColor, c2);
    QFETCH(double, percent);
    QFETCH(double, red);
    QFETCH(double, alpha);

    const QColor result = m_ui.blendColor(c1, c2, percent);
    QVERIFY(result.isValid());
    // The tolerance allows for channels stored as integers: even an 8-bit step is only about
    // 0.004.
    QVERIFY(qAbs(result.redF() - red) < 0.01);
    QVERIFY(qAbs(result.greenF() - red) < 0.01);
    QVERIFY(qAbs(result.blueF() - red) < 0.01);
    QVERIFY(qAbs(result.alphaF() - alpha) < 0.01);
}

void TestUiUtilities::max()
{
    // A search starting from 0 would pass with positive numbers but answer 0 here instead of -1.
    QCOMPARE(m_ui.max(QList<int>{-3, -1}), -1);
    QCOMPARE(m_ui.max(QList<qreal>{-3.0, -1.0}), -1.0);
    QCOMPARE(m_ui.max(QList<int>{4, 9, 2}), 9);
    QCOMPARE(m_ui.max(QList<int>{}), std::numeric_limits<int>::min());
    // lowest() is the most negative double; min() would be the smallest positive one.
    QCOMPARE(m_ui.max(QList<qreal>{}), std::numeric_limits<double>::lowest());
}

void TestUiUtilities::appendPath_data()
{
    QTest::addColumn<QString>("p1");
    QTest::addColumn<QString>("p2");
    QTest::addColumn<QString>("expected");

    QTest::newRow("folder and file") << "C:/data" << "avatar.jpg" << "C:/data/avatar.jpg";
    QTest::newRow("trailing separator") << "/home/u/" << "log" << "/home/u/log";
    // The joined text is /a/./b/../c: the single dot drops out and the double dot takes b with it,
    // which leaves /a/c.
    QTest::newRow("dot parts") << "/a/./b" << "../c" << "/a/c";
    QTest::newRow("empty second") << "/a" << "" << "/a";
}

void TestUiUtilities::appendPath()
{
    QFETCH(QString, p1);
    QFETCH(QString, p2);
    QFETCH(QString, expected);
    QCOMPARE(m_ui.appendPath(p1, p2), expected);
    // The static function must give the same result as the method, so both run on every row.
    QCOMPARE(Utilities::appendPath(p1, p2), expected);
}

void TestUiUtilities::replaceChar_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("expected");

    QTest::newRow("inside") << "123" << 1 << "1x3";
    QTest::newRow("at end pads nothing") << "12" << 2 << "12x";
    // The text ends at index 1, so index 2 is filled with a space before the x lands on index 3.
    QTest::newRow("beyond end pads") << "12" << 3 << "12 x";
    QTest::newRow("empty text") << "" << 0 << "x";
    // A negative index leaves the text as it was.
    QTest::newRow("negative index") << "12" << -1 << "12";
}

void TestUiUtilities::replaceChar()
{
    QFETCH(QString, text);
    QFETCH(int, index);
    QFETCH(QString, expected);
    QCOMPARE(m_ui.replaceChar(text, index, QLatin1Char('x')), expected);
}

void TestUiUtilities::removeString()
{
    // The numbers are a start and a count: two characters from index 1 are 2 and 3. A start past
    // the end changes nothing, and a count past the end stops there.
    QCOMPARE(m_ui.removeString(QStringLiteral("123456"), 1, 2), QStringLiteral("1456"));
    QCOMPARE(m_ui.removeString(QStringLiteral("123"), 5, 1), QStringLiteral("123"));
    QCOMPARE(m_ui.removeString(QStringLiteral("123"), 1, 10), QStringLiteral("1"));
}

void TestUiUtilities::readFile()
{
    const QString expected = QString::fromUtf8("سلام\nline two\n");
    // A resource can be named as a qrc URL or as a path starting with a colon, and both must read
    // the same UTF-8 text.
    QCOMPARE(m_ui.readFile(QStringLiteral("qrc:/uitest/sample.txt")), expected);
    QCOMPARE(m_ui.readFile(QStringLiteral(":/uitest/sample.txt")), expected);

    testsupport::TempFiles temp;
    const QString missing = temp.filePath(QStringLiteral("missing.txt"));
    // The missing file must be logged as critical with some text; Qt Test fails the function if an
    // announced message does not come.
    QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(QStringLiteral(".+")));
    QCOMPARE(m_ui.readFile(missing), QString());
}

void TestUiUtilities::keyPressSendsLatinDigit()
{
    KeyRecorder recorder;
    m_ui.keyPress(&recorder, Qt::Key_7);
    // No event loop runs in between, so the press must be delivered before keyPress() returns.
    QCOMPARE(recorder.presses.size(), 1);
    const QKeyEvent& press = recorder.presses.first();
    QCOMPARE(press.key(), static_cast<int>(Qt::Key_7));
    QCOMPARE(press.text(), QStringLiteral("7"));
    QCOMPARE(press.modifiers(), Qt::NoModifier);
    QVERIFY(!press.isAutoRepeat());
    QCOMPARE(press.count(), 1);
    // A null target has no result to compare; the call only has to return.
    m_ui.keyPress(nullptr, Qt::Key_1);
}

void TestUiUtilities::clipboardRoundTrip()
{
    Clipboard clipboard;
    clipboard.setText(QStringLiteral("۱۲۳ code"));
    // Persian digits must come back unchanged, not turned into Latin ones.
    QCOMPARE(clipboard.text(), QStringLiteral("۱۲۳ code"));
    clipboard.clear();
    QCOMPARE(clipboard.text(), QString());
}

QTEST_MAIN(TestUiUtilities)
#include "tst_uiutilities.moc"
