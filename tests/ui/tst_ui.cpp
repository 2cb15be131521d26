// The QML test harness: the program's registration, import paths, resources and fonts, plus
// "TestHelper" (UiTestHelper). Every tst_*.qml below tests/ui runs in a process of its own.
#include "GlDriverPin.h"
#include "UiTestHelper.h"

#include "shell/FontLoader.h"
#include "shell/QmlTypes.h"

#include <QCoreApplication>
#include <QDebug>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QtQuickTest>

#include <memory>

namespace {

// Screens reach their states without playing their motion: the motion table's scale is 0
// unless LUMELO_MOTION_SCALE says otherwise. Tests of an animation set Style.motion.scale
// themselves.
void setMotionScale(QQmlEngine* engine)
{
    bool ok = false;
    double scale = qEnvironmentVariable("LUMELO_MOTION_SCALE").toDouble(&ok);
    if (!ok)
        scale = 0;
    QQmlComponent component(engine);
    component.setData("import QtQml 2.15\nimport Styles 1.0\nQtObject { readonly property QtObject motion: Style.motion }",
                      QUrl(QStringLiteral("qrc:/tst_ui/motion.qml")));
    const std::unique_ptr<QObject> probe(component.create());
    QObject* motion = probe ? probe->property("motion").value<QObject*>() : nullptr;
    if (!motion || !motion->setProperty("scale", scale))
        qWarning().noquote() << "tst_ui: no motion table:" << component.errorString();
}

} // namespace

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
        setMotionScale(engine);
    }
};

QUICK_TEST_MAIN_WITH_SETUP(tst_ui, Setup)
#include "tst_ui.moc"
