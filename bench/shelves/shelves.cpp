// bench_shelves: scrolls the home page's shelves from the first cover to the last of a
// generated library of 1,000 books (paging in as it goes, then once more with every cover
// loaded), and the same number of frames over an empty library, in the real program window,
// each library in a process of its own
// against a local store. Prints frames, frames over 16 and 50 ms, the longest frame and the
// peak memory of each run, and the ratios against the empty library. A frame is the time between
// two swaps of the window, taken on the render thread as they happen; the next step of the
// scroll is made as soon as a frame is out.
#include "../ScreenBench.h"
#include "DemoLibrary.h"
#include "DevStore.h"

#include "shell/FontLoader.h"
#include "shell/QmlTypes.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QMutex>
#include <QProcess>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

using bench::waitFor;

constexpr int LibrarySize = 1000;
constexpr double StepPx = 40; // scrolled per frame
const QString Mobile = QStringLiteral("09120000000");
const QString Code = QStringLiteral("123456");

struct Figures
{
    int frames = 0;
    int over16 = 0;
    int over50 = 0;
    double longestMs = 0;
    double totalMs = 0;
    qint64 peakKb = 0;
    int books = 0;
};

qint64 statusKb(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(qstrlen(field)).trimmed().split(' ').value(0).toLongLong();
    }
    return 0;
}

// Turns the event loop until ready() holds: sleeps only until the next event (or the next
// look at ready()), not a fixed time as QTest::qWaitFor does, which would sit between a frame
// and the next step, and without spinning, which would take a core from the renderer.
// Covers whose picture is there (or failed for good), of those on the shelves.
int coversSettled(QQuickItem* shelf)
{
    int settled = 0;
    for (QQuickItem* cover : shelf->childItems())
        settled += cover->property("loaded").toBool() || cover->property("failed").toBool() ? 1 : 0;
    return settled;
}

class Run
{
public:
    // Starts a store with books generated books, signs its user in and opens the program.
    bool open(int books)
    {
        m_storeDir = std::make_unique<QTemporaryDir>();
        QString error;
        if (!DemoLibrary::writeGenerated(m_storeDir->path(), books, &error)) {
            std::fprintf(stderr, "bench_shelves: %s\n", qPrintable(error));
            return false;
        }
        m_store = std::make_unique<DevStore>(m_storeDir->path());
        m_store->setQuiet(true);
        m_store->setFixedCode(Code);
        if (!m_store->start(0, &error) || !waitFor([this] { return m_store->isRunning(); }, 10000)) {
            std::fprintf(stderr, "bench_shelves: the store does not start: %s\n", qPrintable(error));
            return false;
        }
        qputenv("LUMELO_API_URL", m_store->baseUrl().toUtf8());
        qputenv("LUMELO_UPDATE_URL", m_store->updateUrl().toUtf8());

        if (!bench::signIn(Mobile, Code))
            return false;

        m_engine = std::make_unique<QQmlApplicationEngine>();
        lumelo::QmlTypes::setUpEngine(qGuiApp, m_engine.get());
        lumelo::QmlTypes::addImportPaths(m_engine.get());
        // The tests' size: software rendering of a maximised window would measure fill rate.
        m_engine->setInitialProperties({{QStringLiteral("startMaximized"), false}});
        m_engine->load(QUrl(QStringLiteral("qrc:/main.qml")));
        if (m_engine->rootObjects().isEmpty())
            return false;
        m_window = qobject_cast<QQuickWindow*>(m_engine->rootObjects().first());
        if (!m_window)
            return false;
        // The home page has arrived: its header and content are in, the shelves shown.
        const bool arrived = waitFor(
            [this] {
                QQuickItem* content = bench::findItem(m_window->contentItem(), QStringLiteral("homeContent"));
                QQuickItem* list = bench::findItem(m_window->contentItem(), QStringLiteral("bookList"));
                return content && content->opacity() >= 1 && list && list->isVisible();
            },
            60000);
        if (!arrived)
            std::fprintf(stderr, "bench_shelves: the home page did not arrive\n");
        m_list = bench::findItem(m_window->contentItem(), QStringLiteral("bookList"));
        m_shelf = bench::findItem(m_window->contentItem(), QStringLiteral("shelfList"));
        return arrived && m_list && m_shelf;
    }

    int books() const { return m_shelf ? m_shelf->childItems().size() : 0; }

    // Frames drawn in a second when nothing is asked of the page: a still page draws none,
    // unless something animates for ever.
    int idleFrames()
    {
        waitFor([] { return false; }, 1000);
        std::atomic<int> swapped{0};
        QMetaObject::Connection counting = QObject::connect(
            m_window, &QQuickWindow::frameSwapped, m_window, [&swapped] { ++swapped; }, Qt::DirectConnection);
        waitFor([] { return false; }, 1000);
        QObject::disconnect(counting);
        // A swap under way when the count stops would still touch it.
        waitFor([] { return false; }, 100);
        return swapped;
    }

    // Waits until every cover on the shelves has its picture; the number that have.
    int settleCovers()
    {
        waitFor([this] { return coversSettled(m_shelf) >= books(); }, 120000);
        return coversSettled(m_shelf);
    }

    // Scrolls one frame's step at a time, from the start to the end of the shelves, until
    // expected books are there (or, with frames set, for that many frames).
    Figures scroll(int expectedBooks, int frames = 0)
    {
        m_list->setProperty("contentX", 0);
        waitFor([] { return false; }, 500);
        // Shared with the render thread, which times the swaps; outlives the run, since a
        // swap or a queued step may still be under way when it ends.
        struct Swaps
        {
            QMutex lock;
            QElapsedTimer clock;
            qint64 last = -1;
            Figures figures;
            std::function<void()> step; // GUI thread; empty once the run is over
        };
        auto swaps = std::make_shared<Swaps>();
        bool done = false;
        QElapsedTimer idle;
        idle.start();
        swaps->step = [&] {
            const double width = m_list->property("width").toDouble();
            const double end = std::max(0.0, m_list->property("contentWidth").toDouble() - width);
            const double x = m_list->property("contentX").toDouble();
            const bool atEnd = x >= end - 0.5;
            int counted = 0;
            {
                QMutexLocker locked(&swaps->lock);
                counted = swaps->figures.frames;
            }
            if (frames > 0 ? counted >= frames : (atEnd && books() >= expectedBooks) || idle.elapsed() > 120000) {
                done = true;
                return;
            }
            if (!atEnd)
                idle.restart();
            m_list->setProperty("contentX", std::min(end, x + StepPx));
            m_window->update();
        };
        QMetaObject::Connection swapped = QObject::connect(
            m_window, &QQuickWindow::frameSwapped, m_window,
            [swaps, window = m_window] {
                {
                    QMutexLocker locked(&swaps->lock);
                    const qint64 now = swaps->clock.nsecsElapsed();
                    Figures& f = swaps->figures;
                    if (swaps->last >= 0) {
                        const double ms = (now - swaps->last) / 1e6;
                        ++f.frames;
                        f.totalMs += ms;
                        f.longestMs = std::max(f.longestMs, ms);
                        f.over16 += ms > 16.7 ? 1 : 0;
                        f.over50 += ms > 50 ? 1 : 0;
                    }
                    swaps->last = now;
                }
                QMetaObject::invokeMethod(
                    window,
                    [swaps] {
                        if (swaps->step)
                            swaps->step();
                    },
                    Qt::QueuedConnection);
            },
            Qt::DirectConnection);
        {
            QMutexLocker locked(&swaps->lock);
            swaps->clock.start();
        }
        m_window->update();
        waitFor([&] { return done; }, 600000);
        QObject::disconnect(swapped);
        swaps->step = nullptr;
        Figures f;
        {
            QMutexLocker locked(&swaps->lock);
            f = swaps->figures;
        }
        f.peakKb = statusKb("VmHWM:");
        f.books = books();
        return f;
    }

private:
    std::unique_ptr<QTemporaryDir> m_storeDir;
    std::unique_ptr<DevStore> m_store;
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    QQuickWindow* m_window = nullptr;
    QQuickItem* m_list = nullptr;
    QQuickItem* m_shelf = nullptr;
};

void print(const char* name, const Figures& f, const Figures& base)
{
    const double mean = f.frames ? f.totalMs / f.frames : 0;
    const double baseMean = base.frames ? base.totalMs / base.frames : 0;
    std::printf("%-28s books %5d  frames %6d  >16ms %5d  >50ms %4d  longest %7.1f ms  mean %5.1f ms (x%.2f)  "
                "peak %7.1f MiB (x%.2f)\n",
                name, f.books, f.frames, f.over16, f.over50, f.longestMs, mean, baseMean > 0 ? mean / baseMean : 0,
                f.peakKb / 1024.0, base.peakKb > 0 ? double(f.peakKb) / base.peakKb : 0);
}

QByteArray encode(const Figures& f)
{
    return QByteArray("figures ") + QByteArray::number(f.frames) + ' ' + QByteArray::number(f.over16) + ' '
           + QByteArray::number(f.over50) + ' ' + QByteArray::number(f.longestMs) + ' '
           + QByteArray::number(f.totalMs) + ' ' + QByteArray::number(f.peakKb) + ' ' + QByteArray::number(f.books);
}

bool decode(const QByteArray& output, QList<Figures>* figures, int* covers, int* idle)
{
    for (const QByteArray& line : output.split('\n')) {
        const QList<QByteArray> v = line.trimmed().split(' ');
        if (v.size() == 2 && v.at(0) == "covers")
            *covers = v.at(1).toInt();
        if (v.size() == 2 && v.at(0) == "idle")
            *idle = v.at(1).toInt();
        if (v.size() != 8 || v.at(0) != "figures")
            continue;
        Figures f;
        f.frames = v.at(1).toInt();
        f.over16 = v.at(2).toInt();
        f.over50 = v.at(3).toInt();
        f.longestMs = v.at(4).toDouble();
        f.totalMs = v.at(5).toDouble();
        f.peakKb = v.at(6).toLongLong();
        f.books = v.at(7).toInt();
        figures->append(f);
    }
    return !figures->isEmpty();
}

// One library in a process of its own, so that each run's peak memory is its own.
int runOne(int books, int frames)
{
    Run run;
    if (!run.open(books)) {
        std::fprintf(stderr, "bench_shelves: cannot open the program on %d books\n", books);
        return 1;
    }
    if (books > 0) {
        const Figures first = run.scroll(books);
        // Every picture decoded and in memory before the second pass, or it would not be cached.
        const int settled = run.settleCovers();
        const Figures cached = run.scroll(books);
        std::printf("%s\n%s\ncovers %d\nidle %d\n", encode(first).constData(), encode(cached).constData(), settled,
                    run.idleFrames());
    } else {
        std::printf("%s\n", encode(run.scroll(0, frames)).constData());
    }
    std::fflush(stdout);
    // The process ends here: tearing the program down is not what is measured.
    std::_Exit(0);
}

} // namespace

int main(int argc, char* argv[])
{
    QTemporaryDir home;
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
        qputenv(name, QFile::encodeName(home.path() + QLatin1Char('/') + QLatin1String(name)));
    qputenv("LUMELO_TOKEN_STORE", "file");
    QGuiApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Lumelo"));
    QCoreApplication::setApplicationName(QStringLiteral("Lumelo"));

    const QStringList args = app.arguments();
    if (args.size() == 4 && args.at(1) == QLatin1String("--run")) {
        lumelo::FontLoader::load();
        lumelo::QmlTypes::registerAll();
        return runOne(args.at(2).toInt(), args.at(3).toInt());
    }

    std::printf("bench shelves: scrolling the home page's shelves (1000 x 800 window), %g px a frame, "
                "update requests not held back\n",
                StepPx);
    std::fflush(stdout);
    int covers = 0;
    int idle = 0;
    auto child = [&](int books, int frames, QList<Figures>* figures) {
        QProcess process;
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // The platform holds every update request back for 5 ms to gather more, unless
        // something animates: a frame would count that wait as its cost while the page is
        // still and not while covers fade in. Without it a frame is the work it takes.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_UPDATE_IDLE_TIME"), QStringLiteral("0"));
        process.setProcessEnvironment(environment);
        process.start(QCoreApplication::applicationFilePath(),
                      {QStringLiteral("--run"), QString::number(books), QString::number(frames)});
        if (!process.waitForFinished(900000) || !decode(process.readAllStandardOutput(), figures, &covers, &idle)) {
            std::fprintf(stderr, "bench_shelves: the run on %d books failed\n", books);
            return false;
        }
        return true;
    };
    QList<Figures> full;
    QList<Figures> empty;
    if (!child(LibrarySize, 0, &full) || full.size() != 2 || !child(0, full.at(1).frames, &empty))
        return 1;
    const Figures& base = empty.first();
    print("empty library (reference)", base, base);
    print("1,000 books, paging in", full.at(0), base);
    print("1,000 books, covers cached", full.at(1), base);
    std::printf("covers loaded before the cached pass: %d of %d\n", covers, full.at(1).books);
    std::printf("frames drawn in a second of the still page afterwards: %d\n", idle);
    std::printf("target: no frame over 50 ms once covers are cached: %s\n",
                full.at(1).over50 == 0 ? "met" : "NOT met");
    return full.at(0).books >= LibrarySize ? 0 : 1;
}
