#pragma once

// Helpers of the benchmarks that drive real screens: wait on the event loop, take a median.

#include "EventLoop.h"
#include "shell/FontLoader.h"
#include "shell/QmlTypes.h"

#include <QGuiApplication>
#include <QQmlEngine>
#include <QVector>

#include <algorithm>

namespace bench {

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
