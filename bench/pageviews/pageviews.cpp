// Scrolls a list of page views over the 320-page fixture from top to bottom at a steady
// pace and reports GUI-thread stalls, time to a rendered visible page and resident memory,
// next to the same scroll over plain rectangles (the reference, measured in the same run).
// A second scenario scrolls pages that take long to draw with a search on, so that every
// page view searches its page while it renders. A third pages through R's reference manual
// one page at a time as the PDF reader shows it (zoom 2, the reader's cache buffer) in a
// process of its own, and reports its resident memory after 200 and 1,000 pages against the
// same window showing its first page.
#include "Document.h"
#include "Page.h"
#include "PageView.h"
#include "PageViewBase.h"
#include "RenderCache.h"

#include "HeavyPdf.h"

#include <QBuffer>
#include <QProcess>
#include <QSet>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHash>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQuickWindow>
#include <QTimer>
#include <QVector>
#include <QtQml>
#include <QtTest>

#include <algorithm>
#include <cstdio>

namespace {
const double RenderScale = 1.5;
const int HeavyFills = 3000;
const int HeavyPages = 12;
const int ScrollMs = 20000;

// Returns 0 both when the status file cannot be opened and when it has no VmRSS line, so a zero in
// the output means no reading. The file is read whole because /proc files report a size of 0.
long residentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        // For "VmRSS:   51200 kB", dropping the 6-character label and trimming leaves "51200 kB",
        // whose first field gives 51200.
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    }
    return 0;
}

// Takes a copy because it sorts. An even count yields the upper of the two middle values: for 1,
// 2, 3, 4 it returns 3. An empty list gives 0, which also covers a key the child process never
// printed.
double median(QVector<double> values)
{
    if (values.isEmpty())
        return 0;
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

// The results of one scroll. The watchdog in scroll() fills the tick, gap and memory fields, while
// Probe fills the last three through its pointer.
struct Figures
{
    int frames = 0;       // watchdog ticks seen
    // The two counters overlap: a gap of 60 ms is counted here and in blocked50.
    int blocked16 = 0;    // gaps between ticks above 16 ms
    int blocked50 = 0;    // above 50 ms
    double maxGapMs = 0;
    long peakKiB = 0;
    long halfwayPeakKiB = 0; // peak over the first half of the scroll
    long startKiB = 0;
    QVector<double> renderMs; // appearance to image on screen, per visible page
    int appeared = 0;
    // Delegates that went away while their start time was still waiting for a render, so they add
    // nothing to renderMs.
    int goneUnrendered = 0;
};
} // namespace

// Records delegate appearances and renders (GUI thread).
class Probe : public QObject
{
    Q_OBJECT
    Q_PROPERTY(double renderScale READ renderScale CONSTANT)

public:
    double renderScale() const { return scale; }
    // Set this before the QML loads: renderScale is declared CONSTANT and has no change signal, so
    // bindings would not notice a later change.
    double scale = RenderScale;
    // Not owned, and null outside a scroll. The slots then keep only the shown set up to date,
    // which is all that pageThrough needs.
    Figures* figures = nullptr;
    QElapsedTimer clock;
    QSet<int> shown; // delegates alive with their image on screen

    Q_INVOKABLE void appeared(int index)
    {
        // A delegate created again for the same index has no image yet, so a wait on shown must
        // not be satisfied by the earlier one.
        shown.remove(index);
        if (!figures)
            return;
        m_since.insert(index, clock.nsecsElapsed());
        ++figures->appeared;
    }
    Q_INVOKABLE void rendered(int index)
    {
        shown.insert(index);
        if (!figures)
            return;
        const auto at = m_since.find(index);
        // A page can report rendering again without a new appearance. Its start time is erased
        // after the first report, so only that one is measured.
        if (at == m_since.end())
            return;
        figures->renderMs.append((clock.nsecsElapsed() - at.value()) / 1e6);
        m_since.erase(at);
    }
    Q_INVOKABLE void disappeared(int index)
    {
        shown.remove(index);
        if (!figures)
            return;
        // An entry still present means no render came between appearance and removal; rendered()
        // would have erased it.
        if (m_since.remove(index) > 0)
            ++figures->goneUnrendered;
    }
    // Drops start times left from an earlier scroll but keeps shown, since those delegates may
    // still be alive.
    void reset() { m_since.clear(); }

private:
    // Time of appearance by page index, in nanoseconds on clock, for pages still waiting for their
    // first image.
    QHash<int, qint64> m_since;
};

// Scrolls the list once from top to bottom in ScrollMs while a 4 ms watchdog timer
// measures how long the GUI thread was kept from its event loop.
// The page views' window over the document, or null when its QML does not load.
static QQuickWindow* pageViewsWindow(QQmlApplicationEngine& engine, folionqml::Document& doc, Probe& probe)
{
    // Both context properties are in place before load(), so the bindings find them on their first
    // evaluation.
    engine.rootContext()->setContextProperty(QStringLiteral("doc"), &doc);
    engine.rootContext()->setContextProperty(QStringLiteral("probe"), &probe);
    engine.load(QUrl(QStringLiteral("qrc:/pageviews.qml")));
    return engine.rootObjects().isEmpty() ? nullptr : qobject_cast<QQuickWindow*>(engine.rootObjects().first());
}

// The position follows elapsed time, not the number of ticks. After a stall the list jumps to
// where it should be by then, so a slow run covers the same distance in the same time instead of
// stretching the scroll.
static Figures scroll(QQuickWindow* window, QObject* list, Probe& probe)
{
    Figures figures;
    probe.figures = &figures;
    probe.reset();
    list->setProperty("contentY", 0);
    // Lets the list return to the top and its delegates settle before the starting memory is read.
    QTest::qWait(500);
    figures.startKiB = residentKiB();
    figures.peakKiB = figures.startKiB;

    // The largest contentY, not the full height: with 10,000 px of content in a 1,000 px window
    // the scroll ends at 9,000.
    const double contentHeight = list->property("contentHeight").toDouble() - window->height();
    QElapsedTimer clock;
    clock.start();
    probe.clock.start();
    qint64 lastTick = clock.nsecsElapsed();
    QEventLoop loop;
    QTimer watchdog;
    // A coarse timer may shift its timeouts to save wakeups, which would blur gaps measured
    // against a 4 ms interval.
    watchdog.setTimerType(Qt::PreciseTimer);
    watchdog.setInterval(4);
    int ticks = 0;
    QObject::connect(&watchdog, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        // The gap includes the interval itself, so an idle loop gives about 4 ms. If the thread is
        // busy for 70 ms the next tick sees about 70 and raises both stall counters.
        const double gapMs = (now - lastTick) / 1e6;
        lastTick = now;
        ++figures.frames;
        figures.blocked16 += gapMs > 16;
        figures.blocked50 += gapMs > 50;
        figures.maxGapMs = std::max(figures.maxGapMs, gapMs);
        const double progress = std::min(1.0, clock.elapsed() / double(ScrollMs));
        list->setProperty("contentY", progress * contentHeight);
        // Reading /proc happens on the thread being measured, so it is done only every 50th tick,
        // about every 200 ms when nothing stalls.
        if (++ticks % 50 == 0)
            figures.peakKiB = std::max(figures.peakKiB, residentKiB());
        // Overwritten on each tick of the first half and then left alone, so it keeps the last
        // peak seen before the midpoint.
        if (progress < 0.5)
            figures.halfwayPeakKiB = figures.peakKiB;
        if (progress >= 1.0)
            loop.quit();
    });
    watchdog.start();
    loop.exec();
    watchdog.stop();
    // Probe.figures is still set here, so pages that finish drawing just after the last step are
    // counted.
    QTest::qWait(300);
    figures.peakKiB = std::max(figures.peakKiB, residentKiB());
    // The probe points at a local of this function, and delegates go on reporting after it
    // returns.
    probe.figures = nullptr;
    return figures;
}

static void print(const char* name, const Figures& f)
{
    // On an empty list max_element returns the end iterator, which must not be dereferenced.
    const double maxRender = f.renderMs.isEmpty() ? 0 : *std::max_element(f.renderMs.begin(), f.renderMs.end());
    std::printf("%-12s ticks %6d  stalls >16ms %4d  >50ms %4d  longest %7.1f ms  "
                "rss start %7.1f MiB, peak %7.1f MiB (first half %7.1f MiB)\n",
                name, f.frames, f.blocked16, f.blocked50, f.maxGapMs, f.startKiB / 1024.0, f.peakKiB / 1024.0,
                f.halfwayPeakKiB / 1024.0);
    if (f.appeared > 0)
        std::printf("%-12s pages shown %d, rendered while visible %d (median %.1f ms, max %.1f ms), "
                    "left before their image %d\n",
                    "", f.appeared, int(f.renderMs.size()), median(f.renderMs), maxRender, f.goneUnrendered);
}

// Must run before any QML that imports bench is loaded, so both main and the child process call it
// first.
static void registerTypes()
{
    qmlRegisterType<folionqml::Document>("bench", 1, 0, "Document");
    qmlRegisterType<folionqml::PageView>("bench", 1, 0, "PageView");
    qmlRegisterUncreatableType<folionqml::Page>("bench", 1, 0, "Page", QStringLiteral("Page is not creatable"));
    qmlRegisterAnonymousType<folionqml::PageViewBase>("bench", 1);
}

namespace {
const char* ManualPath = "/usr/share/doc/r-doc-pdf/manual/refman.pdf";
const double ReaderZoom = 2.0;
const int ReaderCacheBuffer = 400;
const int SettleMs = 1500;
} // namespace

// Child process: pages through `path` as the PDF reader does and prints its resident memory:
// "one N", then "peak200 N", "settled200 N", "peak1000 N", "settled1000 N" (KiB).
static int pageThrough(const QString& path)
{
    QFile file(path);
    // Exit codes: 2 when the file cannot be opened, 1 when a later step fails or times out, 0 when
    // all figures were printed. The parent discards the run on anything but 0.
    if (!file.open(QIODevice::ReadOnly))
        return 2;
    registerTypes();
    folionqml::Document doc;
    // The spy exists before load(), so the signal is caught however early it comes.
    QSignalSpy pages(&doc, &folionqml::Document::pagesChanged);
    doc.setMime(QStringLiteral("application/pdf"));
    doc.setSource(&file);
    doc.load();
    // The loop below goes up to index 1000, which takes 1,001 pages counting the reference page 0.
    if (!pages.wait(60000) || doc.pageCount() < 1001)
        return 1;
    Probe probe;
    probe.scale = ReaderZoom;
    QQmlApplicationEngine engine;
    QQuickWindow* window = pageViewsWindow(engine, doc, probe);
    if (!window)
        return 1;
    auto* list = window->property("list").value<QObject*>();
    window->setProperty("cacheBuffer", ReaderCacheBuffer);
    window->setProperty("pageViews", true);
    if (!QTest::qWaitForWindowExposed(window))
        return 1;
    auto show = [&](int index) {
        QMetaObject::invokeMethod(list, "positionViewAtIndex", Q_ARG(int, index), Q_ARG(int, 1 /* Beginning */));
        // The condition is tested before waiting, so a page already drawn in the cache buffer
        // passes at once. Otherwise the event loop runs until the probe hears of the image, for at
        // most 30 s.
        return QTest::qWaitFor([&] { return probe.shown.contains(index); }, 30000);
    };
    auto settle = [] {
        QTest::qWait(SettleMs);
        return residentKiB();
    };
    if (!show(0))
        return 1;
    std::printf("one %ld\n", settle());
    long peak = 0;
    for (int n = 1; n <= 1000; ++n) {
        if (!show(n))
            return 1;
        // The peak is never reset, so peak1000 also covers the first 200 pages. It is sampled once
        // per page, after its image is up.
        peak = std::max(peak, residentKiB());
        if (n == 200 || n == 1000) {
            const long settled = settle();
            // Taking the larger of the two keeps the peak from falling below the settled figure.
            // The cache line carries cost and budget; the parent stores only its first number and
            // does not report it.
            std::printf("peak%d %ld\nsettled%d %ld\ncache%d %d %d\n", n, std::max(peak, settled), n, settled, n,
                        doc.renderCache()->totalCost(), doc.renderCache()->budget());
        }
    }
    std::fflush(stdout);
    // Removes the page views while the document and probe they are bound to, both locals here,
    // still exist.
    delete window;
    return 0;
}

// Parent: runs pageThrough a few times in processes of their own and prints the medians.
static void manualMemory(const QString& self)
{
    // A missing manual skips this part with a message and does not make the bench fail.
    if (!QFileInfo::exists(QString::fromLatin1(ManualPath))) {
        std::printf("\nmanual paging: %s is missing (install r-doc-pdf)\n", ManualPath);
        return;
    }
    const int runs = 3;
    QHash<QString, QVector<double>> values;
    for (int run = 0; run < runs; ++run) {
        // A fresh process for each run keeps memory retained by earlier scrolls or runs out of the
        // figures.
        QProcess child;
        child.start(self, {QStringLiteral("--page-through"), QString::fromLatin1(ManualPath)});
        // Each run has 15 minutes. One failure drops the whole section, so a median is never taken
        // over fewer runs.
        if (!child.waitForFinished(900000) || child.exitCode() != 0) {
            std::printf("\nmanual paging: run %d failed (%d)\n", run + 1, child.exitCode());
            return;
        }
        for (const QByteArray& line : child.readAllStandardOutput().split('\n')) {
            const QList<QByteArray> parts = line.split(' ');
            // Converts KiB to MiB. The empty piece after the last newline has a single part and is
            // skipped.
            if (parts.size() >= 2)
                values[QString::fromLatin1(parts.at(0))].append(parts.at(1).toDouble() / 1024.0);
        }
    }
    const double one = median(values.value("one"));
    const double settled200 = median(values.value("settled200"));
    const double peak200 = median(values.value("peak200"));
    const double settled1000 = median(values.value("settled1000"));
    const double peak1000 = median(values.value("peak1000"));
    std::printf("\nmanual paging: refman.pdf at zoom %.1f, window 1000x1000, page by page, median of %d processes\n",
                ReaderZoom, runs);
    std::printf("  one page shown:      rss %7.1f MiB (the reference)\n", one);
    std::printf("  after 200 pages:     rss %7.1f MiB settled, peak %7.1f MiB\n", settled200, peak200);
    std::printf("  after 1,000 pages:   rss %7.1f MiB settled, peak %7.1f MiB\n", settled1000, peak1000);
    // The factor turns MiB into MB: 200 MiB prints as 210 MB. The targets are only printed, not
    // enforced.
    std::printf("  ratio 200 pages / one page %.2f (target <= 2.2, and <= 300 MB: %.0f MB), peak / settled %.2f "
                "(target <= 1.2), 1,000 / 200 pages %.2f (target <= 1.10)\n",
                settled200 / one, settled200 * 1.048576, peak200 / settled200, settled1000 / settled200);
}

int main(int argc, char* argv[])
{
    QGuiApplication app(argc, argv);
    qSetMessagePattern(QStringLiteral("%{if-critical}%{message}%{endif}"));
    const QStringList args = app.arguments();
    // Handled before the fixture is looked up, so the child does not depend on the working
    // directory.
    if (args.size() == 3 && args.at(1) == QLatin1String("--page-through"))
        return pageThrough(args.at(2));
    if (args.size() == 2 && args.at(1) == QLatin1String("--manual")) {
        manualMemory(app.applicationFilePath());
        return 0;
    }

    const QString path = QDir::current().absoluteFilePath(QStringLiteral("fixtures/large.pdf"));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "bench_pageviews: %s is missing (build the fixtures target)\n", qPrintable(path));
        return 2;
    }

    registerTypes();

    folionqml::Document doc;
    QSignalSpy pages(&doc, &folionqml::Document::pagesChanged);
    doc.setMime(QStringLiteral("application/pdf"));
    doc.setSource(&file);
    doc.load();
    if (!pages.wait(60000) || doc.pageCount() == 0) {
        std::fprintf(stderr, "bench_pageviews: the document did not open\n");
        return 1;
    }
    // Every page's size is known before the list lays out, as in a reader that has loaded them.
    for (int n = 0; n < doc.pageCount(); ++n)
        doc.getPage(n)->loadContent();
    QElapsedTimer loading;
    loading.start();
    // Polls only the page requested last, and after 60 s goes on even if it has not loaded.
    while (!doc.getPage(doc.pageCount() - 1)->isContentLoaded() && loading.elapsed() < 60000)
        QTest::qWait(20);

    Probe probe;
    QQmlApplicationEngine engine;
    QQuickWindow* window = pageViewsWindow(engine, doc, probe);
    if (!window)
        return 1;
    auto* list = window->property("list").value<QObject*>();
    if (!QTest::qWaitForWindowExposed(window))
        return 1;

    std::printf("bench_pageviews: %d pages of %s at render scale %.1f, window %dx%d, %d ms per scroll, "
                "render cache limit %.0f MiB\n",
                doc.pageCount(), qPrintable(QFileInfo(path).fileName()), RenderScale, window->width(),
                window->height(), ScrollMs, folionqml::RenderCache::MaxCost / 1048576.0);

    // The rectangles go first, in the same window and list, so that their memory peak is taken
    // before any page view exists in this process.
    const Figures reference = scroll(window, list, probe);
    window->setProperty("pageViews", true);
    const Figures views = scroll(window, list, probe);

    print("rectangles", reference);
    print("page views", views);
    // With no stalls in the reference the plain count is printed instead of a ratio: 12 against 4
    // gives 3.00, 12 against 0 gives 12.00.
    std::printf("ratio        stalls >16ms %.2f x reference, rss growth %.1f MiB (cache holds %.1f MiB in %d images)\n",
                reference.blocked16 ? double(views.blocked16) / reference.blocked16 : double(views.blocked16),
                (views.peakKiB - reference.peakKiB) / 1024.0, doc.renderCache()->totalCost() / 1048576.0,
                doc.renderCache()->count());

    // Search on, heavy pages in view.
    QBuffer heavyBytes;
    // The data is set before opening because QBuffer ignores setData while open. The buffer is
    // declared ahead of the document that reads from it, so it is destroyed after it.
    heavyBytes.setData(enginetest::heavyPdf(HeavyFills, HeavyPages));
    heavyBytes.open(QIODevice::ReadOnly);
    folionqml::Document heavy;
    QSignalSpy heavyPages(&heavy, &folionqml::Document::pagesChanged);
    heavy.setMime(QStringLiteral("application/pdf"));
    heavy.setSource(&heavyBytes);
    heavy.load();
    if (!heavyPages.wait(60000) || heavy.pageCount() == 0) {
        std::fprintf(stderr, "bench_pageviews: the heavy document did not open\n");
        return 1;
    }
    for (int n = 0; n < heavy.pageCount(); ++n)
        heavy.getPage(n)->loadContent();
    loading.restart();
    while (!heavy.getPage(heavy.pageCount() - 1)->isContentLoaded() && loading.elapsed() < 60000)
        QTest::qWait(20);
    heavy.setSearchText(QStringLiteral("Lumelo"));
    // Back to rectangles before the document is swapped, so the heavy pages get a reference scroll
    // of their own.
    window->setProperty("pageViews", false);
    // Setting the context property again makes bindings on doc re-evaluate, so the window moves to
    // the heavy document without a reload.
    engine.rootContext()->setContextProperty(QStringLiteral("doc"), &heavy);
    std::printf("\nsearch on, %d pages of %d full-page fills each (about a second to draw at this scale)\n",
                heavy.pageCount(), HeavyFills);
    const Figures heavyReference = scroll(window, list, probe);
    window->setProperty("pageViews", true);
    const Figures heavyViews = scroll(window, list, probe);
    print("rectangles", heavyReference);
    print("page views", heavyViews);
    std::printf("ratio        stalls >16ms %.2f x reference, longest stall %.1f ms (target < 16 ms)\n",
                heavyReference.blocked16 ? double(heavyViews.blocked16) / heavyReference.blocked16
                                         : double(heavyViews.blocked16),
                heavyViews.maxGapMs);
    delete window;
    manualMemory(app.applicationFilePath());
    return 0;
}

#include "pageviews.moc"
