// Serves local files over HTTP on 127.0.0.1 with the faults the test server can make.
#include <httpserver/HttpTestServer.h>

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSocketNotifier>
#include <QTextStream>
#include <QTimer>

#include <csignal>
#include <unistd.h>

namespace {

// Carries a signal into the event loop: the handler writes to [1] and a socket notifier watches
// [0].
int signalPipe[2] = {-1, -1};

void onSignal(int)
{
    // A handler may interrupt the program at any point, even inside Qt or malloc, so it does
    // nothing but write(), which is allowed there. The event loop does the real work of quitting.
    const char c = 1;
    [[maybe_unused]] const auto n = ::write(signalPipe[1], &c, 1);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("httpserve"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Serves files (or every file of a folder) at /NAME on 127.0.0.1."));
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("paths"), QStringLiteral("Files or folders to serve."), QStringLiteral("paths..."));
    const QCommandLineOption port({QStringLiteral("p"), QStringLiteral("port")}, QStringLiteral("Port (0: a free one)."), QStringLiteral("port"), QStringLiteral("0"));
    const QCommandLineOption throttle(QStringLiteral("throttle"), QStringLiteral("Bytes per second per response."), QStringLiteral("bytes"), QStringLiteral("0"));
    const QCommandLineOption noRanges(QStringLiteral("no-ranges"), QStringLiteral("Ignore Range: always 200 with the whole file."));
    const QCommandLineOption dropAfter(QStringLiteral("drop-after"), QStringLiteral("Close the connection after that many body bytes."), QStringLiteral("bytes"));
    const QCommandLineOption drops(QStringLiteral("drops"), QStringLiteral("How many responses are dropped (-1: all)."), QStringLiteral("count"), QStringLiteral("1"));
    const QCommandLineOption wrongRange(QStringLiteral("wrong-range"), QStringLiteral("Answer ranges with a wrong Content-Range."));
    const QCommandLineOption delay(QStringLiteral("delay"), QStringLiteral("Milliseconds before the headers."), QStringLiteral("ms"), QStringLiteral("0"));
    const QCommandLineOption changeAfter(QStringLiteral("change-after"), QStringLiteral("The files change after that many requests."), QStringLiteral("count"), QStringLiteral("0"));
    const QCommandLineOption noValidators(QStringLiteral("no-validators"), QStringLiteral("Send no ETag nor Last-Modified."));
    const QCommandLineOption changeDropsValidators(QStringLiteral("change-drops-validators"), QStringLiteral("The changed files come without ETag and Last-Modified."));
    const QCommandLineOption ignoreIfRange(QStringLiteral("ignore-if-range"), QStringLiteral("Serve ranges whatever If-Range says."));
    const QCommandLineOption status(QStringLiteral("status"), QStringLiteral("Answer with this HTTP status instead of the file."), QStringLiteral("code"), QStringLiteral("0"));
    const QCommandLineOption statusAfter(QStringLiteral("status-after"), QStringLiteral("Requests served normally before --status applies."), QStringLiteral("count"), QStringLiteral("0"));
    const QCommandLineOption statusCount(QStringLiteral("status-count"), QStringLiteral("How many requests get --status (-1: all)."), QStringLiteral("count"), QStringLiteral("-1"));
    const QCommandLineOption stallAt(QStringLiteral("stall-at"), QStringLiteral("Stop sending at this byte of the file and keep the connection open."), QStringLiteral("offset"));
    const QCommandLineOption quiet({QStringLiteral("q"), QStringLiteral("quiet")}, QStringLiteral("Do not print requests."));
    parser.addOptions({port, throttle, noRanges, dropAfter, drops, wrongRange, delay, changeAfter, noValidators,
                       changeDropsValidators, ignoreIfRange, status, statusAfter, statusCount, stallAt, quiet});
    parser.process(app);

    // One set of options is filled here and passed along with every file, so the same faults are
    // asked for on all of them.
    testsupport::HttpTestServer::FileOptions options;
    // value() falls back to the default given with the option, and text that is no number converts
    // to 0.
    options.bytesPerSecond = parser.value(throttle).toLongLong();
    // The switches are phrased as "no" or "ignore" while these fields are positive, hence the
    // negation here and for validators and ifRange.
    options.ranges = !parser.isSet(noRanges);
    // This option has no default, so isSet() tells an absent option, passed as -1, from an
    // explicit 0. stallAtByte below follows the same pattern.
    options.dropAfterBytes = parser.isSet(dropAfter) ? parser.value(dropAfter).toLongLong() : -1;
    options.dropResponses = parser.value(drops).toInt();
    options.wrongContentRange = parser.isSet(wrongRange);
    options.headerDelayMs = parser.value(delay).toInt();
    options.changeAfterRequests = parser.value(changeAfter).toInt();
    options.validators = !parser.isSet(noValidators);
    options.changeDropsValidators = parser.isSet(changeDropsValidators);
    options.ifRange = !parser.isSet(ignoreIfRange);
    // By the option texts, --status 503 --status-after 2 --status-count 1 serves two requests
    // normally, answers the third with 503 and then serves normally again.
    options.faultStatus = parser.value(status).toInt();
    options.faultAfterRequests = parser.value(statusAfter).toInt();
    options.faultRequests = parser.value(statusCount).toInt();
    options.stallAtByte = parser.isSet(stallAt) ? parser.value(stallAt).toLongLong() : -1;

    testsupport::HttpTestServer server;
    QTextStream out(stdout);
    const auto serve = [&](const QFileInfo& file) {
        // Only the file name becomes the URL path: books/a.epub is served at /a.epub. Files from
        // different folders therefore need different names to have paths of their own.
        const QString path = QLatin1Char('/') + file.fileName();
        server.serveFile(path, file.absoluteFilePath(), options);
        out << "  " << path << "  (" << file.size() << " bytes)\n";
    };
    for (const QString& arg : parser.positionalArguments()) {
        const QFileInfo info(arg);
        // A folder contributes the files directly in it, without hidden ones or those in
        // subfolders. An argument that is neither file nor folder ends the run with 2 before the
        // server starts.
        if (info.isDir()) {
            for (const QFileInfo& f : QDir(arg).entryInfoList(QDir::Files))
                serve(f);
        } else if (info.isFile()) {
            serve(info);
        } else {
            QTextStream(stderr) << "httpserve: no such file or folder: " << arg << "\n";
            return 2;
        }
    }
    if (!server.start(quint16(parser.value(port).toUInt()))) {
        QTextStream(stderr) << "httpserve: can not listen on 127.0.0.1:" << parser.value(port) << "\n";
        return 1;
    }
    // The address comes from the server and not from the option, because port 0 asks for a free
    // port that is not known earlier.
    out << "serving on " << server.baseUrl().toString() << "  (Ctrl+C ends)\n";
    // QTextStream buffers, so without this a script waiting for the address might not see it while
    // the server runs.
    out.flush();

    // The record of requests, printed from the event loop.
    QTimer* printer = nullptr;
    // Number of requests already printed. The timer's lambda holds it by reference, so it must
    // live until the event loop has ended.
    int printed = 0;
    if (!parser.isSet(quiet)) {
        printer = new QTimer(&app);
        QObject::connect(printer, &QTimer::timeout, &app, [&] {
            // Takes the whole record each time and prints only its tail: with 5 requests recorded
            // and 3 printed, entries 3 and 4 follow. This relies on the record only growing at its
            // end.
            const auto all = server.requests();
            for (; printed < all.size(); ++printed) {
                const auto& r = all.at(printed);
                out << r.method << " " << r.path;
                if (r.hasHeader("Range"))
                    out << "  Range: " << r.header("Range");
                out << "\n";
            }
            out.flush();
        });
        // Polls five times a second, so a line can appear up to about 200 ms after its request.
        printer->start(200);
    }

    // The pipe and its notifier exist before the handlers are installed, since a signal may arrive
    // right after that. If pipe() fails, both signals keep their default action and simply end the
    // process.
    if (::pipe(signalPipe) == 0) {
        auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, &app);
        // The byte is left unread, because the first activation already ends the loop.
        QObject::connect(notifier, &QSocketNotifier::activated, &app, &QCoreApplication::quit);
        std::signal(SIGINT, onSignal);
        std::signal(SIGTERM, onSignal);
    }
    const int rc = app.exec();
    // Reached after quit() too, so Ctrl+C also stops the server before its destructor runs.
    server.stop();
    return rc;
}
