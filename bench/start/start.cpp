// bench_start: the time from starting a process to its first frame that shows what a person
// waits for: the shelves with covers (a signed-in start, its library kept from the run
// before), the intro page (a signed-out start), and a bare Qt Quick window (the reference),
// each started the same way, as a fresh process, against a local demo store. Prints the
// median of each and the ratios against the bare window.
#include "../ScreenBench.h"
#include "DemoLibrary.h"
#include "DevStore.h"

#include "library/KeptLibrary.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSettings>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

constexpr int Runs = 7;
const QString Mobile = QStringLiteral("09120000000");

const char* const BareWindow = R"(
import QtQuick 2.15
import QtQuick.Window 2.15
Window {
    visible: true
    width: 1000
    height: 800
    color: "#f3f3f3"
    Text { anchors.centerIn: parent; text: "Lumelo" }
}
)";

// What the start waits for, looked at after each frame the window has drawn.
bool shown(QQuickWindow* window, const QString& what)
{
    if (what == QLatin1String("bare"))
        return true;
    QQuickItem* root = window->contentItem();
    if (what == QLatin1String("signed-in")) {
        QQuickItem* shelf = bench::findItem(root, QStringLiteral("shelfList"));
        return bench::seen(bench::findItem(root, QStringLiteral("bookList"))) && shelf && !shelf->childItems().isEmpty();
    }
    QQuickItem* stream = bench::findItem(root, QStringLiteral("iconStream"));
    return bench::seen(stream);
}

// The child: starts as the program does and prints the wall-clock time of the frame.
int child(int argc, char* argv[], const QString& what)
{
    QGuiApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Lumelo"));
    QCoreApplication::setApplicationName(QStringLiteral("Lumelo"));
    QQmlApplicationEngine engine;
    if (what == QLatin1String("bare")) {
        engine.loadData(BareWindow);
    } else {
        bench::setUpQml(&app, &engine);
        engine.setInitialProperties({{QStringLiteral("startMaximized"), false}});
        engine.load(QUrl(QStringLiteral("qrc:/main.qml")));
    }
    if (engine.rootObjects().isEmpty())
        return 1;
    auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().first());
    if (!window)
        return 1;
    bool done = false;
    QObject::connect(window, &QQuickWindow::frameSwapped, window, [&] {
        if (done || !shown(window, what))
            return;
        done = true;
        std::printf("%lld\n", QDateTime::currentMSecsSinceEpoch());
        std::fflush(stdout);
        // Tearing the program down is not what is measured.
        std::_Exit(0);
    });
    if (!bench::waitFor([&] { return done; }, 60000)) {
        std::fprintf(stderr, "bench_start: %s never showed\n", qPrintable(what));
        return 1;
    }
    return 0;
}

// Milliseconds from the process's start to its frame; -1 when it failed.
double measure(const QString& what)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    const qint64 started = QDateTime::currentMSecsSinceEpoch();
    process.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--child"), what});
    if (!process.waitForFinished(90000))
        return -1;
    bool ok = false;
    const qint64 shownAt = process.readAllStandardOutput().trimmed().toLongLong(&ok);
    return ok ? double(shownAt - started) : -1;
}

} // namespace

int main(int argc, char* argv[])
{
    // Children inherit the parent's folders and store: XDG_* and LUMELO_* are set before.
    if (argc == 3 && qstrcmp(argv[1], "--child") == 0)
        return child(argc, argv, QString::fromLocal8Bit(argv[2]));

    QTemporaryDir home;
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
        qputenv(name, QFile::encodeName(home.path() + QLatin1Char('/') + QLatin1String(name)));
    qputenv("LUMELO_TOKEN_STORE", "file");
    QGuiApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Lumelo"));
    QCoreApplication::setApplicationName(QStringLiteral("Lumelo"));

    QTemporaryDir storeDir;
    QString error;
    if (!DemoLibrary::writeDefault(storeDir.path(), &error)) {
        std::fprintf(stderr, "bench_start: %s\n", qPrintable(error));
        return 1;
    }
    DevStore store(storeDir.path());
    store.setQuiet(true);
    store.setFixedCode(QStringLiteral("123456"));
    if (!store.start(0, &error) || !bench::waitFor([&] { return store.isRunning(); }, 10000)) {
        std::fprintf(stderr, "bench_start: the store does not start: %s\n", qPrintable(error));
        return 1;
    }
    qputenv("LUMELO_API_URL", store.baseUrl().toUtf8());
    qputenv("LUMELO_UPDATE_URL", store.updateUrl().toUtf8());

    std::printf("bench start: process start to the first frame that shows it (1000 x 800 window), "
                "median of %d runs each\n", Runs);
    std::fflush(stdout);

    // The signed-out start first, on a fresh account; then a signed-in run keeps the library.
    QVector<double> bare, signedOut, signedIn;
    for (int i = 0; i < Runs; ++i) {
        bare.append(measure(QStringLiteral("bare")));
        signedOut.append(measure(QStringLiteral("signed-out")));
    }
    if (!bench::signIn(Mobile, QStringLiteral("123456"))) {
        std::fprintf(stderr, "bench_start: cannot sign in\n");
        return 1;
    }
    // The first signed-in start fetches the list and keeps it; the measured ones find it.
    measure(QStringLiteral("signed-in"));
    const bool kept = QDir(KeptLibrary::defaultRoot()).exists();
    for (int i = 0; i < Runs; ++i)
        signedIn.append(measure(QStringLiteral("signed-in")));

    const double b = bench::median(bare);
    const double o = bench::median(signedOut);
    const double s = bench::median(signedIn);
    if (b <= 0 || o <= 0 || s <= 0) {
        std::fprintf(stderr, "bench_start: a run failed (%g, %g, %g)\n", b, o, s);
        return 1;
    }
    std::printf("bare Qt Quick window (reference): %7.1f ms\n", b);
    std::printf("signed-out start to the intro:    %7.1f ms  %5.2fx  target <= 2x: %s\n", o, o / b,
                o / b <= 2 ? "met" : "NOT met");
    std::printf("signed-in start to the shelves:   %7.1f ms  %5.2fx  target <= 4x: %s (library kept: %s)\n", s,
                s / b, s / b <= 4 ? "met" : "NOT met", kept ? "yes" : "no");
    return 0;
}
