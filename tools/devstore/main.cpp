// devstore: a local store server for development, demos and tests.
#include "DemoLibrary.h"
#include "DevStore.h"

#include <QCommandLineParser>
#include <QDir>
#include <QGuiApplication>
#include <QSocketNotifier>

#include <csignal>
#include <iostream>
#include <unistd.h>

namespace {

// The event loop watches the read end, element 0, and the handler writes to element 1. They sit at
// file scope because a signal handler is given nothing but the signal number.
int signalPipe[2] = {-1, -1};

// Does no more than write(), which POSIX lists as async-signal-safe; a Qt call here could deadlock
// on a lock the interrupted thread holds. The byte's value means nothing, its arrival wakes the
// notifier made in main().
void onSignal(int)
{
    const char byte = 1;
    const ssize_t written = ::write(signalPipe[1], &byte, 1);
    (void)written;
}

} // namespace

// Exits with 2 for a bad port or book count, with 1 when the library or the server can not be set
// up, else with the event loop's code. The library options write their files before start() loads
// the folder; --markup has to come after it.
int main(int argc, char* argv[])
{
    // Covers are painted with text, which needs a GUI application but no display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The platform plug-in is loaded in this constructor, so the variable must be set before it. A
    // platform the user has exported is kept.
    QGuiApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("devstore"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Local store server on 127.0.0.1 for Lumelo."));
    parser.addHelpOption();
    const QCommandLineOption demo(QStringLiteral("demo"),
                                  QStringLiteral("Rebuild the library, adding books made from the fixture documents."));
    const QCommandLineOption data(QStringLiteral("data"), QStringLiteral("Data folder (store.json, versions.json, files/)."),
                                  QStringLiteral("DIR"), DevStore::defaultDataDir());
    const QCommandLineOption port(QStringLiteral("port"), QStringLiteral("Port (0: any free one)."), QStringLiteral("N"),
                                  QStringLiteral("0"));
    const QCommandLineOption code(QStringLiteral("code"), QStringLiteral("Fixed one-time code."), QStringLiteral("CODE"));
    const QCommandLineOption failStatus(QStringLiteral("fail-status"),
                                        QStringLiteral("Answer every API request with this status."), QStringLiteral("STATUS"));
    const QCommandLineOption delay(QStringLiteral("delay"), QStringLiteral("Wait this long before every API answer."),
                                   QStringLiteral("MS"));
    const QCommandLineOption drop(QStringLiteral("drop"), QStringLiteral("Drop the connection of every API request."));
    const QCommandLineOption faultPath(
        QStringLiteral("fault-path"),
        QStringLiteral("Play the fault only on requests whose path with its query contains this text."),
        QStringLiteral("TEXT"));
    const QCommandLineOption failBody(QStringLiteral("fail-body"),
                                      QStringLiteral("Answer with this raw body (status 200 unless --fail-status)."),
                                      QStringLiteral("TEXT"));
    const QCommandLineOption ticketLifetime(QStringLiteral("ticket-lifetime"),
                                            QStringLiteral("Tickets expire (401) this long after sign-in (0: never)."),
                                            QStringLiteral("MS"), QStringLiteral("0"));
    const QCommandLineOption forgetTickets(QStringLiteral("forget-tickets"),
                                           QStringLiteral("Start without the tickets given out before (all 401)."));
    const QCommandLineOption books(QStringLiteral("books"),
                                   QStringLiteral("Rebuild the library with N generated books with covers."),
                                   QStringLiteral("N"));
    const QCommandLineOption answerBytes(
        QStringLiteral("answer-bytes"),
        QStringLiteral("Answer with this many bytes of filler, in 64 KiB chunks (-1: a chunked answer that never ends)."),
        QStringLiteral("N"));
    const QCommandLineOption answerPause(QStringLiteral("answer-pause"),
                                         QStringLiteral("Wait this long before each chunk of --answer-bytes."),
                                         QStringLiteral("MS"));
    const QCommandLineOption markup(QStringLiteral("markup"),
                                    QStringLiteral("Rebuild the library with names, titles and contents that carry markup "
                                                   "naming this server (/markup/...), to see that nothing fetches it."));
    const QCommandLineOption faultFiles(QStringLiteral("fault-files"),
                                        QStringLiteral("Play the fault on the served files (covers, avatars, books) too."));
    parser.addOptions({demo, data, port, code, failStatus, delay, drop, faultPath, failBody, ticketLifetime,
                       forgetTickets, books, answerBytes, answerPause, faultFiles, markup});
    // Ends the process itself on --help or an unknown option, so the code below sees only options
    // declared above.
    parser.process(app);

    bool portOk = false;
    const uint portNumber = parser.value(port).toUInt(&portOk);
    // toUInt() refuses text and negative numbers. The upper limit matters because of the quint16
    // cast further down: 65536 would wrap to 0 and quietly mean "any free port".
    if (!portOk || portNumber > 65535) {
        std::cerr << "devstore: bad port " << parser.value(port).toStdString() << std::endl;
        return 2;
    }
    const QString dir = QDir(parser.value(data)).absolutePath();
    QDir().mkpath(dir);

    QStringList skipped;
    QStringList added;
    // --books takes precedence: together with --demo the default library is written first and the
    // generated books after it, and a failure of the first skips the second. Fixture books are
    // added only in the other branch. With neither option nothing is written here, and start()
    // supplies a default library if the folder has none.
    if (parser.isSet(books)) {
        bool countOk = false;
        const int count = parser.value(books).toInt(&countOk);
        // countOk is needed besides the range, since text that is not a number converts to 0, and
        // 0 is an accepted count.
        if (!countOk || count < 0 || count > 100000) {
            std::cerr << "devstore: bad book count " << parser.value(books).toStdString() << std::endl;
            return 2;
        }
        QString error;
        if ((parser.isSet(demo) && !DemoLibrary::writeDefault(dir, &error))
            || !DemoLibrary::writeGenerated(dir, count, &error)) {
            std::cerr << "devstore: " << error.toStdString() << std::endl;
            return 1;
        }
    } else if (parser.isSet(demo)) {
        QString error;
        if (!DemoLibrary::writeDefault(dir, &error)) {
            std::cerr << "devstore: " << error.toStdString() << std::endl;
            return 1;
        }
        const QString bin = QCoreApplication::applicationDirPath();
        // The environment variable wins; otherwise the fixtures are looked for beside the
        // program's folder, so a program in /x/bin uses /x/fixtures.
        QString fixtures = qEnvironmentVariable("LUMELO_FIXTURES");
        if (fixtures.isEmpty())
            fixtures = QDir(bin + QStringLiteral("/../fixtures")).absolutePath();
        // A document that ends up in skipped does not stop the run; it is listed once the server
        // is up.
        added = DemoLibrary::addFixtureBooks(dir, fixtures, bin + QStringLiteral("/zelpack"), &skipped);
    }

    DevStore store(dir);
    if (parser.isSet(code))
        store.setFixedCode(parser.value(code));
    // Options that were not given have an empty value, which converts to 0 or an empty string, the
    // same as the idle values in Fault. So the fault can be set without asking whether one was
    // wanted. hasBody needs isSet() because an empty body is a fault of its own.
    DevStore::Fault fault;
    fault.status = parser.value(failStatus).toInt();
    fault.delayMs = parser.value(delay).toInt();
    fault.drop = parser.isSet(drop);
    fault.pathPart = parser.value(faultPath);
    fault.hasBody = parser.isSet(failBody);
    fault.body = parser.value(failBody).toUtf8();
    fault.streamBytes = parser.value(answerBytes).toLongLong();
    fault.streamPauseMs = parser.value(answerPause).toInt();
    fault.files = parser.isSet(faultFiles);
    store.setFault(fault);
    store.setTicketLifetimeMs(parser.value(ticketLifetime).toLongLong());

    QString error;
    // The range check above keeps this cast from losing bits. With port 0 the real port is known
    // only after this call, so whatever prints or stores the server's URLs has to follow it.
    if (!store.start(quint16(portNumber), &error)) {
        std::cerr << "devstore: " << error.toStdString() << std::endl;
        return 1;
    }
    // Has to follow start(), which loads the folder where the tickets of earlier runs are kept.
    if (parser.isSet(forgetTickets))
        store.forgetTickets();
    if (parser.isSet(markup)) {
        // Fields 0 to 2 of the URL split at slashes are the scheme, the empty piece between the
        // two slashes and the host with its port, so the language path is cut off. The server has
        // already loaded the old library by now, hence the reload.
        if (!DemoLibrary::writeMarkup(dir, store.baseUrl().section(QLatin1Char('/'), 0, 2), &error) || !store.reload(&error)) {
            std::cerr << "devstore: " << error.toStdString() << std::endl;
            return 1;
        }
    }
    std::cout << "base: " << store.baseUrl().toStdString() << "\n";
    std::cout << "sign in with the mobile number " << DemoLibrary::defaultMobile().toStdString() << " or the e-mail "
              << DemoLibrary::defaultEmail().toStdString() << "\n";
    if (parser.isSet(code))
        std::cout << "one-time code: " << parser.value(code).toStdString() << " (fixed)\n";
    else
        std::cout << "one-time code: printed here at each sign-in, and written to " << dir.toStdString()
                  << "/last-code.txt\n";
    // The printed feed address has "versions" added, while the variable for lumelo below gets the
    // bare folder URL.
    std::cout << "update feed: " << store.updateUrl().toStdString() << "versions\n";
    std::cout << "data: " << dir.toStdString() << "\n";
    for (const QString& title : qAsConst(added))
        std::cout << "demo book: " << title.toStdString() << "\n";
    for (const QString& line : qAsConst(skipped))
        std::cout << "skipped: " << line.toStdString() << "\n";
    // The endl flushes all the lines above too. Without it a script reading through a pipe could
    // wait for them while the event loop already runs.
    std::cout << "environment for lumelo: LUMELO_API_URL=" << store.baseUrl().toStdString()
              << " LUMELO_UPDATE_URL=" << store.updateUrl().toStdString() << std::endl;

    // Ctrl-C and kill end the event loop, so the server stops cleanly.
    if (::pipe(signalPipe) == 0) {
        // The handlers are installed only once the pipe and its notifier exist, so they never
        // write to descriptor -1. If pipe() fails, both signals keep their default action and end
        // the process at once. The byte is left unread, as the first activation already quits the
        // loop.
        auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, &app);
        QObject::connect(notifier, &QSocketNotifier::activated, &app, &QCoreApplication::quit);
        std::signal(SIGINT, onSignal);
        std::signal(SIGTERM, onSignal);
    }
    // The server answers on its own threads; this one just waits here for a signal.
    const int rc = app.exec();
    store.stop();
    return rc;
}
