// Renders the same 50 pages of large.pdf at 150 dpi with folion-render and with mutool draw
// (both without writing files), then folion-render on 4 workers against 1.
// Figures are the best of a few runs of the whole process; nothing passes or fails.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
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
        if (innerMs >= 0 && (fig.innerMs < 0 || innerMs < fig.innerMs))
            fig.innerMs = innerMs;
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

    // The same on 200 pages, against four separate programs rendering 50 pages each.
    const QStringList wide{file, "--scale", scale};
    const Figure w1 = best(renderer, QStringList(wide) << "--pages" << "0-199" << "--threads" << "1", ours);
    const Figure w4 = best(renderer, QStringList(wide) << "--pages" << "0-199" << "--threads" << "4", ours);
    const double quarters = quartersInParallel(renderer, QStringList(wide) << "--threads" << "1", ours);
    std::printf("  200 pages: --threads 1 %.1f ms, --threads 4 %.1f ms: speed-up %.2fx\n", w1.innerMs, w4.innerMs,
                w1.innerMs / w4.innerMs);
    std::printf("  reference: 4 separate programs of 50 pages each, slowest %.1f ms: speed-up %.2fx "
                "(this machine's ceiling for 4 workers)\n", quarters, w1.innerMs / quarters);
    return 0;
}
