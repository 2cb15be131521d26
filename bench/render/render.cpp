// Renders the same 50 pages of large.pdf at 150 dpi with folion-render and with mutool draw
// (both without writing files), then folion-render on 4 threads against 1. Then 200 pages
// of R's reference manual (text) and of large.pdf (images) on both roads of the engine: one
// context family, and workers with contexts of their own; against four separate programs.
// Figures are the best of a few runs of the whole process; nothing passes or fails.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThread>

#include <cstdio>

namespace {

const int Runs = 5;
const int Dpi = 150;
const char* Pages = "0-49";

struct Figure
{
    double wallMs = -1;  // whole process
    double innerMs = -1; // what the program reports for loading and rendering the pages
    double peakMiB = -1; // the program's peak resident memory, in its best run
};

Figure best(const QString& program, const QStringList& args, const QRegularExpression& inner)
{
    Figure fig;
    for (int i = 0; i < Runs; ++i) {
        QProcess process;
        QElapsedTimer clock;
        clock.start();
        process.start(program, args);
        if (!process.waitForFinished(300000) || process.exitCode() != 0) {
            std::fprintf(stderr, "bench_render: %s failed: %s\n", qPrintable(program),
                         process.readAllStandardError().constData());
            return Figure{};
        }
        const double wall = clock.nsecsElapsed() / 1e6;
        const QString text = QString::fromLocal8Bit(process.readAllStandardOutput() + process.readAllStandardError());
        double innerMs = -1;
        const auto match = inner.match(text);
        if (match.hasMatch())
            innerMs = match.captured(1).toDouble() * (match.captured(2) == QLatin1String("s") ? 1000.0 : 1.0);
        if (fig.wallMs < 0 || wall < fig.wallMs)
            fig.wallMs = wall;
        if (innerMs >= 0 && (fig.innerMs < 0 || innerMs < fig.innerMs)) {
            fig.innerMs = innerMs;
            const auto peak = QRegularExpression(QStringLiteral("peak rss: ([0-9]+) KiB")).match(text);
            fig.peakMiB = peak.hasMatch() ? peak.captured(1).toDouble() / 1024.0 : -1;
        }
    }
    return fig;
}

// Four programs at once, each on its own quarter of the pages: nothing shared but the
// machine, so their speed-up is the most that threads could get here.
double quartersInParallel(const QString& program, const QStringList& common, const QRegularExpression& inner)
{
    double bestMs = -1;
    for (int run = 0; run < Runs; ++run) {
        QList<QProcess*> processes;
        for (int q = 0; q < 4; ++q) {
            auto* process = new QProcess;
            process->start(program, QStringList(common) << "--pages" << QStringLiteral("%1-%2").arg(q * 50).arg(q * 50 + 49));
            processes << process;
        }
        double slowest = 0;
        for (QProcess* process : processes) {
            process->waitForFinished(300000);
            const auto match = inner.match(QString::fromLocal8Bit(process->readAllStandardOutput()));
            slowest = qMax(slowest, match.hasMatch() ? match.captured(1).toDouble() : 1e9);
        }
        qDeleteAll(processes);
        if (bestMs < 0 || slowest < bestMs)
            bestMs = slowest;
    }
    return bestMs;
}

void line(const char* label, const Figure& f)
{
    std::printf("  %-34s %9.1f ms wall   %9.1f ms in-program\n", label, f.wallMs, f.innerMs);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QString bin = QCoreApplication::applicationDirPath();
    const QString renderer = QDir(bin).filePath("folion-render");
    const QString file = QDir(bin).filePath("../fixtures/large.pdf");
    const QString mutool = QStandardPaths::findExecutable("mutool");
    if (mutool.isEmpty()) {
        std::fprintf(stderr, "bench_render: mutool is not installed\n");
        return 1;
    }
    const QString scale = QString::number(Dpi / 72.0, 'g', 10);
    const QRegularExpression ours(QStringLiteral("total: ([0-9.]+) (ms)"));
    // mutool's "-s t" prints "total Nms / M pages ..." for the pages it drew.
    const QRegularExpression theirs(QStringLiteral("total ([0-9.]+)(ms)"));

    std::printf("render: 50 pages of large.pdf at %d dpi, best of %d runs, %d cores\n", Dpi, Runs,
                QThread::idealThreadCount());
    const Figure f1 = best(renderer, {file, "--pages", Pages, "--scale", scale, "--threads", "1"}, ours);
    const Figure m = best(mutool, {"draw", "-q", "-s", "t", "-r", QString::number(Dpi), file, "1-50"}, theirs);
    line("folion-render --threads 1", f1);
    line("mutool draw", m);
    if (f1.wallMs > 0 && m.wallMs > 0)
        std::printf("  ratio folion-render / mutool:       %.2f wall, %.2f in-program (target <= 1.15)\n",
                    f1.wallMs / m.wallMs, m.innerMs > 0 ? f1.innerMs / m.innerMs : -1.0);

    const Figure f4 = best(renderer, {file, "--pages", Pages, "--scale", scale, "--threads", "4"}, ours);
    line("folion-render --threads 4", f4);
    if (f1.wallMs > 0 && f4.wallMs > 0)
        std::printf("  speed-up 4 threads / 1 thread:      %.2fx wall, %.2fx in-program (target >= 3 on >= 4 cores)\n",
                    f1.wallMs / f4.wallMs, f4.innerMs > 0 ? f1.innerMs / f4.innerMs : -1.0);

    // 200 pages of each kind on both roads, against four separate programs of 50 pages each.
    const QString manual = QStringLiteral("/usr/share/doc/r-doc-pdf/manual/refman.pdf");
    QStringList books{file};
    if (QFileInfo::exists(manual))
        books.prepend(manual);
    else
        std::printf("  %s is missing (install r-doc-pdf)\n", qPrintable(manual));
    for (const QString& book : qAsConst(books)) {
        const QStringList wide{book, "--scale", scale, "--pages", "0-199"};
        auto on = [&](const char* road, int threads) {
            QStringList args = QStringList(wide) << "--threads" << QString::number(threads);
            if (road)
                args << "--road" << road;
            return best(renderer, args, ours);
        };
        const Figure family1 = on("family", 1);
        const Figure family4 = on("family", 4);
        const Figure workers1 = on("workers", 1);
        const Figure workers4 = on("workers", 4);
        const Figure chosen1 = on(nullptr, 1);
        const Figure chosen4 = on(nullptr, 4);
        const double quarters = quartersInParallel(renderer, QStringList{book, "--scale", scale, "--threads", "1"}, ours);
        const double one = chosen1.innerMs;
        std::printf("\n  %s, 200 pages (ratios: one thread of the engine's choice / this):\n",
                    qPrintable(QFileInfo(book).fileName()));
        const auto row = [one](const char* label, const Figure& f) {
            std::printf("    %-36s %8.1f ms  %5.2fx  peak rss %6.1f MiB\n", label, f.innerMs, one / f.innerMs, f.peakMiB);
        };
        row("one context family, 1 thread", family1);
        row("one context family, 4 threads", family4);
        row("workers of their own, 1", workers1);
        row("workers of their own, 4", workers4);
        row("engine's choice, 1 thread", chosen1);
        row("engine's choice, 4 threads", chosen4);
        std::printf("    %-36s %8.1f ms  %5.2fx  (this machine's ceiling for 4 workers)\n",
                    "4 separate programs of 50 pages", quarters, one / quarters);
        std::printf("    4 threads / 1 thread: %.2fx (target >= 1, and >= 2 on >= 4 cores); "
                    "a worker costs about %.1f MiB\n", one / chosen4.innerMs,
                    (workers4.peakMiB - family4.peakMiB) / 4.0);
    }
    return 0;
}
