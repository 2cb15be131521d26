// bench_open: how soon the first page of a remote book is on screen. Each case goes from
// "open this URL" to page 0 rendered 1224 px wide: file reader, NetFile, container
// reader when there is one, the document item, the page load and the render. Beside it,
// in the same run, the same file downloaded whole at the same rate and then opened.
// Also what page objects cost for a book of about 20,000 pages, and the GUI thread's longest
// stall while a 2,000-page PDF (and the manual) opens and is paged through and a 900-page
// EPUB is laid out, all read the application's way, through their book session.
#include "../EventLoop.h"
#include "../FirstPage.h"
#include "reader/BookSession.h"

#include "ContainerWriter.h"
#include "Document.h"
#include "Page.h"
#include "RenderWatcher.h"

#include <folion/Folion.h>
#include <folion/Page.h>
#include <httpserver/HttpTestServer.h>

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QTemporaryFile>
#include <QTimer>

#include <cstdio>
#include <functional>
#include <malloc.h>
#include <map>

using bench::firstPage;

namespace {

constexpr int GiveUpMs = 180000;
constexpr int RenderWidth = bench::RenderWidth;
const char* const Manual = "/usr/share/R/doc/manual/fullrefman.pdf";

// The longest time the GUI thread was kept from its event loop while the meter lives.
class StallMeter
{
public:
    // The timer is due every 4 ms, and the time between two firings tells how long the event loop
    // was kept away. An idle thread therefore reads about 4 ms, and a block of 10 ms reads 10 to
    // 14. A block shows up only when the timer next fires, so the event loop has to run again
    // after the work.
    StallMeter()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(4);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            m_longest = std::max(m_longest, double(m_clock.nsecsElapsed()) / 1e6);
            m_clock.restart();
        });
        m_clock.start();
        m_timer.start();
    }
    double longestMs() const { return m_longest; }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    double m_longest = 0;
};

// Figures of one way to open a book. ok stays false until page 0 is rendered; when it is false,
// error says what went wrong. stallMs is filled only by remoteOpen.
struct Sample
{
    bool ok = false;
    double ms = 0;
    double stallMs = 0;
    int requests = 0;
    qint64 bytes = 0;
    QString error;
};

// BENCH_OPEN_TRACE=1: every request and miss of the network file, with the time since the
// open began, to see where the bytes before page 0 go.
QElapsedTimer g_traceClock;
// Set when main installs traceHandler, which passes everything but the network file's messages on
// to it.
QtMessageHandler g_previousHandler = nullptr;

void traceHandler(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (context.category && qstrcmp(context.category, "lumelo.netfile") == 0) {
        std::printf("    %7.1f ms  %s\n", double(g_traceClock.nsecsElapsed()) / 1e6, qPrintable(message));
        return;
    }
    g_previousHandler(type, context, message);
}

// A file that remembers which of its bytes were read: what the engine itself needs.
class ReadCounter : public QIODevice
{
public:
    explicit ReadCounter(const QString& path) : m_file(path) {}
    // Unbuffered keeps QIODevice from reading ahead: with its buffer, bytes the engine never asked
    // for would be counted. The file opens first, so a failure there leaves this device closed.
    bool open(OpenMode mode) override { return m_file.open(mode) && QIODevice::open(mode | Unbuffered); }
    bool isSequential() const override { return false; }
    qint64 size() const override { return m_file.size(); }
    // Distinct bytes read so far.
    qint64 readBytes() const
    {
        qint64 total = 0;
        for (const auto& run : m_runs)
            total += run.second - run.first;
        return total;
    }

protected:
    qint64 readData(char* data, qint64 maxSize) override
    {
        // With no buffer in this device, pos() is where this read starts. It moves on only after
        // readData returns, so it still names the start when the run is recorded below.
        if (!m_file.seek(pos()))
            return -1;
        const qint64 n = m_file.read(data, maxSize);
        if (n > 0)
            add(pos(), pos() + n);
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    // Keeps m_runs as half-open ranges, start to end, that neither overlap nor touch, so readBytes
    // can add up their lengths and a byte read twice counts once. With 0-100 and 200-300 stored,
    // adding 100-200 steps back to the first range, absorbs both and leaves 0-300.
    void add(qint64 start, qint64 end)
    {
        auto it = m_runs.upper_bound(start);
        // Only the nearest range before can reach up to the new start; those further back end
        // earlier, since the ranges are disjoint.
        if (it != m_runs.begin() && std::prev(it)->second >= start)
            --it;
        while (it != m_runs.end() && it->first <= end) {
            start = std::min(start, it->first);
            end = std::max(end, it->second);
            it = m_runs.erase(it);
        }
        m_runs.emplace(start, end);
    }

    QFile m_file;
    std::map<qint64, qint64> m_runs;
};

// The same wait, with 180 s as the default limit instead of 120 s.
bool waitFor(const std::function<bool()>& done, int timeoutMs = GiveUpMs)
{
    return bench::waitFor(done, timeoutMs);
}


// Page 0 through the engine alone, reading the device on this thread.
bool enginePage(QIODevice* device, const QString& mime, QString* why)
{
    folion::Folion doc;
    bool loaded = false, failed = false;
    QObject::connect(&doc, &folion::Folion::documentLoaded, [&] { loaded = true; });
    QObject::connect(&doc, &folion::Folion::loadingDocumentFailed, [&](const QString&, const common::Error& e) {
        failed = true;
        *why = e.message();
    });
    common::Error error;
    doc.loadDoc(error, device, mime, QStringLiteral("bench"));
    if (error.code() > 0) {
        *why = error.message();
        return false;
    }
    if (!waitFor([&] { return loaded || failed; }) || failed) {
        if (why->isEmpty())
            *why = QStringLiteral("the engine did not open it");
        return false;
    }
    folion::Page* page = doc.createPage(error, 0);
    if (!page) {
        *why = error.message();
        return false;
    }
    bool pageLoaded = false, pageFailed = false;
    QObject::connect(page, &folion::Page::pageLoaded, [&] { pageLoaded = true; });
    QObject::connect(page, &folion::Page::loadingPageFailed, [&] { pageFailed = true; });
    page->loadPage();
    if (!waitFor([&] { return pageLoaded || pageFailed; }) || pageFailed) {
        *why = QStringLiteral("page 0 did not load");
        return false;
    }
    common::Error renderError;
    if (!page->render(QSize(RenderWidth, RenderWidth * 8), 1, 1, folion::Page::Raster, &renderError)) {
        *why = renderError.isError() ? renderError.message() : QStringLiteral("page 0 did not render");
        return false;
    }
    return true;
}

// The application's road: URL -> book session (file reader, container, engine) -> document
// -> page 0.
Sample remoteOpen(testsupport::HttpTestServer& server, const QString& path)
{
    Sample s;
    server.clearRequests();
    g_traceClock.start();
    StallMeter stalls;
    const bench::RoadOpen road = bench::openByRoad(server.url(path));
    s.ok = road.ok;
    s.error = road.why;
    s.ms = road.ms;
    s.stallMs = stalls.longestMs();
    s.requests = server.requestCount(path);
    s.bytes = road.bytes;
    return s;
}

// The whole file at the same rate in one request, then a local open of it.
Sample downloadThenOpen(testsupport::HttpTestServer& server, const QString& path, bool container)
{
    Sample s;
    QElapsedTimer clock;
    clock.start();
    QNetworkAccessManager manager;
    // Named as the book is, so that the session knows its type.
    QTemporaryFile file(QDir::temp().filePath(container ? QStringLiteral("bench-open-XXXXXX.zel")
                                                        : QStringLiteral("bench-open-XXXXXX.pdf")));
    if (!file.open()) {
        s.error = QStringLiteral("no temporary file");
        return s;
    }
    QNetworkReply* reply = manager.get(QNetworkRequest(server.url(path)));
    QObject::connect(reply, &QNetworkReply::readyRead, [&] { file.write(reply->readAll()); });
    if (!waitFor([&] { return reply->isFinished(); }) || reply->error() != QNetworkReply::NoError) {
        s.error = reply->errorString();
        return s;
    }
    file.write(reply->readAll());
    s.bytes = file.size();
    reply->deleteLater();
    file.flush();
    // Opened as the application opens a local book: through its session.
    BookSession session;
    session.setUrl(QUrl::fromLocalFile(file.fileName()));
    session.open();
    if (!waitFor([&] { return session.state() == BookSession::Failed || session.hasContent(); })
        || session.state() == BookSession::Failed) {
        s.error = session.reason();
        return s;
    }
    s.ok = firstPage(&session, &s.error);
    s.ms = double(clock.nsecsElapsed()) / 1e6;
    s.requests = 1;
    return s;
}

bool run(const QString& program, const QStringList& args)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(program, args);
    // Success takes all three: done within ten minutes, no crash, and exit code 0. A program that
    // cannot be started also comes out as false.
    return p.waitForFinished(600000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

bool makeContainer(const QString& inner, const QString& out)
{
    QFile in(inner), zel(out);
    if (!in.open(QIODevice::ReadOnly) || !zel.open(QIODevice::WriteOnly))
        return false;
    zelpack::ContainerContents contents;
    contents.title = QStringLiteral("Benchmark");
    contents.properties = {{QStringLiteral("view-type"), QStringLiteral("application/pdf")}};
    // The header is written for in.size() bytes of content, so the copy that follows must be
    // complete; a short write makes the result false.
    zel.write(zelpack::ContainerWriter::header(contents, in.size()));
    while (!in.atEnd()) {
        const QByteArray chunk = in.read(4 << 20);
        if (zel.write(chunk) != chunk.size())
            return false;
    }
    return true;
}

// Made once into the build tree and kept for later runs.
QString dataFile(const QString& name, const std::function<bool(const QString&)>& make)
{
    const QString path = QDir::current().absoluteFilePath(QStringLiteral("bench-data/") + name);
    // Existence alone decides, so a changed recipe or manual takes effect only after the old file
    // is deleted.
    if (QFileInfo::exists(path))
        return path;
    QDir().mkpath(QFileInfo(path).path());
    // Made under another name and renamed when complete: an interrupted run leaves a .part file,
    // which later runs do not take for finished data. An empty path tells main to leave the book
    // out.
    const QString partial = path + QStringLiteral(".part");
    std::printf("  (making %s)\n", qPrintable(name));
    std::fflush(stdout);
    if (!make(partial) || !QFile::rename(partial, path)) {
        QFile::remove(partial);
        return QString();
    }
    return path;
}

QString megabytes(qint64 bytes)
{
    // Decimal megabytes, as in the targets: 6500000 bytes give 6.50.
    return QString::number(double(bytes) / 1e6, 'f', 2);
}

// Heap bytes in use now.
qint64 heapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    // Blocks glibc took with mmap are not part of uordblks, so both are added.
    return qint64(info.uordblks) + qint64(info.hblkhd);
}

// A local book the application's way: its session, on the book's own thread, shown by the
// document item.
struct LocalBook
{
    BookSession session;
    folionqml::Document doc;

    bool open(const QString& path)
    {
        session.setUrl(QUrl::fromLocalFile(path));
        doc.setSession(&session);
        session.open();
        if (!waitFor([&] { return session.hasContent() || session.state() == BookSession::Failed; }) || !session.hasContent())
            return false;
        doc.load();
        return waitFor([&] { return doc.pageCount() > 0; });
    }
};

// Loads and renders page n at the reader's width; false when it did not.
bool showPage(folionqml::Document& doc, int n)
{
    folionqml::Page* page = doc.getPage(n);
    if (!page)
        return false;
    page->loadContent();
    // 20 s a step instead of 180 s, as guiStalls calls this up to 100 times for one book.
    if (!waitFor([&] { return page->isContentLoaded(); }, 20000))
        return false;
    std::unique_ptr<folionqml::RenderWatcher> watcher(page->requestRender(QSize(RenderWidth, RenderWidth * 8), 1, 1));
    bool done = watcher && watcher->cachedResult();
    if (watcher) {
        QObject::connect(watcher.get(), &folionqml::RenderWatcher::finished, [&] { done = true; });
        QObject::connect(watcher.get(), &folionqml::RenderWatcher::cancelled, [&] { done = true; });
    }
    return waitFor([&] { return done; }, 20000);
}

// Opens each PDF and pages through it (100 pages spread over the book, each loaded and
// rendered in turn), then opens the EPUB and lays it out at a few font sizes; the GUI
// thread's longest stall in each.
bool guiStalls(const QStringList& pdfPaths, const QString& epubPath)
{
    constexpr double TargetMs = 16;
    bool met = true;
    std::printf("\nGUI thread's longest stall, books read through their session (target < %.0f ms)\n", TargetMs);
    for (const QString& pdfPath : pdfPaths) {
        StallMeter stalls;
        LocalBook book;
        if (!book.open(pdfPath)) {
            std::printf("  %s did not open\n", qPrintable(pdfPath));
            met = false;
            continue;
        }
        const double openStall = stalls.longestMs();
        const int count = book.doc.pageCount();
        const int paged = std::min(100, count);
        const int step = std::max(1, count / paged);
        int shown = 0;
        for (int i = 0; i < paged; ++i)
            shown += showPage(book.doc, i * step) ? 1 : 0;
        const double pagingStall = stalls.longestMs();
        std::printf("  %-34s open %6.1f ms, paging through %d pages (%d shown) %6.1f ms\n",
                    qPrintable(QStringLiteral("%1 (%2 pages)").arg(QFileInfo(pdfPath).fileName()).arg(count)),
                    openStall, paged, shown, pagingStall);
        met = met && shown == paged && openStall < TargetMs && pagingStall < TargetMs;
    }
    {
        StallMeter stalls;
        LocalBook book;
        book.doc.setWidth(450);
        book.doc.setHeight(600);
        book.doc.setFontSize(12);
        if (!book.open(epubPath)) {
            std::printf("  %s did not open\n", qPrintable(epubPath));
            return false;
        }
        const double openStall = stalls.longestMs();
        const int count = book.doc.pageCount();
        int laidOut = 0;
        QObject::connect(&book.doc, &folionqml::Document::laidOut, [&] { ++laidOut; });
        const QList<double> sizes = {10, 14, 18, 12};
        QElapsedTimer clock;
        clock.start();
        for (double size : sizes) {
            book.doc.setFontSize(size);
            book.doc.relayout();
        }
        // The reader skips a layout that a newer one replaced before it began, so the burst
        // ends with the last layout's laidOut, not with one per size. A call posted to the
        // document thread behind the four comes back after every laidOut they sent.
        bool behind = false;
        QMetaObject::invokeMethod(book.doc.engine(), [&behind, gui = &book.doc] {
            QMetaObject::invokeMethod(gui, [&behind] { behind = true; }, Qt::QueuedConnection);
        }, Qt::QueuedConnection);
        const bool ended = waitFor([&] { return behind && laidOut >= 1; });
        const double layoutMs = double(clock.nsecsElapsed()) / 1e6;
        const double layoutStall = stalls.longestMs();
        std::printf("  %-34s open and lay out %6.1f ms, then %d layouts (%.0f ms, %d laid out) %6.1f ms\n",
                    qPrintable(QStringLiteral("%1 (%2 pages)").arg(QFileInfo(epubPath).fileName()).arg(count)),
                    openStall, int(sizes.size()), layoutMs, laidOut, layoutStall);
        met = met && ended && openStall < TargetMs && layoutStall < TargetMs;
    }
    std::printf("  stall target: %s\n", met ? "met" : "NOT met");
    return met;
}

void pageObjectCost(const QString& path)
{
    LocalBook book;
    qint64 before = 0, after = 0;
    int pages = 0;
    QObject::connect(&book.doc, &folionqml::Document::documentLoaded, [&] {
        malloc_trim(0);
        before = heapInUse();
    });
    if (!book.open(path))
        return;
    after = heapInUse();
    pages = book.doc.pageCount();
    QElapsedTimer clock;
    clock.start();
    QString why;
    {
        BookSession again;
        again.setUrl(QUrl::fromLocalFile(path));
        again.open();
        if (waitFor([&] { return again.hasContent() || again.state() == BookSession::Failed; }) && again.hasContent()
            && firstPage(&again, &why))
            std::printf("\nlocal open of that file to page 0 rendered: %.0f ms\n", double(clock.nsecsElapsed()) / 1e6);
    }
    const double perPage = double(after - before) / pages;
    std::printf("\npage objects: %d pages cost %.1f MB (%.0f bytes a page; 20,000 pages: %.1f MB, target < 20 MB)"
                " with %d engine context(s) made for them\n",
                pages, double(after - before) / 1e6, perPage, perPage * 20000 / 1e6, book.doc.engine()->pageContextsMade());
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\n*.warning=false"));
    // BENCH_OPEN_ONLY=text measures only the books whose name holds it (and skips the
    // stall and page-object figures); BENCH_OPEN_TRACE=1 prints the requests and misses
    // of each open.
    if (!QFileInfo::exists(QString::fromLatin1(Manual))) {
        std::fprintf(stderr, "bench_open: %s is missing (Debian package r-doc-pdf)\n", Manual);
        return 2;
    }
    const QString manual = QString::fromLatin1(Manual);
    // mutool clean -l writes a linearised copy, with the data of the first page near the front.
    // When mutool cannot be run the path stays empty and the book is left out.
    const QString linear = dataFile(QStringLiteral("manual-linear.pdf"), [&](const QString& out) {
        return run(QStringLiteral("mutool"), {QStringLiteral("clean"), QStringLiteral("-l"), manual, out});
    });
    const QString large = dataFile(QStringLiteral("manual-x9.pdf"), [&](const QString& out) {
        QStringList args{QStringLiteral("merge"), QStringLiteral("-o"), out};
        for (int i = 0; i < 9; ++i)
            args << manual;
        return run(QStringLiteral("mutool"), args);
    });
    const QString largeLinear = dataFile(QStringLiteral("manual-x9-linear.pdf"), [&](const QString& out) {
        return !large.isEmpty() && run(QStringLiteral("mutool"), {QStringLiteral("clean"), QStringLiteral("-l"), large, out});
    });
    // Needs the large file made above; if that failed, this fails too and the container row is
    // left out.
    const QString container = dataFile(QStringLiteral("manual-x9.zel"), [&](const QString& out) {
        return !large.isEmpty() && makeContainer(large, out);
    });

    struct Book
    {
        QString name;
        QString path;
        bool container;
        bool withoutRanges; // also measured against a server without Range
    };
    const QList<Book> books = {
        {QStringLiteral("manual 6.5 MB"), manual, false, true},
        {QStringLiteral("manual, linearised"), linear, false, false},
        {QStringLiteral("manual x9"), large, false, true},
        {QStringLiteral("manual x9, linearised"), largeLinear, false, false},
        {QStringLiteral("manual x9 in a container"), container, true, false},
    };
    const QList<QPair<QString, qint64>> rates = {{QStringLiteral("2.5 MB/s"), 2500000}, {QStringLiteral("20 MB/s"), 20000000}};

    const QString only = qEnvironmentVariable("BENCH_OPEN_ONLY");
    const bool trace = qEnvironmentVariableIntValue("BENCH_OPEN_TRACE") > 0;
    if (trace) {
        QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\n*.warning=false\nlumelo.netfile.debug=true"));
        g_previousHandler = qInstallMessageHandler(traceHandler);
    }
    testsupport::HttpTestServer server;
    // The number in a path ties this loop to the measuring loop below: both must step through
    // rates, books and range modes in the same order and leave out the same entries. With all five
    // files present one rate uses 7 numbers, 0 to 6, so the second rate starts at 7.
    int index = 0;
    for (const auto& rate : rates) {
        for (const Book& book : books) {
            if (book.path.isEmpty())
                continue;
            for (bool ranges : {true, false}) {
                if (!ranges && !book.withoutRanges)
                    continue;
                // Each combination of rate, book and range support gets its own path, since the
                // server takes these options per path.
                testsupport::HttpFileOptions options;
                options.bytesPerSecond = rate.second;
                options.ranges = ranges;
                const QString suffix = book.container ? QStringLiteral(".zel") : QStringLiteral(".pdf");
                server.serveFile(QStringLiteral("/%1/book%2").arg(index++).arg(suffix), book.path, options);
            }
        }
    }
    // The server is started only if the name filter matches some book.
    bool anySelected = only.isEmpty();
    for (const Book& book : books)
        anySelected = anySelected || book.name.contains(only);
    if (anySelected && !server.start()) {
        std::fprintf(stderr, "bench_open: can not start the server\n");
        return 2;
    }

    std::printf("first page of a remote book (1224 px), per connection rate; 'all' = download all, then open\n\n");
    std::printf("%-26s %-9s %-6s %9s %5s %9s %9s %7s %9s\n", "book", "rate", "range", "ours ms", "reqs",
                "MB before", "all ms", "ratio", "stall ms");
    index = 0;
    bool targetsMet = true;
    for (const auto& rate : rates) {
        for (const Book& book : books) {
            if (book.path.isEmpty())
                continue;
            const QString suffix = book.container ? QStringLiteral(".zel") : QStringLiteral(".pdf");
            const bool skip = !only.isEmpty() && !book.name.contains(only);
            // Kept outside the range loop: the first turn, with ranges, fills it, and the turn
            // without ranges is compared with the same download. The order true, false therefore
            // matters.
            Sample all;
            for (bool ranges : {true, false}) {
                if (!ranges && !book.withoutRanges)
                    continue;
                // The index moves on even for a skipped book; otherwise the books after it would
                // ask for the wrong path.
                const QString path = QStringLiteral("/%1/book%2").arg(index++).arg(suffix);
                if (skip)
                    continue;
                if (ranges)
                    all = downloadThenOpen(server, path, book.container);
                // Without Range both paths wait for the one download.
                {
                    if (trace)
                        std::printf("  %s, %s:\n", qPrintable(book.name), qPrintable(rate.first));
                    const Sample ours = remoteOpen(server, path);
                    // The ratio needs both times, so a failure on either side prints an error line
                    // and counts as a missed target.
                    if (!ours.ok || !all.ok) {
                        std::printf("%-26s %-9s %-6s failed: %s\n", qPrintable(book.name), qPrintable(rate.first),
                                    ranges ? "yes" : "no",
                                    qPrintable(ours.ok ? all.error : ours.error));
                        targetsMet = false;
                        continue;
                    }
                    std::printf("%-26s %-9s %-6s %9.0f %5d %9s %9.0f %6.1f%% %9.1f\n", qPrintable(book.name),
                                qPrintable(rate.first), ranges ? "yes" : "no", ours.ms,
                                ours.requests, qPrintable(megabytes(ours.bytes)), all.ms, 100.0 * ours.ms / all.ms,
                                ours.stallMs);
                    std::fflush(stdout);
                    // Only rows with ranges have targets. The manual has fixed limits at the lower
                    // rate; the ninefold book has a relative one at both rates: if the full
                    // download takes 24 s, the first page has to come within 2.4 s.
                    if (ranges && book.path == manual && rate.second == 2500000)
                        targetsMet = targetsMet && ours.ms < 500 && ours.bytes < 1000000;
                    if (ranges && book.path == large)
                        targetsMet = targetsMet && ours.ms < 0.1 * all.ms;
                }
            }
        }
    }
    if (anySelected)
        server.stop();
    {
        // Reads the local file through the engine alone, without NetFile, for comparison with the
        // "MB before" column.
        ReadCounter counted(manual);
        QString why;
        if (counted.open(QIODevice::ReadOnly) && enginePage(&counted, QStringLiteral("application/pdf"), &why))
            std::printf("\nthe engine itself reads %s MB of the manual for page 0\n", qPrintable(megabytes(counted.readBytes())));
    }
    std::printf("\ntargets (Range: manual at 2.5 MB/s < 500 ms and < 1 MB; manual x9 < 10%% of download all): %s\n",
                targetsMet ? "met" : "NOT met");
    if (!only.isEmpty())
        return 0; // the rest concerns all books
    // The result is not used: the exit code tells only whether the benchmark could run. It is 2
    // when the manual is missing or the server does not start and 0 otherwise, whether or not the
    // targets are met.
    guiStalls({QString::fromLatin1(BENCH_PDF2000), manual}, QString::fromLatin1(BENCH_EPUB900));
    if (!large.isEmpty())
        pageObjectCost(large);
    return 0;
}
