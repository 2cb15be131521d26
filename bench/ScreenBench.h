#pragma once

// Helpers of the benchmarks that drive real screens: wait on the event loop, take a median.

#include "shell/FontLoader.h"
#include "shell/QmlTypes.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QTimer>
#include <QVector>

#include <algorithm>
#include <functional>

namespace bench {

// Turns the event loop until done() holds; false after giveUpMs. It sleeps between events
// (a tick wakes it to look at done()): a loop that spins takes a core from the threads
// being measured.
inline bool waitFor(const std::function<bool()>& done, int giveUpMs = 120000)
{
    QElapsedTimer clock;
    clock.start();
    QTimer tick;
    tick.start(5);
    while (!done()) {
        if (clock.elapsed() > giveUpMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

// The program's fonts, QML types and engine set-up, as the program itself makes them.
inline void setUpQml(QGuiApplication* app, QQmlEngine* engine)
{
    lumelo::FontLoader::load();
    lumelo::QmlTypes::registerAll();
    lumelo::QmlTypes::setUpEngine(app, engine);
    lumelo::QmlTypes::addImportPaths(engine);
}

// -1 for no values.
inline double median(QVector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? -1 : values.at(values.size() / 2);
}

} // namespace bench
