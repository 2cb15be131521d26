/*
 * Takes the process from main's arguments to the event loop and back. Information options are
 * answered first, then come the search path, the application's names, private folders, logging and
 * graphics settings, each of which must be in place before the application object exists. After
 * that the program either hands its books to a running one and ends, or listens for later starts,
 * loads the interface and runs. The other methods supply run() and the QML set-up with paths and
 * lists.
 */
#include "shell/Startup.h"

#include "BuildInfo.h"
#include "library/LocalBooks.h"
#include "shell/FontLoader.h"
#include "shell/GraphicsConfig.h"
#include "shell/Logger.h"
#include "shell/QmlTypes.h"
#include "shell/SearchPath.h"
#include "shell/SingleInstance.h"
#include "shell/ShellSettings.h"

#include <common/OwnerFiles.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QNetworkProxyFactory>
#include <QQmlApplicationEngine>
#include <QSettings>
#include <QStandardPaths>
#include <QUrl>

#include <cstdio>
#include <cstring>
#include <memory>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace lumelo {

namespace {

const char* const BuildConfiguration = "release";

void printLine(FILE* stream, const QString& text)
{
    std::fputs(text.toLocal8Bit().append('\n').constData(), stream);
    // Flushed at once, so that the line keeps its place among other output even when the stream is
    // a pipe or a file.
    std::fflush(stream);
}

} // namespace

QString Startup::executablePath()
{
#ifdef Q_OS_WIN
    wchar_t buffer[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, buffer, MAX_PATH);
    // A result equal to the buffer's size means the path was cut off; it is treated like a
    // failure, not used in part.
    if (length == 0 || length >= MAX_PATH)
        return QString();
    return QString::fromWCharArray(buffer, static_cast<int>(length));
#else
    char buffer[4096];
    const ssize_t length = ::readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
    if (length <= 0)
        return QString();
    // readlink() writes no terminating zero, so the length it returns marks the end of the path.
    return QFile::decodeName(QByteArray(buffer, static_cast<int>(length)));
#endif
}

QStringList Startup::splitImportList(const QString& list)
{
    QString joined = list;
    // Both separators are reduced to one: "/a -D/b;/c" becomes "/a;/b;/c" and gives three folders.
    // Empty parts, as from a trailing ";", are dropped.
    joined.replace(QStringLiteral(" -D"), QStringLiteral(";"));
    return joined.split(QLatin1Char(';'), Qt::SkipEmptyParts);
}

QString Startup::rootUrl()
{
    const QString test = qEnvironmentVariable("LUMELO_TEST_ROOT_QML");
    if (test.isEmpty())
        return QStringLiteral("qrc:/main.qml");
    // A relative path is resolved against the current folder and turned into a file URL, so run()
    // can compare it with the URL the engine reports.
    return QUrl::fromLocalFile(QFileInfo(test).absoluteFilePath()).toString();
}

bool Startup::answerInformationOptions(int argc, char** argv)
{
    // Every argument is looked at, so "lumelo book.pdf --version" prints the version and opens
    // nothing. The first match decides.
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (!std::strcmp(arg, "--version") || !std::strcmp(arg, "-v")) {
            printLine(stdout, QStringLiteral("Lumelo %1").arg(buildVersion()));
            return true;
        }
        if (!std::strcmp(arg, "--help") || !std::strcmp(arg, "-h")) {
            printLine(stdout, QStringLiteral("Usage: lumelo [options] [FILE|URL...]\n"
                                             "Lumelo %1, a reader for the books you own in the store,\n"
                                             "and for PDF and EPUB files (FILE, or an https address).\n"
                                             "A program that runs already opens them and comes to the front.\n\n"
                                             "Options:\n"
                                             "  -h, --help     Shows this help and ends.\n"
                                             "  -v, --version  Shows the version and ends.\n\n"
                                             "Qt's own options (for example -platform) are accepted too.\n"
                                             "Graphics settings: config.ini in the data folder, section [graphic].")
                                  .arg(buildVersion()));
            return true;
        }
    }
    return false;
}

int Startup::run(int argc, char** argv)
{
    // Comes first so that asking for help or the version needs no display, creates no folders and
    // prints nothing else.
    if (answerInformationOptions(argc, argv))
        return 0;
    const QString executable = executablePath();
    if (executable.isEmpty()) {
        std::fputs("Failed to get the executable path.\n", stderr);
        return 1;
    }
    const QString executableDir = SearchPath::directoryOf(executable);
    printLine(stdout, QStringLiteral("Executable directory: ") + executableDir);

    const char separator = SearchPath::listSeparator();
    // Changes the process environment, which is why it happens before other threads exist. With
    // the program in /opt/lumelo/bin this adds /opt/lumelo/bin/lib/.
    if (!SearchPath::append(SearchPath::joinNative(executableDir, QStringLiteral("/lib/")), separator)) {
        std::fputs("can't apply the lib path\n", stderr);
        return 1;
    }
    if (!SearchPath::append(SearchPath::joinNative(executableDir, QStringLiteral("/sentry/bin")), separator)) {
        std::fputs("can't apply the sentry path\n", stderr);
        return 1;
    }
    // The logger is not up yet, so this line goes to Qt's default output and not to the log file.
    qInfo() << "values added into the PATH as" << BuildConfiguration;

    // QStandardPaths and QSettings build their locations from these names, so they must be set
    // before the folders below are asked for.
    QCoreApplication::setOrganizationName(QStringLiteral("Lumelo"));
    QCoreApplication::setOrganizationDomain(QStringLiteral("lumelo.app"));
    QCoreApplication::setApplicationName(QStringLiteral("Lumelo"));
    QCoreApplication::setApplicationVersion(buildVersion());

    const QString dataDir = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    if (dataDir.isEmpty())
        qFatal("can't find writable location [71847]");
    // Settings, logs, reports and the cache hold account data: their folders are the user's
    // alone. No process-wide umask: the maintenance tool and the browser we start must
    // create their files as the user's umask says.
    const QString settingsDir = QFileInfo(QSettings().fileName()).absolutePath();
    for (const QString& dir :
         {dataDir, settingsDir, QStandardPaths::writableLocation(QStandardPaths::CacheLocation)}) {
        if (!dir.isEmpty())
            common::OwnerFiles::makeFolder(dir);
    }

    // The log lies inside the data folder, so this follows the folder set-up. Level 4 turns off
    // debug messages only.
    Logger::init(dataDir, 4);
    qInfo().noquote() << QStringLiteral("the logger initialized [%1]").arg(dataDir);

    int result = 0;
    {
        // This block ends before Logger::close(), so the settings, the application and the socket
        // are destroyed while logging still works.
        const QString configPath = dataDir + QStringLiteral("/config.ini");
        QSettings config(configPath, QSettings::IniFormat);
        GraphicsConfig::writeDefaultsIfMissing(config, configPath);
        common::OwnerFiles::syncSettings(config);
        // Has to stay ahead of the QGuiApplication below, which reads these settings as it is
        // constructed.
        GraphicsConfig::apply(GraphicsConfig::plan(config));

        QGuiApplication app(argc, argv);
        // The store and book downloads go through the system's proxy (and http_proxy, no_proxy).
        QNetworkProxyFactory::setUseSystemConfiguration(true);
        // A program that runs already takes the books and comes to the front.
        const QList<QUrl> books = LocalBooks::urlsFromArguments(app.arguments().mid(1), QDir::currentPath());
        SingleInstance single;
        const QString socket = SingleInstance::socketPath();
        // Tried before listen(), so that a running program gets the books. An empty path or no
        // answer gives false, and this start carries on.
        if (SingleInstance::handOver(socket, books)) {
            qInfo() << "handed over to the running program";
            // This return skips the end of the function, so the logger is closed here as well.
            Logger::close();
            return 0;
        }
        // The result is not needed: without a socket the program still runs, but later starts
        // cannot reach it.
        single.listen(socket);
        // Connections are handled by the event loop, which starts further down, so no request can
        // arrive before this link exists.
        QObject::connect(&single, &SingleInstance::received, LocalBooks::instance(), &LocalBooks::request);
        if (!books.isEmpty())
            LocalBooks::instance()->request(books);
        FontLoader::load();

        auto engine = std::make_unique<QQmlApplicationEngine>();
        QmlTypes::registerAll();
        QmlTypes::setUpEngine(&app, engine.get());
        QmlTypes::addImportPaths(engine.get());

        const QUrl root(rootUrl());
        QObject::connect(
            engine.get(), &QQmlApplicationEngine::objectCreated, &app,
            [root](QObject* object, const QUrl& url) {
                // A null object means that a document failed to load; for the root there is no
                // interface to show, so the process ends with -1. The connection is queued because
                // load() can fail before exec() runs, and exit() has no effect without a running
                // event loop.
                if (!object && url == root)
                    QCoreApplication::exit(-1);
            },
            Qt::QueuedConnection);
        engine->load(root);
        result = app.exec();

        // Destroys the QML objects while the application and the socket object they may depend on
        // still exist.
        engine.reset();
    }
    Logger::close();
    return result;
}

} // namespace lumelo
