// bench_relayout: a new font size in the EPUB reader, from the change to the new spread on
// screen (Reader.qml under Xvfb: the relayout, the page rebuild, both page images drawn), on
// long.epub at the reader's default size in a 1000 x 700 window. Beside it, in the same run,
// the engine's own layout of the same book at the same page size, font size and stylesheet
// (what folion-render --layout runs). Also the GUI thread's longest stall during a relayout
// and a reopen of the book at the same layout (from its kept page counts).
#include "../ScreenBench.h"

#include <common/Error.h>
#include <folion/Folion.h>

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
#include <QStandardPaths>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>

using bench::median;
using bench::waitFor;

namespace {

constexpr int Runs = 5;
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

// Waits for spreadDrawn and then for the frame that shows it.
bool waitForSpreadOnScreen(QQuickWindow& window, QQuickItem* reader)
{
    bool drawn = false;
    bool swapped = false;
    const auto connection = QObject::connect(&window, &QQuickWindow::frameSwapped, [&] { swapped = drawn; });
    const bool done = waitFor([&] {
        drawn = drawn || spreadDrawn(reader);
        return swapped;
    });
    QObject::disconnect(connection);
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
    const QString book = QDir(fixtures).absoluteFilePath(QStringLiteral("long.epub"));
    if (!QFileInfo::exists(book)) {
        std::fprintf(stderr, "bench_relayout: needs %s\n", qPrintable(book));
        return 1;
    }

    QQuickWindow window;
    window.resize(WindowWidth, WindowHeight);
    window.show();

    const QUrl url = QUrl::fromLocalFile(book);
    QElapsedTimer clock;
    clock.start();
    QQuickItem* reader = openReader(engine, window, url);
    if (!reader || !waitForSpreadOnScreen(window, reader)) {
        std::fprintf(stderr, "bench_relayout: the book does not open\n");
        return 1;
    }
    const double firstOpenMs = clock.nsecsElapsed() / 1e6;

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
        std::fprintf(stderr, "bench_relayout: no reader settings or document (%p %p %p)\n", static_cast<void*>(epub), static_cast<void*>(settings), static_cast<void*>(document));
        return 1;
    }
    const float width = document->property("width").toFloat();
    const float height = document->property("height").toFloat();
    const QString css = document->property("css").toString();

    StallMeter stalls;
    QVector<double> screenMs;
    QVector<double> stallMs;
    QVector<double> engineMs;
    const int pagesAt14 = QQmlListReference(document, "pages").count();
    int pagesAt16 = 0;
    bool ok = true;
    for (int run = 0; run < Runs; ++run) {
        for (int em : {16, 14}) {
            stalls.start();
            clock.restart();
            settings->setProperty("bodyTextSize", em);
            // The relayout starts (and puts its indicator up) after the reader's 16 ms debounce.
            const bool done = waitFor([&] { return epub->property("relayouting").toBool(); })
                && waitForSpreadOnScreen(window, reader);
            const double ms = clock.nsecsElapsed() / 1e6;
            const double stall = stalls.stop();
            ok = ok && done;
            if (em == 16) {
                screenMs.append(done ? ms : -1);
                stallMs.append(stall);
            }
        }
        engineMs.append(engineLayout(book, css, width, height, 14, 16, &pagesAt16));
    }

    delete reader;
    clock.restart();
    reader = openReader(engine, window, url);
    const bool reopened = reader && waitForSpreadOnScreen(window, reader);
    const double reopenMs = clock.nsecsElapsed() / 1e6;
    delete reader;

    const double s = median(screenMs);
    const double e = median(engineMs);
    std::printf("long.epub (%d pages at 14 px, %d at 16 px), page %.0f x %.0f, window %d x %d, median of %d runs\n",
                pagesAt14, pagesAt16, width, height, WindowWidth, WindowHeight, Runs);
    std::printf("%-40s %10.1f ms\n", "font size 14 -> 16, new spread on screen", s);
    std::printf("%-40s %10.1f ms\n", "engine layout alone at 16", e);
    std::printf("%-40s %10.2f   (target: within 1.2)\n", "ratio screen / engine", e > 0 ? s / e : -1);
    std::printf("%-40s %10.1f ms (target: under 50)\n", "longest GUI stall during the relayout", median(stallMs));
    std::printf("%-40s %10.1f ms\n", "first open to the first spread", firstOpenMs);
    std::printf("%-40s %10.1f ms (target: under 50)%s\n", "reopen at the same layout", reopenMs, reopened ? "" : "  (failed)");
    const bool failed = !ok || !reopened || std::count(engineMs.begin(), engineMs.end(), -1.0) > 0;
    if (failed)
        std::printf("a run failed\n");
    return failed ? 1 : 0;
}
