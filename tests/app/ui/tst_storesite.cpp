// The store's site of the "Shop" button: where it comes from and how it is opened.
#include "ui/StoreSite.h"

#include <QDesktopServices>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>

// Takes the place of the browser. QDesktopServices calls its handler by the slot's name given as
// text, so open() must stay a slot with one QUrl parameter.
class UrlCatcher : public QObject
{
    Q_OBJECT

public:
    QList<QUrl> opened;

public slots:
    void open(const QUrl& url) { opened << url; }
};

class TestStoreSite : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        // config.ini lives in the data directory, under the isolated home.
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_home.path()));
    }

    // Runs after every data row too, so the address of one row cannot reach the next.
    void cleanup() { qunsetenv("LUMELO_SHOP_URL"); }

    void address_data()
    {
        QTest::addColumn<QString>("environment");
        QTest::addColumn<QString>("expected");
        QTest::newRow("the product's") << QString() << QStringLiteral("https://lumelo.app/?utm_source=Desktop");
        QTest::newRow("a setting") << QStringLiteral("https://shop.example.org/books?lang=fa")
                                   << QStringLiteral("https://shop.example.org/books?lang=fa&utm_source=Desktop");
        // The mark already present is replaced, not joined by a second one: utm_source=Other
        // becomes utm_source=Desktop.
        QTest::newRow("one mark only") << QStringLiteral("https://shop.example.org/?utm_source=Other")
                                       << QStringLiteral("https://shop.example.org/?utm_source=Desktop");
        QTest::newRow("a local test server") << QStringLiteral("http://127.0.0.1:9000/")
                                             << QStringLiteral("http://127.0.0.1:9000/?utm_source=Desktop");
        // Plain http elsewhere is refused like the API's address.
        QTest::newRow("not https") << QStringLiteral("http://shop.example.org/")
                                   << QStringLiteral("https://lumelo.app/?utm_source=Desktop");
    }

    void address()
    {
        QFETCH(QString, environment);
        QFETCH(QString, expected);
        // An empty column leaves the variable unset instead of setting it to an empty text, so the
        // first row shows the default address.
        if (!environment.isEmpty())
            qputenv("LUMELO_SHOP_URL", environment.toUtf8());
        QCOMPARE(StoreSite().url().toString(), expected);
    }

    void openHandsTheAddressToTheBrowser()
    {
        UrlCatcher catcher;
        // The handler is registered for the whole process and points at a local object, so it is
        // taken off again before the function ends. It covers the https scheme only, which is the
        // scheme of the default address.
        QDesktopServices::setUrlHandler(QStringLiteral("https"), &catcher, "open");
        QVERIFY(StoreSite().open());
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
        // One click must give one call, not a repeated one.
        QCOMPARE(catcher.opened.size(), 1);
        QCOMPARE(QUrlQuery(catcher.opened.first()).queryItemValue(QStringLiteral("utm_source")),
                 QStringLiteral("Desktop"));
    }

private:
    QTemporaryDir m_home;
};

QTEST_MAIN(TestStoreSite)
#include "tst_storesite.moc"
