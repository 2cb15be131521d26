/*
 * Checks the pieces that a start of the program is built from: the search path, the import list,
 * the graphics settings, the fonts and the QML types. The graphics tests write keys to a temporary
 * config.ini, let plan() turn them into a Plan, and then check how applyEnvironment() puts it into
 * environment variables or which backend effectiveBackend() leaves. Environment variables and the
 * message handler belong to the whole process and so are shared by the tests. A test that expects
 * a variable to be missing therefore unsets it first, and PATH and the message handler are put
 * back after use.
 */
#include "shell/FontLoader.h"
#include "shell/GraphicsConfig.h"
#include "shell/QmlTypes.h"
#include "shell/SearchPath.h"
#include "shell/Startup.h"

#include <testsupport/TempFiles.h>

#include <QFile>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QSettings>
#include <QtTest>

using lumelo::GraphicsConfig;
using lumelo::SearchPath;
using Api = QSGRendererInterface::GraphicsApi;

// Makes the optional known to Qt's meta-type system, so that a data column can carry it. The macro
// specialises a Qt template and so has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(std::optional<Api>)

namespace {

// These are globals because a Qt message handler is a plain function pointer and can't carry an
// object along.
QStringList messages;
QtMessageHandler previousHandler = nullptr;

// Records the text and passes the message on, so it still appears in the test's output.
void collect(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    messages << text;
    previousHandler(type, context, text);
}

} // namespace

class TestStartup : public QObject
{
    Q_OBJECT

private slots:
    void joinWindows_data();
    void joinWindows();
    void directoryOf_data();
    void directoryOf();
    void appendToPath();
    void importList();
    void backendTable_data();
    void backendTable();
    void firstStartWritesDefaults();
    void defaultSetupIgnoresKeysButDebugInfo();
    void ownSetup();
    void rhiHasNoEffect();
    void linuxBackend();
    void fontCount_data();
    void fontCount();
    void qmlTypesInOrder();
};

void TestStartup::joinWindows_data()
{
    QTest::addColumn<QString>("base");
    QTest::addColumn<QString>("addition");
    QTest::addColumn<QString>("joined");
    QTest::newRow("lib") << "C:/Program Files/Lumelo" << "/lib/" << "C:\\Program Files\\Lumelo\\lib\\";
    // Two separators in a row are kept, not merged: "C:/app/" and "/lib/" give two back-slashes
    // before lib.
    QTest::newRow("base ends in slash") << "C:/app/" << "/lib/" << "C:\\app\\\\lib\\";
    QTest::newRow("base ends in back-slash") << "C:\\app\\" << "lib" << "C:\\app\\lib";
    // A separator is inserted here because neither side brings one, and the slash inside the
    // addition is converted as well.
    QTest::newRow("no separators") << "C:\\app" << "sentry/bin" << "C:\\app\\sentry\\bin";
    QTest::newRow("empty base") << "" << "/lib/" << "\\lib\\";
    // An empty part adds no separator, so the result is the converted base without a trailing
    // back-slash.
    QTest::newRow("empty addition") << "C:/app" << "" << "C:\\app";
    QTest::newRow("both empty") << "" << "" << "";
}

void TestStartup::joinWindows()
{
    QFETCH(QString, base);
    QFETCH(QString, addition);
    QFETCH(QString, joined);
    QCOMPARE(SearchPath::joinWindows(base, addition), joined);
}

void TestStartup::directoryOf_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("directory");
    QTest::newRow("windows") << "C:\\Lumelo\\lumelo.exe" << "C:\\Lumelo";
    QTest::newRow("unix") << "/opt/lumelo/bin/lumelo" << "/opt/lumelo/bin";
    // The last separator of either kind ends the directory, here the slash after b. The separators
    // that remain aren't converted.
    QTest::newRow("mixed, last wins") << "C:/a\\b/lumelo.exe" << "C:/a\\b";
    // Without a separator the whole text comes back, not an empty string.
    QTest::newRow("no separator") << "lumelo.exe" << "lumelo.exe";
}

void TestStartup::directoryOf()
{
    QFETCH(QString, path);
    QFETCH(QString, directory);
    QCOMPARE(SearchPath::directoryOf(path), directory);
}

void TestStartup::appendToPath()
{
    // PATH belongs to the whole process, so it is saved here and put back at the end for the tests
    // that follow.
    const QByteArray saved = qgetenv("PATH");
    qputenv("PATH", "/usr/bin");
    // The Persian letters check that a path survives the way through the 8-bit environment.
    // decodeName() reads it back with the encoding Qt uses for file names.
    QVERIFY(SearchPath::append(QStringLiteral("/opt/بوک/lib"), ':'));
    QCOMPARE(QFile::decodeName(qgetenv("PATH")), QStringLiteral("/usr/bin:/opt/بوک/lib"));
    QVERIFY(SearchPath::append(QStringLiteral("C:\\x"), ';'));
    // The separator comes from the argument and not from the platform, which is why one list can
    // hold both kinds here.
    QCOMPARE(QFile::decodeName(qgetenv("PATH")), QStringLiteral("/usr/bin:/opt/بوک/lib;C:\\x"));

    qunsetenv("PATH");
    // Without a PATH the call has to report failure and must not create the variable.
    QVERIFY(!SearchPath::append(QStringLiteral("/opt/lib"), ':'));
    QVERIFY(!qEnvironmentVariableIsSet("PATH"));
    qputenv("PATH", saved);
}

void TestStartup::importList()
{
    using lumelo::Startup;
    QCOMPARE(Startup::splitImportList(QStringLiteral("./ -DE:/Qt/5.15.10/win32 -DE:/a/output")),
             QStringList({"./", "E:/Qt/5.15.10/win32", "E:/a/output"}));
    // Both the "-D" mark and the semicolon end an entry, and empty pieces are dropped. Of " -D/a
    // -D -D;/b;" only "/a" and "/b" remain.
    QCOMPARE(Startup::splitImportList(QStringLiteral(" -D/a -D -D;/b;")), QStringList({"/a", "/b"}));
    QCOMPARE(Startup::splitImportList(QString()), QStringList());
}

void TestStartup::backendTable_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<std::optional<Api>>("api");
    // "Unknown" is a valid name and gives a filled optional. It must not be confused with the
    // empty optional that unrecognized names give.
    QTest::newRow("Unknown") << "Unknown" << std::optional<Api>(QSGRendererInterface::Unknown);
    QTest::newRow("Software") << "Software" << std::optional<Api>(QSGRendererInterface::Software);
    QTest::newRow("OpenGL") << "OpenGL" << std::optional<Api>(QSGRendererInterface::OpenGL);
    QTest::newRow("Direct3D12") << "Direct3D12" << std::optional<Api>(QSGRendererInterface::Direct3D12);
    QTest::newRow("OpenVG") << "OpenVG" << std::optional<Api>(QSGRendererInterface::OpenVG);
    QTest::newRow("OpenGLRhi") << "OpenGLRhi" << std::optional<Api>(QSGRendererInterface::OpenGLRhi);
    QTest::newRow("Direct3D11Rhi") << "Direct3D11Rhi" << std::optional<Api>(QSGRendererInterface::Direct3D11Rhi);
    QTest::newRow("VulkanRhi") << "VulkanRhi" << std::optional<Api>(QSGRendererInterface::VulkanRhi);
    QTest::newRow("MetalRhi") << "MetalRhi" << std::optional<Api>(QSGRendererInterface::MetalRhi);
    QTest::newRow("NullRhi") << "NullRhi" << std::optional<Api>(QSGRendererInterface::NullRhi);
    // The empty name is what the first start writes to the file, and it stands for Direct3D11Rhi,
    // not for no choice.
    QTest::newRow("empty") << "" << std::optional<Api>(QSGRendererInterface::Direct3D11Rhi);
    // Names have to match exactly, including case and spaces. The remaining rows each break this
    // in one way and give an empty optional.
    QTest::newRow("wrong case") << "opengl" << std::optional<Api>();
    QTest::newRow("upper case") << "SOFTWARE" << std::optional<Api>();
    QTest::newRow("misspelt") << "Direct3D11Rh" << std::optional<Api>();
    QTest::newRow("trailing space") << "OpenGL " << std::optional<Api>();
}

void TestStartup::backendTable()
{
    QFETCH(QString, name);
    QFETCH(std::optional<Api>, api);
    QCOMPARE(GraphicsConfig::backendFromName(name), api);

    // Unknown names select nothing, yet the other keys still apply.
    testsupport::TempFiles temp;
    QSettings settings(temp.filePath("config.ini"), QSettings::IniFormat);
    settings.setValue("graphic/DefaultConfig", false);
    settings.setValue("graphic/SceneGraphBackend", name);
    settings.setValue("graphic/RenderLoop", "basic");
    const GraphicsConfig::Plan plan = GraphicsConfig::plan(settings);
    QCOMPARE(plan.backend, api);
    QCOMPARE(plan.renderLoop, QByteArray("basic"));
    // These two keys aren't in the file, so the plan fills in their defaults. That happens because
    // DefaultConfig is false; with the default setup both optionals stay empty.
    QCOMPARE(plan.openGlMode, std::optional<QByteArray>("desktop"));
    QCOMPARE(plan.rhiSoftwareRenderer, std::optional<bool>(false));
}

void TestStartup::firstStartWritesDefaults()
{
    testsupport::TempFiles temp;
    const QString path = temp.filePath("config.ini");
    {
        // The settings object lives in a block of its own because its destructor writes pending
        // changes to disk. The file is read after that.
        QSettings settings(path, QSettings::IniFormat);
        GraphicsConfig::writeDefaultsIfMissing(settings, path);
    }
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
    // QSettings writes the keys sorted by name, so the list is alphabetical and not in the order
    // in which they were set.
    QCOMPARE(lines, QStringList({"[graphic]", "DebugInfo=false", "DefaultConfig=true", "EnableHighDpiScaling=true",
                                 "OpenGlMode=desktop", "RenderLoop=threaded", "Rhi=true", "RhiSoftwareRenderer=false",
                                 "SceneGraphBackend="}));
    file.close();

    // An existing file is left alone, missing keys included.
    QVERIFY(QFile::remove(path));
    temp.write("config.ini", "[graphic]\nDefaultConfig=false\n");
    {
        QSettings settings(path, QSettings::IniFormat);
        GraphicsConfig::writeDefaultsIfMissing(settings, path);
        // The file holds a single key, so the other values come from defaults that plan() supplies
        // in memory.
        const GraphicsConfig::Plan plan = GraphicsConfig::plan(settings);
        QVERIFY(!plan.defaultSetup);
        QCOMPARE(plan.renderLoop, QByteArray("threaded"));
        QCOMPARE(plan.backend, std::optional<Api>(QSGRendererInterface::Direct3D11Rhi));
    }
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The comparison is byte for byte, so writing the missing keys back would be noticed.
    QCOMPARE(file.readAll(), QByteArray("[graphic]\nDefaultConfig=false\n"));
}

void TestStartup::defaultSetupIgnoresKeysButDebugInfo()
{
    testsupport::TempFiles temp;
    QSettings settings(temp.filePath("config.ini"), QSettings::IniFormat);
    // Apart from DefaultConfig, every key set here differs from the default written on first
    // start, so a value that slips through shows up in the plan.
    settings.setValue("graphic/DefaultConfig", true);
    settings.setValue("graphic/EnableHighDpiScaling", false);
    settings.setValue("graphic/RenderLoop", "basic");
    settings.setValue("graphic/OpenGlMode", "software");
    settings.setValue("graphic/SceneGraphBackend", "Software");
    settings.setValue("graphic/RhiSoftwareRenderer", true);
    settings.setValue("graphic/DebugInfo", true);
    const GraphicsConfig::Plan plan = GraphicsConfig::plan(settings);
    QVERIFY(plan.defaultSetup);
    QVERIFY(plan.highDpiScaling);
    QCOMPARE(plan.renderLoop, QByteArray("threaded"));
    QCOMPARE(plan.backend, std::optional<Api>(QSGRendererInterface::Direct3D11Rhi));
    // Empty differs from a default value here: applyEnvironment() then leaves QT_OPENGL and
    // QSG_RHI_PREFER_SOFTWARE_RENDERER alone, as the last two checks show.
    QVERIFY(!plan.openGlMode);
    QVERIFY(!plan.rhiSoftwareRenderer);
    QVERIFY(plan.debugInfo);

    // Clears what the surroundings or an earlier test may have set. Otherwise the checks for
    // missing variables could fail without applyEnvironment() being the cause.
    qunsetenv("QT_OPENGL");
    qunsetenv("QSG_RHI_PREFER_SOFTWARE_RENDERER");
    qunsetenv("QSG_INFO");
    GraphicsConfig::applyEnvironment(plan);
    QCOMPARE(qgetenv("QSG_RENDER_LOOP"), QByteArray("threaded"));
    QCOMPARE(qgetenv("QSG_INFO"), QByteArray("1"));
    QVERIFY(!qEnvironmentVariableIsSet("QT_OPENGL"));
    QVERIFY(!qEnvironmentVariableIsSet("QSG_RHI_PREFER_SOFTWARE_RENDERER"));
}

void TestStartup::ownSetup()
{
    testsupport::TempFiles temp;
    QSettings settings(temp.filePath("config.ini"), QSettings::IniFormat);
    settings.setValue("graphic/DefaultConfig", false);
    settings.setValue("graphic/EnableHighDpiScaling", false);
    settings.setValue("graphic/RenderLoop", "basic");
    settings.setValue("graphic/OpenGlMode", "software");
    settings.setValue("graphic/SceneGraphBackend", "Software");
    settings.setValue("graphic/RhiSoftwareRenderer", true);
    const GraphicsConfig::Plan plan = GraphicsConfig::plan(settings);
    // With the default setup off, the key from the file counts. DebugInfo isn't in the file and is
    // taken as false.
    QVERIFY(!plan.highDpiScaling);
    QVERIFY(!plan.debugInfo);

    qunsetenv("QSG_INFO");
    GraphicsConfig::applyEnvironment(plan);
    QCOMPARE(qgetenv("QSG_RENDER_LOOP"), QByteArray("basic"));
    QCOMPARE(qgetenv("QT_OPENGL"), QByteArray("software"));
    QCOMPARE(qgetenv("QSG_RHI_PREFER_SOFTWARE_RENDERER"), QByteArray("1"));
    // DebugInfo false leaves the variable untouched.
    QVERIFY(!qEnvironmentVariableIsSet("QSG_INFO"));

    // False is written as "0" and replaces the "1" of the previous plan. This differs from
    // DebugInfo, where false writes nothing.
    settings.setValue("graphic/RhiSoftwareRenderer", false);
    GraphicsConfig::applyEnvironment(GraphicsConfig::plan(settings));
    QCOMPARE(qgetenv("QSG_RHI_PREFER_SOFTWARE_RENDERER"), QByteArray("0"));
}

void TestStartup::rhiHasNoEffect()
{
    // Both setups are tried because they treat the keys differently. Within one round the two
    // plans come from the same file and differ in the Rhi key alone.
    for (bool defaultSetup : {true, false}) {
        testsupport::TempFiles temp;
        QSettings settings(temp.filePath("config.ini"), QSettings::IniFormat);
        settings.setValue("graphic/DefaultConfig", defaultSetup);
        settings.setValue("graphic/SceneGraphBackend", "OpenGLRhi");
        settings.setValue("graphic/Rhi", true);
        const GraphicsConfig::Plan with = GraphicsConfig::plan(settings);
        settings.setValue("graphic/Rhi", false);
        const GraphicsConfig::Plan without = GraphicsConfig::plan(settings);
        QCOMPARE(with.backend, without.backend);
        QCOMPARE(with.renderLoop, without.renderLoop);
        QCOMPARE(with.openGlMode, without.openGlMode);
        QCOMPARE(with.rhiSoftwareRenderer, without.rhiSoftwareRenderer);
        QCOMPARE(with.highDpiScaling, without.highDpiScaling);
    }
}

void TestStartup::linuxBackend()
{
    // The plan is filled by hand, so this test depends neither on a settings file nor on the
    // platform it runs on.
    GraphicsConfig::Plan plan;
    plan.defaultSetup = true;
    plan.backend = QSGRendererInterface::Direct3D11Rhi;
    QCOMPARE(GraphicsConfig::effectiveBackend(plan, true), std::optional<Api>(QSGRendererInterface::Direct3D11Rhi));
    // With false as the second argument a Direct3D backend isn't kept: the default setup turns to
    // OpenGL here, while an own setup ends up with no backend below.
    QCOMPARE(GraphicsConfig::effectiveBackend(plan, false), std::optional<Api>(QSGRendererInterface::OpenGL));

    plan.defaultSetup = false;
    QCOMPARE(GraphicsConfig::effectiveBackend(plan, false), std::optional<Api>());
    plan.backend = QSGRendererInterface::Direct3D12;
    QCOMPARE(GraphicsConfig::effectiveBackend(plan, false), std::optional<Api>());
    plan.backend = QSGRendererInterface::Software;
    // Software isn't tied to Direct3D, so an own choice of it passes unchanged.
    QCOMPARE(GraphicsConfig::effectiveBackend(plan, false), std::optional<Api>(QSGRendererInterface::Software));
    plan.backend.reset();
    QCOMPARE(GraphicsConfig::effectiveBackend(plan, false), std::optional<Api>());
}

void TestStartup::fontCount_data()
{
    QTest::addColumn<int>("files");
    QTest::addColumn<bool>("warned");
    // The limit is 30 font files: 29 draw the warning about missing fonts, 30 don't.
    QTest::newRow("29") << 29 << true;
    QTest::newRow("30") << 30 << false;
}

void TestStartup::fontCount()
{
    QFETCH(int, files);
    QFETCH(bool, warned);
    testsupport::TempFiles temp;
    // Files the font database rejects still count; each draws its own warning.
    for (int i = 0; i < files; ++i)
        temp.write(QStringLiteral("font%1.%2").arg(i).arg(i % 2 ? "ttf" : "otf"), "not a font");
    // The loop alternates the two suffixes, so 29 files are 15 otf and 14 ttf, and both kinds must
    // count to reach 30. If this text file counted too, it would be the thirtieth and the warning
    // expected for 29 would be absent.
    temp.write("readme.txt", "not counted");

    messages.clear();
    // The handler is in place just around load(), so messages from the checks below and from later
    // tests aren't collected.
    previousHandler = qInstallMessageHandler(&collect);
    const int added = lumelo::FontLoader::load(temp.path() + '/');
    qInstallMessageHandler(previousHandler);

    QCOMPARE(added, 0);
    QCOMPARE(messages.contains("it seems that there is some missing fonts"), warned);
    QCOMPARE(messages.filter("a font couldn't be loaded:").size(), files);
}

void TestStartup::qmlTypesInOrder()
{
    lumelo::QmlTypes::registerAll();
    // The rows stand in the order in which registerAll() has to register the types, so a change of
    // order there needs the same change here.
    const struct
    {
        const char* uri;
        int major;
        int minor;
        const char* name;
    } rows[] = {
        {"lumelo.controllers.FileReader", 1, 0, "FileReader"}, {"lumelo.ui", 1, 0, "HorizontalShelfList"}, {"lumelo.controllers", 1, 0, "UserController"},
        {"lumelo.models", 1, 0, "UserData"},        {"lumelo.controllers", 1, 0, "BookController"},
        {"lumelo.controllers", 1, 0, "AppController"}, {"QLocale", 2, 15, "QLocaleLanguage"},
        {"lumelo.models", 1, 0, "BookData"},        {"lumelo.models", 1, 0, "BookData_Product"},
        {"lumelo.models", 1, 0, "BookData_Attribute"}, {"lumelo.models", 1, 0, "BookRate"},
        {"lumelo.models", 1, 0, "InvolvedPerson"},  {"lumelo.models", 1, 0, "BookModel"},
        {"lumelo.controllers", 1, 0, "UpdateController"},
    };
    // qmlTypeId() gives -1 for a type that isn't registered, and ids grow with each registration.
    // An id above the previous one therefore proves both that the type exists and that the order
    // is right. Starting at -1 makes a missing first type fail too.
    int previous = -1;
    for (const auto& row : rows) {
        const int id = qmlTypeId(row.uri, row.major, row.minor, row.name);
        QVERIFY2(id > previous, row.name);
        previous = id;
    }

    QQmlEngine engine;
    QQmlComponent component(&engine);
    // Uses one type for its enum values and creates an object of another, which covers both kinds
    // of registration from the QML side.
    component.setData("import QtQml 2.15\nimport QLocale 2.15\nimport lumelo.models 1.0\n"
                      "QtObject { property int persian: QLocaleLanguage.Persian; property var rate: BookRate {} }",
                      QUrl());
    std::unique_ptr<QObject> object(component.create());
    QVERIFY2(object, qPrintable(component.errorString()));
    QCOMPARE(object->property("persian").toInt(), int(QLocale::Persian));

    QQmlComponent locale(&engine);
    locale.setData("import QtQml 2.15\nimport QLocale 2.15\nQLocaleLanguage {}", QUrl());
    // QLocaleLanguage gives QML access to enum values and nothing else, so creating one must fail
    // with the message checked next.
    QVERIFY(!locale.create());
    QVERIFY(locale.errorString().contains("Access to QLocale::Language enum"));
}

// The font database needs a GUI application object, which this macro creates and the guiless
// variant doesn't.
QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
