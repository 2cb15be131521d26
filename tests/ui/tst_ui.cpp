// The QML test harness: the program's registration, import paths, resources and fonts, plus
// "TestHelper" (UiTestHelper). Every tst_*.qml below tests/ui runs in a process of its own.
#include "GlDriverPin.h"
#include "UiTestHelper.h"

#include "shell/FontLoader.h"
#include "shell/QmlTypes.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QQmlContext>
#include <QQmlEngine>
#include <QtQuickTest>

class Setup : public QObject
{
    Q_OBJECT

public:
    Setup()
    {
        pinGlDriver();
        UiTestHelper::isolateUserFolders();
    }

public slots:
    void applicationAvailable()
    {
        QCoreApplication::setOrganizationName(QStringLiteral("Lumelo"));
        QCoreApplication::setOrganizationDomain(QStringLiteral("lumelo.app"));
        QCoreApplication::setApplicationName(QStringLiteral("Lumelo"));
        lumelo::FontLoader::load();
        lumelo::QmlTypes::registerAll();
    }

    void qmlEngineAvailable(QQmlEngine* engine)
    {
        lumelo::QmlTypes::setUpEngine(qGuiApp, engine);
        lumelo::QmlTypes::addImportPaths(engine);
        engine->rootContext()->setContextProperty(QStringLiteral("TestHelper"), new UiTestHelper(engine));
    }
};

QUICK_TEST_MAIN_WITH_SETUP(tst_ui, Setup)
#include "tst_ui.moc"
