/*
 * Checks that the token store falls back to a file when no session bus can be reached, and that
 * its file mode works without trying the bus. A message handler counts the store's fallback
 * warnings in a global, which both tests compare with the number they expect.
 */
#include "account/TokenStore.h"

#include <testsupport/TempFiles.h>

#include <QFile>
#include <QFileInfo>
#include <QtTest>

namespace {

int g_fallbackWarnings = 0;
QtMessageHandler g_previous = nullptr;

// Each message is passed on, so the test log stays complete.
void countFallbackWarnings(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type == QtWarningMsg && message.contains(QLatin1String("[52814TKN]")))
        ++g_fallbackWarnings;
    g_previous(type, context, message);
}

} // namespace

class TestTokenStore : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void fallsBackToPrivateFile();
    void fileBackendNeverAsksTheBus();

private:
    testsupport::TempFiles m_home;
};

void TestTokenStore::initTestCase()
{
    qputenv("XDG_DATA_HOME", m_home.filePath(QStringLiteral("data")).toLocal8Bit());
    // A session bus can also be found by its socket in the runtime folder, so clearing the address
    // alone would not be enough.
    qputenv("XDG_RUNTIME_DIR", m_home.path().toLocal8Bit());
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    qunsetenv("LUMELO_TOKEN_STORE");
    QCoreApplication::setOrganizationName(QStringLiteral("LumeloTest"));
    QCoreApplication::setApplicationName(QStringLiteral("TokenStoreTest"));
    g_previous = qInstallMessageHandler(countFallbackWarnings);
}

void TestTokenStore::cleanupTestCase()
{
    qInstallMessageHandler(g_previous);
}

void TestTokenStore::fallsBackToPrivateFile()
{
    TokenStore store(TokenStore::Backend::Automatic);
    QCOMPARE(store.load(), QString());
    QVERIFY(!store.usesKeychain());
    store.save(QStringLiteral("SECRET-1"));
    store.save(QStringLiteral("SECRET-2"));
    QCOMPARE(store.load(), QStringLiteral("SECRET-2"));
    // Two loads and two saves together give a single warning.
    QCOMPARE(g_fallbackWarnings, 1);

    const QString path = TokenStore::filePath();
    QVERIFY(path.startsWith(m_home.path()));
    // Qt reports the current user's rights beside the owner's; with those masked out, a group or
    // other bit fails the comparison.
    QCOMPARE(QFileInfo(path).permissions() & ~(QFile::ReadUser | QFile::WriteUser),
             QFile::ReadOwner | QFile::WriteOwner);

    store.remove();
    QVERIFY(!QFile::exists(path));
    QCOMPARE(store.load(), QString());
    store.save(QString());
    QVERIFY(!QFile::exists(path));
}

void TestTokenStore::fileBackendNeverAsksTheBus()
{
    g_fallbackWarnings = 0;
    qputenv("LUMELO_TOKEN_STORE", "file");
    QCOMPARE(TokenStore::backendFromEnvironment(), TokenStore::Backend::File);
    TokenStore store;
    store.save(QStringLiteral("SECRET-3"));
    // A second store has to read the token from the file, not from the first one's memory.
    QCOMPARE(TokenStore().load(), QStringLiteral("SECRET-3"));
    QCOMPARE(g_fallbackWarnings, 0);
    store.remove();
    qunsetenv("LUMELO_TOKEN_STORE");
}

QTEST_MAIN(TestTokenStore)
#include "tst_tokenstore.moc"
