#include "GlDriverPin.h"

#include <testsupport/TempFiles.h>

#include <QFile>
#include <QQmlContext>
#include <QQmlEngine>
#include <QtQuickTest>

// Hands the QML tests open fixture files: QML has no way to make a device itself.
class Setup : public QObject
{
    Q_OBJECT

public:
    Setup() { pinGlDriver(); }

public slots:
    void qmlEngineAvailable(QQmlEngine* engine)
    {
        for (const char* name : {"latin.pdf", "outline.pdf"}) {
            auto* file = new QFile(testsupport::fixturePath(QString::fromLatin1(name)), engine);
            file->open(QIODevice::ReadOnly);
            engine->rootContext()->setContextProperty(QString::fromLatin1(name).replace(".pdf", "File"), file);
        }
    }
};

QUICK_TEST_MAIN_WITH_SETUP(tst_qmlplugin, Setup)
#include "tst_qmlplugin.moc"
