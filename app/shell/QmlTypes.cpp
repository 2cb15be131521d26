/*
 * Makes the C++ classes known to QML and prepares an engine to load the interface. Registration is
 * global to the process, while the context objects, the network factory, the image provider and
 * the import paths belong to one engine. All three calls come before the engine loads its root
 * document, because that document's imports and names are resolved during loading.
 */
#include "shell/QmlTypes.h"

#include "account/AccountInput.h"
#include "account/UserController.h"
#include "data/BookData.h"
#include "data/BookData_Attribute.h"
#include "data/BookData_Product.h"
#include "data/BookRate.h"
#include "data/InvolvedPerson.h"
#include "data/UserData.h"
#include "filereader/FileReader.h"
#include "library/BookController.h"
#include "library/BookModel.h"
#include "library/LocalBooks.h"
#include "library/ReaderPreferences.h"
#include "library/Annotations.h"
#include "library/ReadingPosition.h"
#include "library/ShelfModel.h"
#include "reader/BookSession.h"
#include "ui/AppController.h"
#include "ui/CachedNetFactory.h"
#include "ui/Clipboard.h"
#include "ui/CoverImageProvider.h"
#include "ui/HorizontalShelfList.h"
#include "ui/StoreSite.h"
#include "shell/ShellSettings.h"
#include "shell/Startup.h"
#include "ui/UiUtilities.h"
#include "updates/UpdateController.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLocale>
#include <QQmlContext>
#include <QQmlEngine>

namespace lumelo {

namespace {

constexpr const char* Controllers = "lumelo.controllers";
constexpr const char* Models = "lumelo.models";
constexpr const char* Ui = "lumelo.ui";

} // namespace

void QmlTypes::registerAll()
{
    // This type sits in a module of its own, so QML imports "lumelo.controllers.FileReader" and
    // not the common controllers module.
    qmlRegisterType<FileReader>("lumelo.controllers.FileReader", 1, 0, "FileReader");
    qmlRegisterType<HorizontalShelfList>(Ui, 1, 0, "HorizontalShelfList");
    // The function runs when an engine first needs the singleton, and that engine then owns the
    // object; hence a new one on each call.
    qmlRegisterSingletonType<StoreSite>(Ui, 1, 0, "StoreSite",
                                        [](QQmlEngine*, QJSEngine*) -> QObject* { return new StoreSite; });
    qmlRegisterType<UserController>(Controllers, 1, 0, "UserController");
    qmlRegisterSingletonType<AccountInput>(Controllers, 1, 0, "AccountInput",
                                           [](QQmlEngine*, QJSEngine*) -> QObject* { return new AccountInput; });
    qmlRegisterType<UserData>(Models, 1, 0, "UserData");
    qmlRegisterType<BookController>(Controllers, 1, 0, "BookController");
    qmlRegisterType<AppController>(Controllers, 1, 0, "AppController");
    // Gives QML the enum values without letting it create an object: after importing QLocale 2.15,
    // a language is written like QLocaleLanguage.German.
    qmlRegisterUncreatableMetaObject(QLocale::staticMetaObject, "QLocale", 2, 15, "QLocaleLanguage",
                                     QStringLiteral("Access to QLocale::Language enum"));
    qmlRegisterType<BookData>(Models, 1, 0, "BookData");
    qmlRegisterType<BookData_Product>(Models, 1, 0, "BookData_Product");
    qmlRegisterType<BookData_Attribute>(Models, 1, 0, "BookData_Attribute");
    qmlRegisterType<BookRate>(Models, 1, 0, "BookRate");
    qmlRegisterType<InvolvedPerson>(Models, 1, 0, "InvolvedPerson");
    qmlRegisterType<BookModel>(Models, 1, 0, "BookModel");
    qmlRegisterType<ShelfModel>(Models, 1, 0, "ShelfModel");
    qmlRegisterType<UpdateController>(Controllers, 1, 0, "UpdateController");
    qmlRegisterType<ReaderPreferences>(Controllers, 1, 0, "ReaderPreferences");
    qmlRegisterType<ReadingPosition>(Controllers, 1, 0, "ReadingPosition");
    qmlRegisterType<Annotations>(Controllers, 1, 0, "Annotations");
    qmlRegisterType<BookSession>(Controllers, 1, 0, "BookSession");
    qmlRegisterSingletonType<LocalBooks>(Controllers, 1, 0, "LocalBooks", [](QQmlEngine*, QJSEngine*) -> QObject* {
        // This object is shared with the C++ side, which uses it before an engine exists. Without
        // CppOwnership the engine would delete it on its own destruction and leave instance()
        // users with a dangling pointer.
        QQmlEngine::setObjectOwnership(LocalBooks::instance(), QQmlEngine::CppOwnership);
        return LocalBooks::instance();
    });
}

void QmlTypes::setUpEngine(QGuiApplication* app, QQmlEngine* engine)
{
    // The engine is the parent of both context objects, so they live exactly as long as the QML
    // that can reach them.
    engine->rootContext()->setContextProperty(QStringLiteral("clipboard"), new Clipboard(engine));
    engine->rootContext()->setContextProperty(QStringLiteral("UiUtilities"), new UiUtilities(engine));
    AppController::initial(app, engine);
    // The engine does not own its factory; this one lives until the process ends.
    static CachedNetFactory* const factory = new CachedNetFactory;
    // Must be set before the engine starts loading, since the engine creates its network managers
    // through the factory. Being static, the factory is shared by every engine set up here.
    engine->setNetworkAccessManagerFactory(factory);
    // Covers and avatars come from outside: decoded within a budget (the engine owns it).
    engine->addImageProvider(QString::fromLatin1(CoverImageProvider::Name), new CoverImageProvider);
}

void QmlTypes::addImportPaths(QQmlEngine* engine)
{
    // The engine puts each added path in front of the earlier ones, so the order here runs from
    // lowest to highest precedence: a module found in an extra folder of the build wins over the
    // same one in "qrc:/".
    engine->addImportPath(QStringLiteral("qrc:/"));
    // The plug-ins beside the program (bin/../qml), in the build folder as where it is installed.
    const QString beside = QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../qml"));
    if (QFileInfo(beside).isDir())
        engine->addImportPath(beside);
    // An installed program finds its plug-ins beside it: <prefix>/bin and <prefix>/lib/lumelo/qml.
    const QString installed = QFileInfo(Startup::executablePath()).absolutePath() + QStringLiteral("/../lib/lumelo/qml");
    // For a program at /usr/bin/lumelo the path tested is /usr/bin/../lib/lumelo/qml, which is
    // added as /usr/lib/lumelo/qml.
    if (QFileInfo::exists(installed))
        engine->addImportPath(QDir::cleanPath(installed));
    // The list is a text fixed at build time; an empty one adds nothing, because empty parts are
    // skipped.
    for (const QString& path : Startup::splitImportList(QStringLiteral(LUMELO_EXTRA_QML_IMPORTS)))
        engine->addImportPath(path);
}

} // namespace lumelo
