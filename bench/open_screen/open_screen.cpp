// bench_open_screen: what the screens add to opening a book.
// First, from a click to page 0 on screen in the real program (main.qml in a fresh process,
// signed in to a local demo store): a click on the "Opened files" entry of the 6.5 MB manual
// (a book on this computer, the road a kept copy takes), against bench_open's road for the
// same file plus one display frame; and a click on a cover whose book the store serves at
// 2.5 MB/s (details, then the download), against bench_open's road for the same link, with
// the bytes received before the page. Both references are measured in the same run.
// Then, from "open this URL" to page 0 on screen in Reader.qml alone under Xvfb, against
// the engine alone: the session's file and container, the engine's open, page 0 loaded and
// rendered at the size the screen shows it.
#include "reader/BookSession.h"
#include "../FirstPage.h"
#include "../ScreenBench.h"

#include "DemoLibrary.h"
#include "DevStore.h"

#include <common/Error.h>
#include <folion/Folion.h>
#include <folion/Page.h>
#include <folion/RenderResult.h>
#include <httpserver/HttpTestServer.h>

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>

using bench::median;
using bench::waitFor;

namespace {

constexpr int Runs = 5;
// Page 0 of large.pdf at the reader's first zoom (2.0): 1224 x 1584.
constexpr double Zoom = 2.0;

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
        QQuickItem* wrapper = bench::findItem(reader, QStringLiteral("page0"));
        QQuickItem* view = bench::findItem(wrapper, QStringLiteral("pageView"));
        shown = view && view->property("loadState").toInt() == 3;
        return swapped;
    });
    const double ms = clock.nsecsElapsed() / 1e6;
    QObject::disconnect(connection);
    delete reader;
    return done ? ms : -1;
}


// ---- From a click in the real program.

constexpr int ClickRuns = 9;
const char* const Manual = "/usr/share/R/doc/manual/fullrefman.pdf";
const QString Mobile = QStringLiteral("09120000000");
constexpr qint64 ClickBook = 101;
constexpr qint64 RemoteRate = 2500000;

// The child: the program as it starts, signed in; it clicks what `mode` names and prints
// "milliseconds bytes" from the click to the frame that shows page 0 ("remember" opens the
// local book once, so that "Opened files" lists it).
int clickChild(int argc, char** argv, const QString& mode, const QString& argument)
{
    QGuiApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Lumelo"));
    QCoreApplication::setApplicationName(QStringLiteral("Lumelo"));
    QQmlApplicationEngine engine;
    bench::setUpQml(&app, &engine);
    engine.setInitialProperties({{QStringLiteral("startMaximized"), false}});
    engine.load(QUrl(QStringLiteral("qrc:/main.qml")));
    auto* window = engine.rootObjects().isEmpty() ? nullptr : qobject_cast<QQuickWindow*>(engine.rootObjects().first());
    if (!window)
        return 1;
    QQuickItem* root = window->contentItem();
    const bool local = mode != QLatin1String("remote");
    const QString readerName = local ? QStringLiteral("localBookReader") : QStringLiteral("reader");
    QElapsedTimer clock;
    if (mode == QLatin1String("remember")) {
        clock.start();
        QMetaObject::invokeMethod(window, "openLocalBook", Q_ARG(QVariant, QUrl::fromLocalFile(argument)));
    } else {
        // The home page settled, with the target in view and drawn.
        const QString target = local ? QStringLiteral("openedFile0") : QStringLiteral("book_%1").arg(ClickBook);
        QQuickItem* item = nullptr;
        if (!bench::waitFor([&] {
                QQuickItem* content = bench::findItem(root, QStringLiteral("homeContent"));
                item = bench::findItem(root, target);
                return content && content->opacity() >= 1 && bench::seen(item)
                    && (local || item->property("loaded").toBool());
            }, 60000)) {
            std::fprintf(stderr, "bench_open_screen: %s never showed\n", qPrintable(target));
            return 1;
        }
        QSignalSpy frames(window, &QQuickWindow::frameSwapped);
        window->update();
        frames.wait(5000);
        const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        // The click is delivered at once: what it sets up in its handlers counts too.
        clock.start();
        QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
    }
    bool shown = false;
    bool swapped = false;
    qint64 bytes = -1;
    QObject::connect(window, &QQuickWindow::frameSwapped, window, [&] { swapped = swapped || shown; });
    const bool done = bench::waitFor([&] {
        QQuickItem* reader = bench::findItem(root, readerName);
        QQuickItem* view = bench::findItem(bench::findItem(reader, QStringLiteral("page0")), QStringLiteral("pageView"));
        if (!shown && bench::seen(view) && view->property("loadState").toInt() == 3) {
            shown = true;
            QObject* session = reader->property("session").value<QObject*>();
            bytes = session ? session->property("receivedBytes").toLongLong() : -1;
        }
        return swapped;
    }, 60000);
    const double ms = clock.nsecsElapsed() / 1e6;
    if (!done) {
        std::fprintf(stderr, "bench_open_screen: page 0 never showed after the click (%s)\n", qPrintable(mode));
        return 1;
    }
    std::printf("%.1f %lld\n", ms, bytes);
    std::fflush(stdout);
    // Tearing the program down is not what is measured.
    std::_Exit(0);
}

struct Click
{
    double ms = -1;
    qint64 bytes = -1;
};

Click runChild(const QString& mode, const QString& argument)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--click"), mode, argument});
    Click click;
    if (!process.waitForFinished(120000) || process.exitCode() != 0)
        return click;
    const QStringList parts = QString::fromLatin1(process.readAllStandardOutput()).simplified().split(QLatin1Char(' '));
    if (parts.size() == 2) {
        click.ms = parts.at(0).toDouble();
        click.bytes = parts.at(1).toLongLong();
    }
    return click;
}

// The interval between frames of a window that draws every frame.
double frameMs(QQuickWindow& window)
{
    QVector<double> intervals;
    QElapsedTimer clock;
    clock.start();
    double last = -1;
    const auto connection = QObject::connect(&window, &QQuickWindow::frameSwapped, &window, [&] {
        const double now = clock.nsecsElapsed() / 1e6;
        if (last >= 0)
            intervals.append(now - last);
        last = now;
        window.update();
    }, Qt::QueuedConnection);
    window.update();
    bench::waitFor([&] { return intervals.size() >= 30; }, 20000);
    QObject::disconnect(connection);
    return median(intervals);
}

// The book the click opens, served from `link` under a product id of its own: nothing kept
// from an earlier run answers for it.
bool pointBookAt(DevStore& store, const QUrl& link, qint64 productId, qint64 size)
{
    const QString path = store.dataDir() + QStringLiteral("/store.json");
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QJsonObject data = QJsonDocument::fromJson(file.readAll()).object();
    file.close();
    QJsonArray books = data.value(QStringLiteral("books")).toArray();
    for (int i = 0; i < books.size(); ++i) {
        QJsonObject book = books.at(i).toObject();
        if (book.value(QStringLiteral("id")).toVariant().toLongLong() != ClickBook)
            continue;
        QJsonArray products = book.value(QStringLiteral("products")).toArray();
        QJsonObject product = products.at(0).toObject();
        product.remove(QStringLiteral("file"));
        product.insert(QStringLiteral("product_id"), productId);
        product.insert(QStringLiteral("download_link"), link.toString());
        product.insert(QStringLiteral("file_size"), size);
        products.replace(0, product);
        book.insert(QStringLiteral("products"), products);
        books.replace(i, book);
    }
    data.insert(QStringLiteral("books"), books);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(QJsonDocument(data).toJson()) < 0)
        return false;
    file.close();
    return store.reload();
}

// Both click cases with their references; false when a target is missed or a run failed.
bool fromAClick(QQuickWindow& window, testsupport::HttpTestServer& server, DevStore& store)
{
    const QString manual = QString::fromLatin1(Manual);
    if (!QFileInfo::exists(manual)) {
        std::printf("click cases skipped: %s is missing (Debian package r-doc-pdf)\n", Manual);
        return true;
    }
    if (runChild(QStringLiteral("remember"), manual).ms < 0) {
        std::printf("click cases: the local book did not open\n");
        return false;
    }
    testsupport::HttpFileOptions rate;
    rate.bytesPerSecond = RemoteRate;
    QVector<double> localRoad, frames, localClick, remoteRoad, remoteClick, remoteRoadMb, remoteClickMb;
    bool failed = false;
    for (int run = 0; run < ClickRuns; ++run) {
        const bench::RoadOpen road = bench::openByRoad(QUrl::fromLocalFile(manual));
        localRoad.append(road.ok ? road.ms : -1);
        frames.append(frameMs(window));
        const Click local = runChild(QStringLiteral("local"), manual);
        localClick.append(local.ms);

        const QString roadPath = QStringLiteral("/road/%1/manual.pdf").arg(run);
        server.serveFile(roadPath, manual, rate);
        const bench::RoadOpen remote = bench::openByRoad(server.url(roadPath));
        remoteRoad.append(remote.ok ? remote.ms : -1);
        remoteRoadMb.append(double(remote.bytes) / 1e6);
        const QString clickPath = QStringLiteral("/click/%1/manual.pdf").arg(run);
        server.serveFile(clickPath, manual, rate);
        if (!pointBookAt(store, server.url(clickPath), 900000 + run, QFileInfo(manual).size())) {
            std::printf("click cases: the store's book can not be pointed at the file\n");
            return false;
        }
        const Click click = runChild(QStringLiteral("remote"), QString());
        remoteClick.append(click.ms);
        remoteClickMb.append(double(click.bytes) / 1e6);
        failed = failed || !road.ok || !remote.ok || local.ms < 0 || click.ms < 0;
    }
    const double lr = median(localRoad), f = median(frames), lc = median(localClick);
    const double rr = median(remoteRoad), rc = median(remoteClick);
    const double rrb = median(remoteRoadMb), rcb = median(remoteClickMb);
    const bool localMet = lc <= 1.2 * (lr + f);
    const bool remoteMet = rc <= rr + 100 && rcb <= 1.1 * rrb;
    std::printf("from a click to page 0 on screen, the manual (%.1f MB), median of %d runs\n",
                QFileInfo(manual).size() / 1e6, ClickRuns);
    std::printf("  on this computer: click %.1f ms; road %.1f ms + a frame %.1f ms = %.1f ms; ratio %.2f"
                " (target <= 1.2: %s)\n", lc, lr, f, lr + f, lc / (lr + f), localMet ? "met" : "NOT met");
    std::printf("  remote at 2.5 MB/s: click %.1f ms, road %.1f ms, added %.1f ms (target <= 100: %s);"
                " received before the page %.2f MB, road %.2f MB, ratio %.2f (target <= 1.1: %s)\n",
                rc, rr, rc - rr, rc - rr <= 100 ? "met" : "NOT met", rcb, rrb, rcb / rrb, rcb <= 1.1 * rrb ? "met" : "NOT met");
    if (failed)
        std::printf("  (a run failed)\n");
    return !failed && localMet && remoteMet;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && qstrcmp(argv[1], "--click") == 0)
        return clickChild(argc, argv, QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    // The click cases' program gets folders, an account and a store of its own.
    QTemporaryDir home;
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
        qputenv(name, QFile::encodeName(home.path() + QLatin1Char('/') + QLatin1String(name)));
    qputenv("LUMELO_TOKEN_STORE", "file");
    QCoreApplication::setOrganizationName(QStringLiteral("Lumelo"));
    QCoreApplication::setApplicationName(QStringLiteral("Lumelo"));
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

    QTemporaryDir storeDir;
    QString error;
    if (!DemoLibrary::writeDefault(storeDir.path(), &error)) {
        std::fprintf(stderr, "bench_open_screen: %s\n", qPrintable(error));
        return 1;
    }
    DevStore store(storeDir.path());
    store.setQuiet(true);
    store.setFixedCode(QStringLiteral("123456"));
    if (!store.start(0, &error) || !waitFor([&] { return store.isRunning(); }, 10000)) {
        std::fprintf(stderr, "bench_open_screen: the store does not start: %s\n", qPrintable(error));
        return 1;
    }
    qputenv("LUMELO_API_URL", store.baseUrl().toUtf8());
    qputenv("LUMELO_UPDATE_URL", store.updateUrl().toUtf8());
    if (!bench::signIn(Mobile, QStringLiteral("123456"))) {
        std::fprintf(stderr, "bench_open_screen: cannot sign in\n");
        return 1;
    }
    bool ok = fromAClick(window, server, store);
    std::printf("\n");
    std::fflush(stdout);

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
