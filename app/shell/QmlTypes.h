#pragma once

class QGuiApplication;
class QQmlEngine;

namespace lumelo {

// The program's QML types, import paths and the objects of the engine's root context. The
// program and the QML tests set up their engines with these same calls.
class QmlTypes
{
public:
    // Registers every type of the program, in the order the interface relies on.
    static void registerAll();
    // Places "clipboard" and "UiUtilities" in the root context, initialises the application
    // controller and installs the caching network factory.
    static void setUpEngine(QGuiApplication* app, QQmlEngine* engine);
    // "qrc:/" (the program's own modules) and the build's extra import folders.
    static void addImportPaths(QQmlEngine* engine);
};

} // namespace lumelo
