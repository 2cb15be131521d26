#pragma once

class QGuiApplication;
class QQmlApplicationEngine;

namespace lumelo {

// The program's QML types and the objects of the engine's root context.
class QmlTypes
{
public:
    // Registers every type of the program, in the order the interface relies on.
    static void registerAll();
    // Places "clipboard" and "UiUtilities" in the root context, initialises the application
    // controller and installs the caching network factory.
    static void setUpEngine(QGuiApplication* app, QQmlApplicationEngine* engine);
};

} // namespace lumelo
