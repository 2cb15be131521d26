/*
 * Checks the language, first-run and cache behaviour of AppController, partly in this process and
 * partly in child copies of the same executable. run() starts a child with its own environment and
 * a list of actions; main() sends that child to runChild(), which prints one JSON object that
 * run() parses back for the comparisons. Runs given the same configuration folder share one
 * settings store, so a later run shows what an earlier one saved. The tests inside this process
 * share what initial() has set up, which makes the order of the slots matter.
 */
#include "ui/AppController.h"
#include "ui/CachedNetFactory.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkDiskCache>
#include <QProcess>
#include <QQmlEngine>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <cstring>
#include <memory>

namespace {

// One "run" of the program: a child process that builds a controller with the system
// languages of LANGUAGE and the settings store under XDG_CONFIG_HOME, applies the actions
// and prints what it sees. The system language list is read once per process, hence a process
// per run.
int runChild(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    // A QSettings built without arguments finds its file through these two names, so they are set
    // before the controller exists.
    QCoreApplication::setOrganizationName(QStringLiteral("Lumelo"));
    QCoreApplication::setApplicationName(QStringLiteral("Lumelo"));
    QQmlEngine engine;
    AppController::initial(&app, &engine);

    AppController controller;
    // argv[0] is the program and argv[1] is --child, so the actions start at 2. They are applied
    // in the order given, and an unknown one is skipped without a message.
    for (int i = 2; i < argc; ++i) {
        const QString action = QString::fromLocal8Bit(argv[i]);
        // The number after the prefix is a QLocale::Language value: "set:89" becomes 89. Text that
        // is not a number becomes 0, the same value as the automatic choice.
        if (action.startsWith(QLatin1String("set:")))
            controller.setLanguage(static_cast<QLocale::Language>(action.mid(4).toInt()));
        else if (action == QLatin1String("auto"))
            controller.setLanguageAdoptedToSystem();
        else if (action == QLatin1String("first:false"))
            controller.setFirstTime(false);
        else if (action == QLatin1String("first:true"))
            controller.setFirstTime(true);
    }

    // QSettings objects for the same file share their values within a process, so this one sees
    // what the controller has just written.
    QSettings settings;
    QJsonObject out;
    out[QStringLiteral("language")] = static_cast<int>(controller.language());
    out[QStringLiteral("isRtl")] = controller.isRtl();
    out[QStringLiteral("firstTime")] = controller.firstTime();
    // -1 stands for a missing key, because 0 is a real stored value, the automatic choice.
    out[QStringLiteral("storedLanguage")] = settings.contains(QStringLiteral("language"))
                                                ? settings.value(QStringLiteral("language")).toInt()
                                                : -1;
    // The marker keeps a missing key apart from a stored value that converts to an empty string.
    out[QStringLiteral("storedFirstTime")] = settings.contains(QStringLiteral("first_time"))
                                                 ? settings.value(QStringLiteral("first_time")).toString()
                                                 : QStringLiteral("<none>");
    // translate() returns the source text when no installed translator knows it, so these two
    // texts show which translation is loaded.
    out[QStringLiteral("welcome")] = QCoreApplication::translate("WelcomeAnimation", "Welcome");
    // The source text here is Persian, so it takes a loaded English translation to get English
    // out, the reverse of the line above.
    out[QStringLiteral("pdfTitle")] = QCoreApplication::translate("HomePage", "کتاب دیجیتال PDF");
    const QFileInfo file(settings.fileName());
    // The mask drops the separate flags Qt can report for the current user; with them the exact
    // comparison in systemLanguage() would fail. -1 means there is no settings file on disk.
    out[QStringLiteral("fileMode")] =
        file.exists() ? static_cast<int>(file.permissions() & (QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                               QFileDevice::ExeOwner | QFileDevice::ReadGroup |
                                                               QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                                                               QFileDevice::ReadOther | QFileDevice::WriteOther |
                                                               QFileDevice::ExeOther))
                      : -1;
    // run() parses the whole of stdout as JSON, so nothing else may be printed there.
    fputs(QJsonDocument(out).toJson(QJsonDocument::Compact).constData(), stdout);
    return 0;
}

} // namespace

// Qt Test runs the slots in the order they are declared, and a slot ending in _data supplies the
// rows for the slot it is named after.
class TestAppController : public QObject
{
    Q_OBJECT

private slots:
    // Runs first: nothing has called initial() in this process yet.
    void uninitialisedControllerAppliesNothing();
    void systemLanguage_data();
    void systemLanguage();
    void storedChoiceWins();
    void firstTime();
    void unknownLanguageChangesNothing();
    void clearCacheBeforeAnyManagerDoesNothing();
    void clearCacheEmptiesTheDiskCache();

private:
    QJsonObject run(const QString& configHome, const QString& systemLanguages, const QStringList& actions = {});
};

// Blocks until the child has ended. Passing the same configHome again continues from the stored
// settings, while a new folder gives a first start. An empty object means that the run failed or
// printed no valid JSON.
QJsonObject TestAppController::run(const QString& configHome, const QString& systemLanguages,
                                   const QStringList& actions)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // LANGUAGE is a list separated by colons, most preferred first, such as "fa_IR:en_US".
    env.insert(QStringLiteral("LANGUAGE"), systemLanguages);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), configHome);
    env.insert(QStringLiteral("XDG_CACHE_HOME"), configHome + QStringLiteral("/cache"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), configHome + QStringLiteral("/data"));
    // With the offscreen platform the child needs no display.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    QProcess child;
    child.setProcessEnvironment(env);
    // Warnings of the child go straight to the error output of the test, which keeps them out of
    // the JSON on stdout.
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), QStringList{QStringLiteral("--child")} + actions);
    // A child that could not be started also ends here, since waitForFinished() then returns
    // false. One still running after two minutes is killed when the QProcess is destroyed.
    if (!child.waitForFinished(120000) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
        qWarning() << "child run failed" << child.errorString();
        return {};
    }
    return QJsonDocument::fromJson(child.readAllStandardOutput()).object();
}

void TestAppController::uninitialisedControllerAppliesNothing()
{
    // The expected message has to be announced before the call that causes it, and each
    // announcement covers one message. The constructor and setLanguage() both warn, hence the
    // second announcement below.
    QTest::ignoreMessage(QtWarningMsg, "the AppController is not initialized. use initial() method in the main().");
    AppController controller;
    QCOMPARE(controller.language(), QLocale::English);
    QVERIFY(!controller.isRtl());

    QSignalSpy languageSpy(&controller, &AppController::languageChanged);
    QTest::ignoreMessage(QtWarningMsg, "the AppController is not initialized. use initial() method in the main().");
    controller.setLanguage(QLocale::Persian);
    QCOMPARE(languageSpy.count(), 0);
    QVERIFY(!controller.isRtl());
}

void TestAppController::systemLanguage_data()
{
    QTest::addColumn<QString>("system");
    QTest::addColumn<bool>("rtl");
    QTest::addColumn<QString>("welcome");
    QTest::addColumn<QString>("pdfTitle");

    // The escape is a zero-width non-joiner, an invisible character that must be in the
    // translation too for the comparison to hold.
    const QString persianWelcome = QString::fromUtf8("خوش\u200cآمدید");
    const QString persianPdf = QString::fromUtf8("کتاب دیجیتال PDF");
    // The first language in the list that the controller knows decides the direction and both
    // texts.
    QTest::newRow("Persian first") << "fa_IR:en_US" << true << persianWelcome << persianPdf;
    QTest::newRow("English first") << "en_US:fa_IR" << false << "Welcome"
                                   << "PDF Digital Book";
    // Arabic is written right to left, yet false is expected: the direction follows the language
    // applied, not the script of the system language. Both texts come back as their sources.
    QTest::newRow("Arabic") << "ar_SA" << false << "Welcome" << persianPdf;
    QTest::newRow("unknown skipped") << "de_DE:fa_IR" << true << persianWelcome << persianPdf;
    QTest::newRow("none known") << "de_DE" << false << "Welcome" << persianPdf;
}

void TestAppController::systemLanguage()
{
    QFETCH(QString, system);
    QFETCH(bool, rtl);
    QFETCH(QString, welcome);
    QFETCH(QString, pdfTitle);

    // Every row gets a new empty folder, so no stored choice from the row before can decide the
    // result.
    QTemporaryDir config;
    const QJsonObject out = run(config.path(), system);
    QVERIFY(!out.isEmpty());
    // The choice stays 0, for automatic, in the controller and in the store, even when Persian is
    // what gets applied.
    QCOMPARE(out.value(QStringLiteral("language")).toInt(), 0);
    QCOMPARE(out.value(QStringLiteral("storedLanguage")).toInt(), 0);
    QCOMPARE(out.value(QStringLiteral("isRtl")).toBool(), rtl);
    QCOMPARE(out.value(QStringLiteral("welcome")).toString(), welcome);
    QCOMPARE(out.value(QStringLiteral("pdfTitle")).toString(), pdfTitle);
    // Only the owner may read and write the settings file, mode 0600.
    QCOMPARE(out.value(QStringLiteral("fileMode")).toInt(),
             static_cast<int>(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
}

void TestAppController::storedChoiceWins()
{
    // All five runs below share this folder, so each starts with what the one before stored.
    QTemporaryDir config;
    QJsonObject out = run(config.path(), QStringLiteral("fa_IR"), {QStringLiteral("set:31")});
    QCOMPARE(out.value(QStringLiteral("storedLanguage")).toInt(), 31);
    QVERIFY(!out.value(QStringLiteral("isRtl")).toBool());

    // No action this time, so 31 can only come from the store, and it wins over the Persian
    // system.
    out = run(config.path(), QStringLiteral("fa_IR"));
    QCOMPARE(out.value(QStringLiteral("language")).toInt(), 31);
    QVERIFY(!out.value(QStringLiteral("isRtl")).toBool());
    QCOMPARE(out.value(QStringLiteral("welcome")).toString(), QStringLiteral("Welcome"));

    // Persian chosen on an English system: kept, and the automatic choice goes back to the system.
    out = run(config.path(), QStringLiteral("en_US"), {QStringLiteral("set:89")});
    QCOMPARE(out.value(QStringLiteral("storedLanguage")).toInt(), 89);
    out = run(config.path(), QStringLiteral("en_US"));
    QCOMPARE(out.value(QStringLiteral("language")).toInt(), 89);
    QVERIFY(out.value(QStringLiteral("isRtl")).toBool());
    // The automatic choice overwrites 89 with 0, and the English system decides again.
    out = run(config.path(), QStringLiteral("en_US"), {QStringLiteral("auto")});
    QCOMPARE(out.value(QStringLiteral("language")).toInt(), 0);
    QCOMPARE(out.value(QStringLiteral("storedLanguage")).toInt(), 0);
    QVERIFY(!out.value(QStringLiteral("isRtl")).toBool());
}

void TestAppController::firstTime()
{
    QTemporaryDir config;
    QJsonObject out = run(config.path(), QStringLiteral("en_US"));
    QVERIFY(out.value(QStringLiteral("firstTime")).toBool());
    // Asking for firstTime() must not write the key.
    QCOMPARE(out.value(QStringLiteral("storedFirstTime")).toString(), QStringLiteral("<none>"));

    out = run(config.path(), QStringLiteral("en_US"), {QStringLiteral("first:false")});
    QVERIFY(!out.value(QStringLiteral("firstTime")).toBool());
    // The mark is compared as the exact stored string, so a change of the stored form shows up
    // here.
    QCOMPARE(out.value(QStringLiteral("storedFirstTime")).toString(), QStringLiteral("8"));

    out = run(config.path(), QStringLiteral("en_US"), {QStringLiteral("first:true")});
    QVERIFY(out.value(QStringLiteral("firstTime")).toBool());
    QCOMPARE(out.value(QStringLiteral("storedFirstTime")).toString(), QString());

    out = run(config.path(), QStringLiteral("en_US"));
    QVERIFY(out.value(QStringLiteral("firstTime")).toBool());
}

void TestAppController::unknownLanguageChangesNothing()
{
    QQmlEngine engine;
    // The engine lives only as long as this test, so each test that needs one hands its own to
    // initial().
    AppController::initial(QCoreApplication::instance(), &engine);
    AppController controller;
    // Starting from Persian makes a wrong fallback visible, because English left to right is also
    // the state of a fresh controller.
    controller.setLanguage(QLocale::Persian);
    QVERIFY(controller.isRtl());

    QSignalSpy languageSpy(&controller, &AppController::languageChanged);
    QSignalSpy rtlSpy(&controller, &AppController::isRtlChanged);
    QTest::ignoreMessage(QtWarningMsg, "the language is unknown");
    controller.setLanguage(QLocale::German);
    QCOMPARE(controller.language(), QLocale::Persian);
    QVERIFY(controller.isRtl());
    QCOMPARE(languageSpy.count(), 0);
    QCOMPARE(rtlSpy.count(), 0);
    QCOMPARE(QCoreApplication::translate("WelcomeAnimation", "Welcome"), QString::fromUtf8("خوش\u200cآمدید"));

    // Reapplying reloads: right-to-left goes off and on again.
    controller.setLanguage(QLocale::Persian);
    QCOMPARE(rtlSpy.count(), 2);
    // The signal comes although the language was Persian before and after, so it reports an
    // applied language rather than a different one.
    QCOMPARE(languageSpy.count(), 1);
}

void TestAppController::clearCacheBeforeAnyManagerDoesNothing()
{
    QQmlEngine engine;
    AppController::initial(QCoreApplication::instance(), &engine);
    AppController controller;
    // Two empty states are covered: no factory at all, and below a factory that has not created a
    // manager yet.
    QVERIFY(!CachedNetFactory::instance());
    controller.clearCache();

    CachedNetFactory factory;
    QCOMPARE(CachedNetFactory::instance(), &factory);
    controller.clearCache();
}

void TestAppController::clearCacheEmptiesTheDiskCache()
{
    QQmlEngine engine;
    AppController::initial(QCoreApplication::instance(), &engine);
    AppController controller;
    CachedNetFactory factory;
    // Declared after the factory and so destroyed before it, taking the remaining manager along
    // while the factory still exists.
    QObject owner;
    QNetworkAccessManager* first = factory.create(&owner);
    QNetworkAccessManager* manager = factory.create(&owner);
    QVERIFY(first != manager);
    QCOMPARE(manager->parent(), &owner);
    auto* cache = qobject_cast<QNetworkDiskCache*>(manager->cache());
    QVERIFY(cache);
    // 100 MiB, 100 * 1024 * 1024 bytes.
    QCOMPARE(cache->maximumCacheSize(), qint64(104857600));
    QVERIFY(cache->cacheDirectory().startsWith(QString::fromLocal8Bit(qgetenv("XDG_CACHE_HOME"))));
    QVERIFY(cache->cacheDirectory().endsWith(QStringLiteral("/disk_cache/")));

    QNetworkCacheMetaData meta;
    meta.setUrl(QUrl(QStringLiteral("http://127.0.0.1/cover.jpg")));
    meta.setSaveToDisk(true);
    QIODevice* device = cache->prepare(meta);
    QVERIFY(device);
    device->write(QByteArray(4096, 'x'));
    // insert() completes the entry and takes the device over, so the device must not be used
    // afterwards.
    cache->insert(device);
    QVERIFY(cache->cacheSize() > 0);

    controller.clearCache();
    QCOMPARE(cache->cacheSize(), qint64(0));
    // The size alone could hide a leftover entry, so the URL is looked up as well.
    QVERIFY(!cache->metaData(meta.url()).isValid());

    // The manager created first is not the one cleared; once the last one is gone, nothing is.
    delete manager;
    controller.clearCache();
}

int main(int argc, char** argv)
{
    // Decided before any application object is made, because runChild() creates its own and a
    // process may have only one.
    if (argc > 1 && std::strcmp(argv[1], "--child") == 0)
        return runChild(argc, argv);

    // Everything this process writes stays in a folder of its own.
    QTemporaryDir home;
    // The variables are set before the application object and the tests can ask for any standard
    // path. run() replaces the folders again for each child.
    qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toLocal8Bit());
    qputenv("XDG_CACHE_HOME", home.filePath(QStringLiteral("cache")).toLocal8Bit());
    qputenv("XDG_DATA_HOME", home.filePath(QStringLiteral("data")).toLocal8Bit());
    qputenv("LANGUAGE", "en_US");
    QGuiApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Lumelo"));
    QCoreApplication::setApplicationName(QStringLiteral("Lumelo"));
    TestAppController test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_appcontroller.moc"
