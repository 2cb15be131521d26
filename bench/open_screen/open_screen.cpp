// bench_open_screen: what the screens add to opening a book. Each case goes from "open this
// URL" to page 0 on screen in the real reader (Reader.qml under Xvfb: the book session, PDF
// reader, page view, the frame that shows the image). Beside it, in the same run, the engine
// alone: the session's file and container, the engine's open, page 0 loaded and rendered at
// the size the screen shows it.
#include "reader/BookSession.h"
#include "../ScreenBench.h"

#include <common/Error.h>
#include <folion/Folion.h>
#include <folion/Page.h>
#include <folion/RenderResult.h>
#include <httpserver/HttpTestServer.h>

#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <functional>
#include <memory>

using bench::median;
using bench::waitFor;

namespace {

constexpr int Runs = 5;
// Page 0 of large.pdf at the reader's first zoom (2.0): 1224 x 1584.
constexpr double Zoom = 2.0;

// List views parent their delegates as items only, which QObject::findChild does not see.
QQuickItem* findItem(QQuickItem* root, const QString& name)
{
    if (!root)
        return nullptr;
    if (root->objectName() == name)
        return root;
    const auto children = root->childItems();
    for (QQuickItem* child : children) {
        if (QQuickItem* found = findItem(child, name))
            return found;
    }
    return nullptr;
}

// The engine alone, from the URL to page 0 rendered; -1 on failure. The book's session makes
// the road (file, container, engine on the book's thread); the engine is driven there.
double engineOnly(const QUrl& url)
{
    QElapsedTimer clock;
    clock.start();
    BookSession session;
    session.setUrl(url);
    session.open();
    if (!waitFor([&] { return session.hasContent() || session.state() == BookSession::Failed; }) || !session.hasContent())
        return -1;
    folion::Folion* engine = session.roadEngine();
    auto done = std::make_shared<std::atomic<int>>(0); // 1 rendered, 2 failed
    QMetaObject::invokeMethod(engine, [engine, device = session.roadDevice(), mime = session.roadMime(), done] {
        QObject::connect(engine, &folion::Folion::loadingDocumentFailed, engine, [done] { *done = 2; });
        QObject::connect(engine, &folion::Folion::documentLoaded, engine, [engine, done] {
            common::Error error;
            folion::Page* page = engine->createPage(error, 0);
            if (!page) {
                *done = 2;
                return;
            }
            QObject::connect(page, &folion::Page::loadingPageFailed, page, [done] { *done = 2; });
            QObject::connect(page, &folion::Page::pageLoaded, page, [page, done] {
                const QSize size = page->defaultSize();
                const bool ok = !page->render(QSize(qRound(size.width() * Zoom), qRound(size.height() * Zoom)), 1, 1).isNull();
                *done = ok ? 1 : 2;
            });
            page->loadPage();
        });
        common::Error error;
        engine->loadDoc(error, device, mime, QStringLiteral("bench"));
        if (error.isError())
            *done = 2;
    }, Qt::QueuedConnection);
    const bool finished = waitFor([&] { return *done != 0; });
    const double ms = clock.nsecsElapsed() / 1e6;
    return finished && *done == 1 ? ms : -1;
}

// The real reader screen, from load() to the first frame that shows page 0; -1 on failure.
double onScreen(QQmlEngine& engine, QQuickWindow& window, const QUrl& url)
{
    QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/Reader.qml")));
    if (!component.isReady()) {
        std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
        return -1;
    }
    QElapsedTimer clock;
    clock.start();
    QObject* object = component.beginCreate(engine.rootContext());
    auto* reader = qobject_cast<QQuickItem*>(object);
    reader->setProperty("source", url);
    reader->setParentItem(window.contentItem());
    reader->setSize(window.size());
    component.completeCreate();
    QMetaObject::invokeMethod(reader, "load");
    bool shown = false;
    bool swapped = false;
    const auto connection = QObject::connect(&window, &QQuickWindow::frameSwapped, [&] { swapped = shown; });
    const bool done = waitFor([&] {
        QQuickItem* wrapper = findItem(reader, QStringLiteral("page0"));
        QQuickItem* view = findItem(wrapper, QStringLiteral("pageView"));
        shown = view && view->property("loadState").toInt() == 3;
        return swapped;
    });
    const double ms = clock.nsecsElapsed() / 1e6;
    QObject::disconnect(connection);
    delete reader;
    return done ? ms : -1;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication::setOrganizationName(QStringLiteral("Lumelo"));
    QCoreApplication::setApplicationName(QStringLiteral("LumeloBench"));
    QGuiApplication app(argc, argv);
    QQmlEngine engine;
    bench::setUpQml(&app, &engine);

    const QString fixtures = qEnvironmentVariable("LUMELO_FIXTURES", QStringLiteral("fixtures"));
    const QString pdf = QDir(fixtures).absoluteFilePath(QStringLiteral("large.pdf"));
    QTemporaryDir dir;
    const QString zel = dir.filePath(QStringLiteral("large.zel"));
    QProcess zelpack;
    zelpack.start(QCoreApplication::applicationDirPath() + QStringLiteral("/zelpack"), {pdf, zel});
    if (!QFileInfo::exists(pdf) || !zelpack.waitForFinished(60000) || zelpack.exitCode() != 0) {
        std::fprintf(stderr, "bench_open_screen: needs %s and the zelpack program\n", qPrintable(pdf));
        return 1;
    }
    testsupport::HttpTestServer server;
    if (!server.start()) {
        std::fprintf(stderr, "bench_open_screen: the file server does not start\n");
        return 1;
    }
    // A remote book over a link of 4 MB/s, as a good home connection.
    testsupport::HttpFileOptions remote;
    remote.bytesPerSecond = 4 * 1000 * 1000;

    QQuickWindow window;
    window.resize(1280, 900);
    window.show();

    struct Case
    {
        const char* name;
        QString local;
        bool remote;
    };
    const Case cases[] = {
        {"local pdf", pdf, false},
        {"local container", zel, false},
        {"remote pdf", pdf, true},
        {"remote container", zel, true},
    };
    std::printf("large.pdf (320 pages, %lld KiB), page 0 at %.1fx, median of %d runs; remote at 4 MB/s\n",
                QFileInfo(pdf).size() / 1024, Zoom, Runs);
    std::printf("%-18s %12s %12s %12s\n", "case", "engine ms", "screen ms", "added ms");
    bool ok = true;
    int serial = 0;
    for (const Case& c : cases) {
        QVector<double> engineMs;
        QVector<double> screenMs;
        for (int run = 0; run < Runs; ++run) {
            // A fresh path each time: nothing comes from an earlier run.
            const auto urlOf = [&] {
                if (!c.remote)
                    return QUrl::fromLocalFile(c.local);
                const QString path = QStringLiteral("/%1/%2").arg(++serial).arg(QFileInfo(c.local).fileName());
                server.serveFile(path, c.local, remote);
                return server.url(path);
            };
            engineMs.append(engineOnly(urlOf()));
            screenMs.append(onScreen(engine, window, urlOf()));
        }
        const bool failed = std::count(engineMs.begin(), engineMs.end(), -1.0) + std::count(screenMs.begin(), screenMs.end(), -1.0) > 0;
        const double e = median(engineMs);
        const double s = median(screenMs);
        std::printf("%-18s %12.1f %12.1f %12.1f%s\n", c.name, e, s, s - e, failed ? "  (a run failed)" : "");
        ok = ok && !failed;
    }
    std::printf("target: the screens add under 100 ms\n");
    server.stop();
    return ok ? 0 : 1;
}
