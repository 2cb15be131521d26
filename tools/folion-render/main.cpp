// folion-render FILE [--pages A-B] [--width PX | --scale S] [--dpr R] [--layout W H EM]
//               [--css FILE] [--threads N] [--road family|workers]
//               [--search TEXT] [--out DIR]
#include "RenderJob.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

namespace {

// Returns the exit code, so that main() can print the problem and leave in one statement.
int usage(const char* problem)
{
    std::fprintf(stderr, "folion-render: %s\n"
                         "usage: folion-render FILE [--pages A-B] [--width PX | --scale S] [--dpr R]\n"
                         "                     [--layout W H EM] [--css FILE] [--threads N]\n"
                         "                     [--road family|workers]\n"
                         "                     [--search TEXT] [--out DIR]\n", problem);
    return 1;
}

// Text that does not parse gives 0, so it is refused like 0 and negative numbers. *value is
// overwritten even then.
bool toFloat(const QString& text, float* value)
{
    bool ok = false;
    *value = text.toFloat(&ok);
    return ok && *value > 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    RenderOptions o;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args.at(i);
        // Tells whether count values follow the option. An option short of values matches no
        // branch and is reported as unexpected.
        auto next = [&](int count) -> bool { return i + count < args.size(); };
        bool ok = true;
        if (a == QLatin1String("--pages") && next(1)) {
            const QStringList range = args.at(++i).split(QLatin1Char('-'));
            // The second toInt() needs a flag of its own, or it would overwrite the result of the
            // first. "3-7" gives 3 and 7, "3" gives 3 and 3; "7-3" and "3-" are refused.
            bool ok2 = true;
            o.first = range.value(0).toInt(&ok);
            o.last = range.size() > 1 ? range.at(1).toInt(&ok2) : o.first;
            ok = ok && ok2 && range.size() <= 2 && o.first >= 0 && o.last >= o.first;
        } else if (a == QLatin1String("--width") && next(1)) {
            o.width = args.at(++i).toInt(&ok);
            ok = ok && o.width > 0;
        } else if (a == QLatin1String("--scale") && next(1)) {
            ok = toFloat(args.at(++i), &o.scale);
        } else if (a == QLatin1String("--dpr") && next(1)) {
            ok = toFloat(args.at(++i), &o.dpr);
        } else if (a == QLatin1String("--layout") && next(3)) {
            o.layout = true;
            // Indexes from i without moving it, because && may stop after the first bad value; i
            // moves by 3 afterwards in one step.
            ok = toFloat(args.at(i + 1), &o.layoutWidth) && toFloat(args.at(i + 2), &o.layoutHeight)
                && toFloat(args.at(i + 3), &o.layoutEm);
            i += 3;
        } else if (a == QLatin1String("--css") && next(1)) {
            o.css = args.at(++i);
        } else if (a == QLatin1String("--threads") && next(1)) {
            o.threads = args.at(++i).toInt(&ok);
            ok = ok && o.threads > 0;
        } else if (a == QLatin1String("--road") && next(1)) {
            const QString road = args.at(++i);
            ok = road == QLatin1String("family") || road == QLatin1String("workers");
            // An unknown word also gets -2 here, but ok is false then and the run ends below.
            o.workers = road == QLatin1String("family") ? 0 : -2;
        } else if (a == QLatin1String("--search") && next(1)) {
            o.search = args.at(++i);
            ok = !o.search.isEmpty();
        } else if (a == QLatin1String("--out") && next(1)) {
            // The first argument without leading dashes is the book; a second one falls to the
            // error branch.
            o.outDir = args.at(++i);
        } else if (!a.startsWith(QLatin1String("--")) && o.file.isEmpty()) {
            o.file = a;
        } else {
            return usage(qPrintable(QStringLiteral("unexpected argument '%1'").arg(a)));
        }
        if (!ok)
            return usage(qPrintable(QStringLiteral("bad value for %1").arg(a)));
    }
    if (o.file.isEmpty())
        return usage("no FILE given");

    RenderJob job(o);
    // Queued, because exit() has no effect before exec() runs, and a job could finish while
    // start() is still on the stack. The job is declared after app, so it is destroyed first and
    // waits for its renders.
    QObject::connect(&job, &RenderJob::finished, &app, &QCoreApplication::exit, Qt::QueuedConnection);
    job.start();
    return app.exec();
}
