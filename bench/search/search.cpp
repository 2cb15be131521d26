// Searches one word across all 2,000 pages of a PDF with DocumentSearch while a 1 ms timer
// on the GUI thread measures its longest stall, next to mutool's text extraction of the
// same pages (draw -F stext), measured in the same run. Then both roads of the search, on
// this book, R's reference manual and the fixtures' large PDF: one engine context family
// on one thread (the reference) against the book's workers, one and all of them.
#include <folion/DocumentSearch.h>
#include <folion/Folion.h>
#include <folion/PageWorkers.h>

#include <QFileInfo>
#include <QThread>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QStandardPaths>
#include <QThreadPool>
#include <QTimer>

#include <cstdio>

namespace {

const int Runs = 3;
const char* Word = "network";

// A totalMs below 0 means nothing has been measured yet: the best-of loops take their first run
// because of it, and road() hands back such a Figure when the book does not open.
struct Figure
{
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
        // Qt's default coarse timers may drift from their interval, and that slack would be
        // counted as a stall.
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(1);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            // A tick that comes 21 ms after the last one gives a gap of 20 and counts as over 16;
            // one that comes on time gives about 0.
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
        // The first tick measures from here, so the clock has to run before the timer does.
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

// Runs one search to its end in a local event loop, which delivers the search's signals and the
// watch's ticks alike. fig is declared first and so outlives the search whose handlers write to
// it.
Figure searchOnce(folion::Folion& doc)
{
    Figure fig;
    folion::DocumentSearch search(&doc);
    StallWatch watch;
    QEventLoop loop;
    QObject::connect(&search, &folion::DocumentSearch::pageSearched, [&fig] { ++fig.pages; });
    // finished has to arrive once loop.exec() is running: a quit() made before that has no effect,
    // and the loop would not end.
    QObject::connect(&search, &folion::DocumentSearch::finished, &loop, [&](int hits) {
        fig.hits = hits;
        loop.quit();
    });
    QElapsedTimer clock;
    // Started ahead of the search, so that time spent inside search.start() itself falls into the
    // first gap.
    watch.start();
    clock.start();
    search.start(QString::fromLatin1(Word));
    loop.exec();
    fig.totalMs = clock.nsecsElapsed() / 1e6;
    watch.stop();
    fig.longestStallMs = watch.longest();
    fig.over16 = watch.over16();
    return fig;
}

// Wall time of the whole mutool process, its start and the opening of the file included; -1 if it
// fails or takes over ten minutes. Pages count from 1 here, so 2000 pages become "1-2000", and the
// text goes to /dev/null to keep disk writes out of the figure.
double mutoolOnce(const QString& mutool, const QString& file, int pages)
{
    QProcess process;
    QElapsedTimer clock;
    clock.start();
    process.start(mutool, {"draw", "-q", "-F", "stext", "-o", "/dev/null", file, QStringLiteral("1-%1").arg(pages)});
    if (!process.waitForFinished(600000) || process.exitCode() != 0) {
        std::fprintf(stderr, "bench_search: mutool failed: %s\n", process.readAllStandardError().constData());
        return -1;
    }
    return clock.nsecsElapsed() / 1e6;
}

// Blocks until the book is loaded or has failed. An error set by loadLocalDoc itself skips the
// wait; otherwise either signal ends it, and the state tells which one came.
bool open(folion::Folion& doc, const QString& file)
{
    common::Error error;
    QEventLoop opened;
    QObject::connect(&doc, &folion::Folion::documentLoaded, &opened, &QEventLoop::quit);
    QObject::connect(&doc, &folion::Folion::loadingDocumentFailed, &opened, &QEventLoop::quit);
    doc.loadLocalDoc(error, file);
    if (!error.isError())
        opened.exec();
    return !error.isError() && doc.state() == folion::Folion::Loaded;
}

// Best of Runs on a book opened with `workers` workers (0: none), the pool at `threads`.
Figure road(const QString& file, int workers, int threads)
{
    folion::Folion doc;
    doc.setWorkerCount(workers);
    if (!open(doc, file))
        return Figure();
    // The pool is shared by the whole process. Without putting its size back, the run on one
    // thread would leave 1 behind, and roads() would read that as the full pool for its last
    // measurement.
    const int saved = QThreadPool::globalInstance()->maxThreadCount();
    QThreadPool::globalInstance()->setMaxThreadCount(threads);
    Figure best;
    for (int run = 0; run < Runs; ++run) {
        // The fastest run is kept whole, so its stall figures belong to that run and are not the
        // lowest of all runs.
        const Figure f = searchOnce(doc);
        if (best.totalMs < 0 || f.totalMs < best.totalMs)
            best = f;
    }
    QThreadPool::globalInstance()->setMaxThreadCount(saved);
    return best;
}

// Ratios are time over the reference's time, so lower is faster: 300 ms against 400 ms prints
// 0.75.
void roads(const QString& file)
{
    const int workers = folion::PageWorkers::countFor(QThread::idealThreadCount());
    const Figure family = road(file, 0, QThreadPool::globalInstance()->maxThreadCount());
    const Figure one = road(file, 1, 1);
    // With a count of 0 there is no full set of workers to measure, and the figure for one worker
    // stands in.
    const Figure all = workers > 0 ? road(file, workers, QThreadPool::globalInstance()->maxThreadCount()) : one;
    std::printf("  %s (%d pages, %d hits):\n", qPrintable(QFileInfo(file).fileName()), family.pages, family.hits);
    std::printf("    one context family, one thread: %8.1f ms (the reference), longest stall %.1f ms\n",
                family.totalMs, family.longestStallMs);
    std::printf("    one worker:                     %8.1f ms, ratio %.2f\n", one.totalMs, one.totalMs / family.totalMs);
    std::printf("    %d workers (full pool):          %8.1f ms, ratio %.2f (target <= 1.0; <= 0.67 on >= 4 cores), "
                "longest stall %.1f ms\n", workers, all.totalMs, all.totalMs / family.totalMs, all.longestStallMs);
}

} // namespace

// Returns 1 only if mutool is missing or the main book does not open; slow figures or a missing
// manual leave the result at 0.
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
    if (!open(doc, file)) {
        std::fprintf(stderr, "bench_search: cannot open %s\n", qPrintable(file));
        return 1;
    }
    const int pages = doc.pageCount();
    std::printf("search: \"%s\" across %d pages, best of %d runs, %d pool threads\n", Word, pages, Runs,
                QThreadPool::globalInstance()->maxThreadCount());

    Figure best;
    double worstStall = 0;
    double mutoolBest = -1;
    // Search and mutool take turns, so a change in the machine's load during the bench tends to
    // touch both.
    for (int run = 0; run < Runs; ++run) {
        const Figure f = searchOnce(doc);
        if (best.totalMs < 0 || f.totalMs < best.totalMs)
            best = f;
        worstStall = qMax(worstStall, f.longestStallMs);
        const double m = mutoolOnce(mutool, file, pages);
        // A failed mutool run returns -1 and is passed over; if all fail, mutoolBest stays at -1
        // and no ratio is printed.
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

    // Unloaded first, since roads() opens the same file again in documents of its own.
    doc.unloadDoc();

    std::printf("\nroads of the search, best of %d runs each, %d cores\n", Runs, QThread::idealThreadCount());
    roads(file);
    const QString manual = QStringLiteral("/usr/share/doc/r-doc-pdf/manual/refman.pdf");
    if (QFileInfo::exists(manual))
        roads(manual);
    else
        std::printf("  %s is missing (install r-doc-pdf)\n", qPrintable(manual));
    roads(QCoreApplication::applicationDirPath() + QStringLiteral("/../fixtures/large.pdf"));
    return 0;
}
