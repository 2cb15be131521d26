// ui-gallery: shows the UI kit. --rtl mirrors it and uses Persian texts; --screenshot FILE
// saves the window once it has settled and quits.
#include "shell/FontLoader.h"
#include "shell/QmlTypes.h"

#include <QCommandLineParser>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQuickWindow>
#include <QStandardItemModel>
#include <QTimer>
#include <QTranslator>

#include <iostream>

namespace {

// A small table of contents for the tree view.
QStandardItemModel* contentsModel(bool rtl, QObject* parent)
{
    // The parent owns the model; main() passes the engine, so the model lives as long as the QML
    // that shows it.
    auto* model = new QStandardItemModel(parent);
    // QML delegates reach the text by this role name; the default names are replaced.
    model->setItemRoleNames({{Qt::DisplayRole, "title"}});
    const QStringList chapters = rtl ? QStringList{"فصل ۱: آغاز", "فصل ۲: راه", "فصل ۳: پایان"}
                                     : QStringList{"Chapter 1: Beginning", "Chapter 2: The road", "Chapter 3: The end"};
    const QStringList sections = rtl ? QStringList{"بخش یکم", "بخش دوم"} : QStringList{"First part", "Second part"};
    for (const QString& chapter : chapters) {
        auto* item = new QStandardItem(chapter);
        // Only the first chapter gets sections, so the tree shows a row with children as well as
        // rows without.
        if (chapter == chapters.first()) {
            for (const QString& section : sections)
                item->appendRow(new QStandardItem(section));
        }
        // The model takes ownership of the chapter, which in turn owns its sections.
        model->appendRow(item);
    }
    return model;
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("ui-gallery"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("The Lumelo UI kit, every component in its states."));
    parser.addHelpOption();
    const QCommandLineOption rtl(QStringLiteral("rtl"), QStringLiteral("Right to left, with Persian texts."));
    const QCommandLineOption screenshot(QStringLiteral("screenshot"), QStringLiteral("Save the window to FILE and quit."),
                                        QStringLiteral("FILE"));
    parser.addOptions({rtl, screenshot});
    parser.process(app);

    lumelo::FontLoader::load();
    // Types and import paths must be in place before engine.load(), which resolves the imports of
    // Gallery.qml.
    lumelo::QmlTypes::registerAll();
    QQmlApplicationEngine engine;
    lumelo::QmlTypes::setUpEngine(&app, &engine);
    lumelo::QmlTypes::addImportPaths(&engine);
    // The kit's own texts in Persian (the resources are registered by setUpEngine).
    QTranslator persian;
    // Installed before the QML loads, so texts are translated when first evaluated. If the file
    // can not be loaded, the kit's texts stay untranslated while galleryRtl is still true.
    if (parser.isSet(rtl) && persian.load(QStringLiteral(":/i18n/lumelo_fa_IR.qm")))
        QCoreApplication::installTranslator(&persian);
    // Set before loading, so bindings find both properties at their first evaluation.
    engine.rootContext()->setContextProperty(QStringLiteral("galleryRtl"), parser.isSet(rtl));
    engine.rootContext()->setContextProperty(QStringLiteral("galleryContents"), contentsModel(parser.isSet(rtl), &engine));
    engine.load(QUrl(QStringLiteral("qrc:/gallery/Gallery.qml")));
    // load() returns nothing; an empty list of roots is how a failed load shows.
    if (engine.rootObjects().isEmpty())
        return 1;

    if (parser.isSet(screenshot)) {
        auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().first());
        const QString file = parser.value(screenshot);
        // Long enough for the opening animations to end.
        QTimer::singleShot(2500, window, [window, file] {
            // Runs from the event loop with the window as context, so it is not called if the
            // window is gone by then.
            if (!window->grabWindow().save(file)) {
                std::cerr << "ui-gallery: cannot write " << file.toStdString() << std::endl;
                // Makes app.exec() return 1; the return keeps quit() from being called after it.
                QCoreApplication::exit(1);
                return;
            }
            QCoreApplication::quit();
        });
    }
    return app.exec();
}
