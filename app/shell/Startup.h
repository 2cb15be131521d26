#pragma once

#include <QString>

namespace lumelo {

// The program's main routine: search path, names, data folder, logging, graphics set-up,
// application object, fonts, QML types and engine, root file and the event loop.
// Runs on the main thread.
class Startup
{
public:
    // 1 when a library path cannot be prepared, -1 when the root object cannot be created,
    // otherwise the event loop's result.
    static int run(int argc, char** argv);

    // The executable's full path from the operating system; empty when unavailable.
    static QString executablePath();
    // The extra QML import list: " -D" and ";" separate entries; empty entries are dropped.
    static QStringList splitImportList(const QString& list);
    // The root file: "qrc:/main.qml", or the file named by LUMELO_TEST_ROOT_QML for tests.
    static QString rootUrl();

private:
    // Answers --help and --version; returns true when the program should stop with 0.
    static bool answerInformationOptions(int argc, char** argv);
};

} // namespace lumelo
