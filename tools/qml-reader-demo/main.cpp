// Opens a book given on the command line in a list of page views, so that a person can
// watch the document plug-in at work; --screenshot saves the window once page 1 is shown.
// The book comes through a book session, as the program's readers get theirs.
#include "reader/BookSession.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQuickWindow>
#include <QTimer>

#include <cstdio>

int main(int argc, char* argv[])
{
    QGuiApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("qml-reader-demo"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Shows a PDF or EPUB through the FolionQml plug-in."));
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("file"), QStringLiteral("The PDF or EPUB file."));
    const QCommandLineOption shot(QStringLiteral("screenshot"),
                                  QStringLiteral("Save the window as a PNG once the first page is shown, then quit."),
                                  QStringLiteral("png"));
    parser.addOption(shot);
    parser.process(app);
    if (parser.positionalArguments().size() != 1)
        parser.showHelp(2);

    const QString path = parser.positionalArguments().first();
    BookSession book;
    QObject::connect(&book, &BookSession::stateChanged, &app, [&book] {
        if (book.state() == BookSession::Failed) {
            std::fprintf(stderr, "can not open the book: %s\n", qPrintable(book.reason()));
            QCoreApplication::exit(1);
        }
    });
    book.setUrl(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()));
    book.open();

    QQmlApplicationEngine engine;
    // The build tree's QML modules sit next to bin/.
    engine.addImportPath(QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QStringLiteral("../qml")));
    engine.rootContext()->setContextProperty(QStringLiteral("bookSession"), &book);
    engine.load(QUrl(QStringLiteral("qrc:/main.qml")));
    if (engine.rootObjects().isEmpty())
        return 1;
    auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().first());

    int status = 0;
    if (parser.isSet(shot) && window) {
        const QString out = parser.value(shot);
        QObject::connect(window, SIGNAL(firstPageShown()), &app, SLOT(quit()));
        QObject::connect(&app, &QCoreApplication::aboutToQuit, window, [window, out, &status] {
            if (!window->grabWindow().save(out)) {
                std::fprintf(stderr, "can not save %s\n", qPrintable(out));
                status = 1;
            }
        });
        // A book that never shows a page still ends the run.
        QTimer::singleShot(30000, &app, [&status] {
            std::fprintf(stderr, "no page shown within 30 s\n");
            status = 1;
            QCoreApplication::quit();
        });
    }
    const int code = app.exec();
    engine.clearComponentCache();
    for (QObject* root : engine.rootObjects())
        delete root;
    book.close();
    return code ? code : status;
}
