// bench_relayout: a new font size in the EPUB reader, from the change to the new spread on
// screen (Reader.qml under Xvfb: the relayout, the page rebuild, both page images drawn), at
// the reader's default size in a 1000 x 700 window. Beside it, in the same run, the engine's
// own layout of the same book at the same page size, font size and stylesheet (what
// folion-render --layout runs). Also the GUI thread's longest stall during a relayout and a
// reopen of the book at the same layout (from its kept page counts), and the least any change
// of the window takes to reach the screen (a frame: Qt's wait for more changes, the sync, the
// render, the swap), to tell the reader's own part from the display's. Two books: long.epub,
// plain paragraphs the engine lays out quickly, and a book set like a technical guide
// (sections, inline markup, lists, code, tables), of the kind the engine takes longer over.
#include "../ScreenBench.h"

#include <common/Error.h>
#include <folion/Folion.h>

#include <QColor>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlExpression>
#include <QQmlListReference>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <functional>
#include <memory>

using bench::median;
using bench::waitFor;

namespace {

constexpr int Runs = 7;
constexpr int WindowWidth = 1000;
constexpr int WindowHeight = 700;

// The longest time the GUI thread went without running its event loop, while it is watched.
class StallMeter : public QObject
{
public:
    StallMeter()
    {
        m_timer.setInterval(1);
        QObject::connect(&m_timer, &QTimer::timeout, this, [this] {
            m_longest = std::max(m_longest, m_clock.nsecsElapsed() / 1e6);
            m_clock.restart();
        });
    }
    void start()
    {
        m_longest = 0;
        m_clock.start();
        m_timer.start();
    }
    double stop()
    {
        m_timer.stop();
        return m_longest;
    }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    double m_longest = 0;
};

// The window's frames as its render thread sees them: which sync the latest swap ended.
class FrameClock : public QObject
{
public:
    explicit FrameClock(QQuickWindow* window)
    {
        m_clock.start();
        connect(window, &QQuickWindow::beforeSynchronizing, this, [this] { ++m_syncs; }, Qt::DirectConnection);
        connect(window, &QQuickWindow::frameSwapped, this, [this] {
            m_swappedNs = m_clock.nsecsElapsed();
            m_swappedSync = m_syncs.load();
        }, Qt::DirectConnection);
    }
    qint64 nowNs() const { return m_clock.nsecsElapsed(); }
    int syncs() const { return m_syncs; }
    // A frame synchronized after `sync` reached the screen, at swappedNs().
    bool swappedAfter(int sync) const { return m_swappedSync.load() > sync; }
    qint64 swappedNs() const { return m_swappedNs; }

private:
    QElapsedTimer m_clock;
    std::atomic<int> m_syncs{0};
    std::atomic<int> m_swappedSync{0};
    std::atomic<qint64> m_swappedNs{0};
};

// A change of a small rectangle over the reader until the frame that shows it is swapped.
double oneFrame(const FrameClock& frames, QQuickItem* mark)
{
    const QColor first(QStringLiteral("#fdfdfd"));
    const QColor next = mark->property("color").value<QColor>() == first ? QColor(QStringLiteral("#fefefe")) : first;
    // From a window at rest: a frame or an update still under way would shorten it.
    QElapsedTimer rest;
    rest.start();
    waitFor([&] { return rest.elapsed() >= 100; });
    const qint64 start = frames.nowNs();
    const int sync = frames.syncs();
    mark->setProperty("color", next);
    if (!waitFor([&] { return frames.swappedAfter(sync); }))
        return -1;
    return (frames.swappedNs() - start) / 1e6;
}

// The spread on screen: both sides drawn (or empty) and no turn under way.
bool spreadDrawn(QQuickItem* reader)
{
    auto* epub = reader->findChild<QQuickItem*>(QStringLiteral("epubReader"));
    auto* loader = epub ? epub->findChild<QQuickItem*>(QStringLiteral("pageLoader")) : nullptr;
    if (!loader || loader->property("loading").toBool() || epub->property("relayouting").toBool())
        return false;
    auto* spread = loader->property("currentItem").value<QQuickItem*>();
    if (!spread)
        return false;
    for (const char* side : {"leftHalf", "rightHalf"}) {
        auto* half = spread->property(side).value<QQuickItem*>();
        auto* view = half ? half->property("view").value<QQuickItem*>() : nullptr;
        if (!view || (half->property("page").value<QObject*>() && view->property("loadState").toInt() != 3))
            return false;
    }
    return true;
}

// Waits for spreadDrawn and then for the frame that shows it; *swappedNs (on the frame
// clock) is when that frame was swapped, as oneFrame measures its own frame: not when this
// thread next looked.
bool waitForSpreadOnScreen(QQuickWindow& window, QQuickItem* reader, const std::function<void()>& onEach = {},
                           const FrameClock* frames = nullptr, qint64* swappedNs = nullptr)
{
    // Written here, read on the render thread as it swaps.
    std::atomic<bool> drawn{false};
    std::atomic<bool> swapped{false};
    std::atomic<qint64> at{0};
    const auto connection = QObject::connect(&window, &QQuickWindow::frameSwapped, [&] {
        if (drawn.load() && !swapped.load()) {
            at = frames ? frames->nowNs() : 0;
            swapped = true;
        }
    });
    const bool done = waitFor([&] {
        if (onEach)
            onEach();
        if (!drawn.load() && spreadDrawn(reader))
            drawn = true;
        return swapped.load();
    });
    QObject::disconnect(connection);
    if (swappedNs)
        *swappedNs = at;
    return done;
}

QQuickItem* openReader(QQmlEngine& engine, QQuickWindow& window, const QUrl& url)
{
    QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/Reader.qml")));
    if (!component.isReady()) {
        std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
        return nullptr;
    }
    QObject* object = component.beginCreate(engine.rootContext());
    auto* reader = qobject_cast<QQuickItem*>(object);
    reader->setProperty("source", url);
    reader->setProperty("bookDirection", int(Qt::LeftToRight));
    reader->setParentItem(window.contentItem());
    reader->setSize(window.size());
    component.completeCreate();
    QMetaObject::invokeMethod(reader, "load");
    return reader;
}

// The engine alone: the book opened with the reader's stylesheet and laid out at the page size
// and font size, as folion-render --layout does; the time of the layout at em; -1 on failure.
double engineLayout(const QString& path, QString css, float width, float height, float firstEm, float em, int* pages)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    folion::Folion engine;
    bool loaded = false;
    bool failed = false;
    QObject::connect(&engine, &folion::Folion::documentLoaded, [&] { loaded = true; });
    QObject::connect(&engine, &folion::Folion::loadingDocumentFailed, [&] { failed = true; });
    common::Error error;
    engine.setStylesheet(error, css);
    engine.loadDoc(error, &file, QStringLiteral("application/epub+zip"), QStringLiteral("bench"));
    if (error.isError() || !waitFor([&] { return loaded || failed; }) || failed)
        return -1;
    engine.layoutDoc(error, width, height, firstEm);
    QElapsedTimer clock;
    clock.start();
    engine.layoutDoc(error, width, height, em);
    const double ms = clock.nsecsElapsed() / 1e6;
    *pages = engine.pageCount();
    engine.unloadDoc();
    return error.isError() ? -1 : ms;
}

// The quickest run, -1 for none.
double best(const QVector<double>& values)
{
    double quickest = -1;
    for (double v : values) {
        if (v >= 0 && (quickest < 0 || v < quickest))
            quickest = v;
    }
    return quickest;
}

struct Figures
{
    int pagesAt14 = 0;
    int pagesAt16 = 0;
    float width = 0;
    float height = 0;
    double screenMs = -1;
    double engineMs = -1;
    double guiEngineMs = -1;
    double bestScreenMs = -1;
    double bestEngineMs = -1;
    double laidOutMs = -1;
    double afterMs = -1;
    double stallMs = -1;
    double firstOpenMs = -1;
    double reopenMs = -1;
    double frameMs = -1;
    bool ok = false;
};

// Opens the book in the reader, changes the font size back and forth, then reopens it.
Figures measure(QQmlEngine& engine, QQuickWindow& window, const FrameClock& frames, QQuickItem* mark,
                const QString& book)
{
    Figures figures;
    const QUrl url = QUrl::fromLocalFile(book);
    QElapsedTimer clock;
    clock.start();
    QQuickItem* reader = openReader(engine, window, url);
    if (!reader || !waitForSpreadOnScreen(window, reader)) {
        std::fprintf(stderr, "bench_relayout: %s does not open\n", qPrintable(book));
        delete reader;
        return figures;
    }
    figures.firstOpenMs = clock.nsecsElapsed() / 1e6;

    auto* epub = reader->findChild<QQuickItem*>(QStringLiteral("epubReader"));
    // The reader's settings singleton, as the reader itself sees it.
    QObject* settings = nullptr;
    auto* inside = epub ? epub->findChild<QQuickItem*>(QStringLiteral("pageLoader")) : nullptr;
    if (inside) {
        QQmlExpression lookup(qmlContext(inside), inside, QStringLiteral("PrototypeController"));
        settings = lookup.evaluate().value<QObject*>();
    }
    QObject* document = epub ? epub->findChild<QObject*>(QStringLiteral("document")) : nullptr;
    if (!settings || !document) {
        std::fprintf(stderr, "bench_relayout: no reader settings or document\n");
        delete reader;
        return figures;
    }
    // The book's device lives on the document thread: the engine alone is measured there too,
    // beside the reader's own layout (the cores of a shared machine need not run alike).
    QObject* deviceThreadObject = document->property("source").value<QObject*>();
    if (!deviceThreadObject || deviceThreadObject->thread() == QThread::currentThread()) {
        std::fprintf(stderr, "bench_relayout: the book is not read on a thread of its own\n");
        delete reader;
        return figures;
    }
    figures.width = document->property("width").toFloat();
    figures.height = document->property("height").toFloat();
    const QString css = document->property("css").toString();

    // The end of the layout as the GUI thread hears of it (the document's laidOut).
    QSignalSpy laidOut(document, SIGNAL(laidOut()));
    StallMeter stalls;
    QVector<double> screenMs;
    QVector<double> laidOutMs;
    QVector<double> afterMs;
    QVector<double> stallMs;
    QVector<double> engineMs;
    QVector<double> guiEngineMs;
    QVector<double> frameMs;
    figures.pagesAt14 = QQmlListReference(document, "pages").count();
    bool ok = true;
    for (int run = 0; run < Runs; ++run) {
        for (int em : {16, 14}) {
            stalls.start();
            const qint64 startNs = frames.nowNs();
            qint64 swappedNs = 0;
            const int before = laidOut.count();
            double laidOutAt = -1;
            settings->setProperty("bodyTextSize", em);
            const auto stamp = [&] {
                if (laidOutAt < 0 && laidOut.count() > before)
                    laidOutAt = (frames.nowNs() - startNs) / 1e6;
            };
            const bool done = waitFor([&] {
                stamp();
                return epub->property("relayouting").toBool();
            }) && waitForSpreadOnScreen(window, reader, stamp, &frames, &swappedNs);
            const double ms = (swappedNs - startNs) / 1e6;
            const double stall = stalls.stop();
            ok = ok && done;
            if (em == 16) {
                screenMs.append(done ? ms : -1);
                laidOutMs.append(laidOutAt);
                afterMs.append(done && laidOutAt >= 0 ? ms - laidOutAt : -1);
                stallMs.append(stall);
            }
        }
        // On the thread the reader's own layout runs on (the book device's), and on this one.
        double there = -1;
        QMetaObject::invokeMethod(deviceThreadObject, [&] {
            there = engineLayout(book, css, figures.width, figures.height, 14, 16, &figures.pagesAt16);
        }, Qt::BlockingQueuedConnection);
        engineMs.append(there);
        frameMs.append(oneFrame(frames, mark));
        guiEngineMs.append(engineLayout(book, css, figures.width, figures.height, 14, 16, &figures.pagesAt16));
    }

    delete reader;
    clock.restart();
    reader = openReader(engine, window, url);
    const bool reopened = reader && waitForSpreadOnScreen(window, reader);
    figures.reopenMs = clock.nsecsElapsed() / 1e6;
    delete reader;

    figures.screenMs = median(screenMs);
    figures.engineMs = median(engineMs);
    figures.guiEngineMs = median(guiEngineMs);
    figures.laidOutMs = median(laidOutMs);
    figures.bestScreenMs = best(screenMs);
    figures.bestEngineMs = best(engineMs);
    figures.afterMs = median(afterMs);
    figures.stallMs = median(stallMs);
    figures.frameMs = median(frameMs);
    figures.ok = ok && figures.frameMs > 0 && reopened && std::count(engineMs.begin(), engineMs.end(), -1.0) == 0
        && std::count(guiEngineMs.begin(), guiEngineMs.end(), -1.0) == 0;
    return figures;
}

void print(const QString& name, const Figures& f)
{
    std::printf("%s (%d pages at 14 px, %d at 16 px), page %.0f x %.0f, window %d x %d, median of %d runs\n",
                qPrintable(name), f.pagesAt14, f.pagesAt16, f.width, f.height, WindowWidth, WindowHeight, Runs);
    std::printf("  %-40s %10.1f ms\n", "font size 14 -> 16, new spread on screen", f.screenMs);
    std::printf("  %-40s %10.1f ms\n", "  of it, until the layout ended", f.laidOutMs);
    std::printf("  %-40s %10.1f ms\n", "  of it, after the layout", f.afterMs);
    std::printf("  %-40s %10.1f ms\n", "engine alone at 16, the document thread", f.engineMs);
    std::printf("  %-40s %10.1f ms\n", "engine alone at 16, the GUI thread", f.guiEngineMs);
    std::printf("  %-40s %10.2f   (target: within 1.2)\n", "ratio screen / engine", f.engineMs > 0 ? f.screenMs / f.engineMs : -1);
    std::printf("  %-40s %10.1f / %.1f ms, ratio %.2f\n", "quickest runs: screen / engine", f.bestScreenMs, f.bestEngineMs,
                f.bestEngineMs > 0 ? f.bestScreenMs / f.bestEngineMs : -1);
    std::printf("  %-40s %10.1f ms\n", "one frame of the window, any change", f.frameMs);
    std::printf("  %-40s %10.2f\n", "ratio (screen - one frame) / engine",
                f.engineMs > 0 ? (f.screenMs - f.frameMs) / f.engineMs : -1);
    std::printf("  %-40s %10.2f   (target: at most 0.2)\n", "reader's own (screen - engine - frame)",
                f.engineMs > 0 ? (f.screenMs - f.engineMs - f.frameMs) / f.engineMs : -1);
    std::printf("  %-40s %10.1f ms (target: under 50)\n", "longest GUI stall during the relayout", f.stallMs);
    std::printf("  %-40s %10.1f ms\n", "first open to the first spread", f.firstOpenMs);
    std::printf("  %-40s %10.1f ms (target: under 50)\n", "reopen at the same layout", f.reopenMs);
    if (!f.ok)
        std::printf("  a run failed\n");
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication::setOrganizationName(QStringLiteral("Lumelo"));
    QCoreApplication::setApplicationName(QStringLiteral("LumeloBench"));
    // No layout kept from an earlier run: the first open lays the book out, the reopen finds
    // the layout the first one kept (the documents' folder "layouts" of the cache).
    QDir(QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/layouts")).removeRecursively();
    QGuiApplication app(argc, argv);
    QQmlEngine engine;
    bench::setUpQml(&app, &engine);

    const QString fixtures = qEnvironmentVariable("LUMELO_FIXTURES", QStringLiteral("fixtures"));
    const QStringList books = {QDir(fixtures).absoluteFilePath(QStringLiteral("long.epub")),
                               QStringLiteral(BENCH_GUIDE_EPUB)};
    for (const QString& book : books) {
        if (!QFileInfo::exists(book)) {
            std::fprintf(stderr, "bench_relayout: needs %s\n", qPrintable(book));
            return 1;
        }
    }

    QQuickWindow window;
    window.resize(WindowWidth, WindowHeight);
    window.show();
    FrameClock frames(&window);
    QQmlComponent markComponent(&engine);
    markComponent.setData("import QtQuick 2.15; Rectangle { width: 4; height: 4; z: 100; color: \"#fdfdfd\" }", QUrl());
    std::unique_ptr<QQuickItem> markItem(qobject_cast<QQuickItem*>(markComponent.create()));
    QQuickItem* mark = markItem.get();
    if (!mark) {
        std::fprintf(stderr, "%s\n", qPrintable(markComponent.errorString()));
        return 1;
    }
    mark->setParentItem(window.contentItem());

    bool failed = false;
    for (const QString& book : books) {
        const Figures figures = measure(engine, window, frames, mark, book);
        print(QFileInfo(book).fileName(), figures);
        failed = failed || !figures.ok;
    }
    return failed ? 1 : 0;
}
