// Searches one word across all 2,000 pages of a PDF with DocumentSearch while a 1 ms timer
// on the GUI thread measures its longest stall, next to mutool's text extraction of the
// same pages (draw -F stext), measured in the same run. Nothing passes or fails.
#include <folion/DocumentSearch.h>
#include <folion/Folion.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QStandardPaths>
#include <QThreadPool>
#include <QTimer>

#include <cstdio>

namespace {

// Times a whole-document word search and an external text extraction of the same pages in
// alternating runs, and prints the quickest of each with their ratio. Each search runs inside a
// local event loop, which lets a 1 ms timer on the same thread show how long that thread was held
// up. The document is opened once and shared by all runs, while the search object and the stall
// watch are new each time. A last search with the global thread pool cut to one thread shows the
// cost without parallel work.
const int Runs = 3;
const char* Word = "network";

struct Figure
{
    // Negative means not measured yet, which lets the first run replace it in main.
    double totalMs = -1;
    double longestStallMs = 0;
    int over16 = 0; // event-loop gaps above 16 ms
    int pages = 0;
    int hits = 0;
};

// The time between two ticks of a 1 ms timer, less the millisecond it waits by design.
class StallWatch : public QObject
{
public:
    StallWatch()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(1);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            // Ticks 21 ms apart give a gap of 20 and count as over 16; ticks 17 ms apart give 16
            // and don't. A tick that comes early gives a negative gap, which can't lower the
            // longest one, as that starts at 0.
            const double gap = m_clock.nsecsElapsed() / 1e6 - 1.0;
            m_clock.restart();
            m_longest = qMax(m_longest, gap);
            if (gap > 16)
                ++m_over16;
        });
    }
    void start()
    {
        m_longest = 0;
        m_over16 = 0;
        // The clock starts with the timer, so the first gap is measured from here and not from
        // construction.
        m_clock.start();
        m_timer.start();
    }
    void stop() { m_timer.stop(); }
    double longest() const { return m_longest; }
    int over16() const { return m_over16; }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    double m_longest = 0;
    int m_over16 = 0;
};

Figure searchOnce(folion::Folion& doc)
{
    Figure fig;
    folion::DocumentSearch search(&doc);
    StallWatch watch;
    QEventLoop loop;
    QObject::connect(&search, &folion::DocumentSearch::pageSearched, [&fig] { ++fig.pages; });
    // The loop is the context object, so this connection ends with it. The result has to arrive
    // while the loop runs, because a quit() before exec() has no effect.
    QObject::connect(&search, &folion::DocumentSearch::finished, &loop, [&](int hits) {
        fig.hits = hits;
        loop.quit();
    });
    QElapsedTimer clock;
    watch.start();
    clock.start();
    search.start(QString::fromLatin1(Word));
    loop.exec();
    // Read as soon as the loop returns, before the watch is stopped, so the total covers the
    // search from start() to its finished signal.
    fig.totalMs = clock.nsecsElapsed() / 1e6;
    watch.stop();
    fig.longestStallMs = watch.longest();
    fig.over16 = watch.over16();
    return fig;
}

// Times the whole process, its start-up included, and returns -1 if it can't start, fails or runs
// past ten minutes. It blocks this thread, which does not touch the stall figures because
// searchOnce has already stopped its watch.
double mutoolOnce(const QString& mutool, const QString& file, int pages)
{
    QProcess process;
    QElapsedTimer clock;
    clock.start();
    // The page range counts from 1 and includes both ends, so 2000 pages become "1-2000". The text
    // goes to /dev/null to keep disk writes out of the time.
    process.start(mutool, {"draw", "-q", "-F", "stext", "-o", "/dev/null", file, QStringLiteral("1-%1").arg(pages)});
    if (!process.waitForFinished(600000) || process.exitCode() != 0) {
        std::fprintf(stderr, "bench_search: mutool failed: %s\n", process.readAllStandardError().constData());
        return -1;
    }
    return clock.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char** argv)
{
    // The page loads log a line each; the figures should not measure the terminal.
    qputenv("QT_LOGGING_RULES", "*.debug=false");
    QCoreApplication app(argc, argv);
    const QString file = QString::fromUtf8(BENCH_BOOK);
    const QString mutool = QStandardPaths::findExecutable("mutool");
    if (mutool.isEmpty()) {
        std::fprintf(stderr, "bench_search: mutool is not installed\n");
        return 1;
    }
    folion::Folion doc;
    common::Error error;
    QEventLoop opened;
    // Success and failure both end the wait; the state check further down tells them apart. An
    // error reported by the load call itself skips the wait.
    QObject::connect(&doc, &folion::Folion::documentLoaded, &opened, &QEventLoop::quit);
    QObject::connect(&doc, &folion::Folion::loadingDocumentFailed, &opened, &QEventLoop::quit);
    doc.loadLocalDoc(error, file);
    if (!error.isError())
        opened.exec();
    if (error.isError() || doc.state() != folion::Folion::Loaded) {
        std::fprintf(stderr, "bench_search: cannot open %s\n", qPrintable(file));
        return 1;
    }
    const int pages = doc.pageCount();
    std::printf("search: \"%s\" across %d pages, best of %d runs, %d pool threads\n", Word, pages, Runs,
                QThreadPool::globalInstance()->maxThreadCount());

    Figure best;
    double worstStall = 0;
    double mutoolBest = -1;
    for (int run = 0; run < Runs; ++run) {
        const Figure f = searchOnce(doc);
        // The whole record is copied, so the printed stall, gaps and hits belong to the same run
        // as the best time. The worst stall is tracked separately, since a slower run may hold it.
        if (best.totalMs < 0 || f.totalMs < best.totalMs)
            best = f;
        worstStall = qMax(worstStall, f.longestStallMs);
        const double m = mutoolOnce(mutool, file, pages);
        // Failed runs return -1 and are skipped; if all fail, the best stays -1 and no ratio is
        // printed below.
        if (m > 0 && (mutoolBest < 0 || m < mutoolBest))
            mutoolBest = m;
    }
    std::printf("  DocumentSearch:           %9.1f ms total, %d pages reported, %d hits\n", best.totalMs, best.pages,
                best.hits);
    std::printf("  GUI thread longest stall: %9.1f ms (worst of all runs %.1f ms), %d gaps over 16 ms\n",
                best.longestStallMs, worstStall, best.over16);
    std::printf("  mutool draw -F stext:     %9.1f ms\n", mutoolBest);
    if (mutoolBest > 0)
        std::printf("  ratio DocumentSearch / mutool: %.2f\n", best.totalMs / mutoolBest);

    // The same on one pool thread: what the work costs without the parallel searches.
    const int threads = QThreadPool::globalInstance()->maxThreadCount();
    // The limit applies to the process-wide pool, so the old value is put back after the search.
    // This is a single run, not the best of several.
    QThreadPool::globalInstance()->setMaxThreadCount(1);
    const Figure single = searchOnce(doc);
    QThreadPool::globalInstance()->setMaxThreadCount(threads);
    // The ratio prints as -1.00 when there is no extraction time to compare with.
    std::printf("  one pool thread:          %9.1f ms total, longest stall %.1f ms, ratio to mutool %.2f\n",
                single.totalMs, single.longestStallMs, mutoolBest > 0 ? single.totalMs / mutoolBest : -1.0);
    return 0;
}
