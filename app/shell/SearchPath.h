#pragma once

#include <QByteArray>
#include <QString>

namespace lumelo {

// The process library search path (PATH) and the directory names that go into it.
// All functions run on the main thread before any other thread exists.
class SearchPath
{
public:
    // Joins base and addition the Windows way: every "/" becomes "\" and one "\" goes between
    // them unless the base is empty or ends in a separator or the addition is empty or begins
    // with "\".
    static QString joinWindows(const QString& base, const QString& addition);
    // The same joining rules with the platform's own separator ("/" here), for the running program.
    static QString joinNative(const QString& base, const QString& addition);

    // Everything before the last "\" or "/" of a full path; the whole path when it holds neither.
    static QString directoryOf(const QString& executablePath);

    // Appends directory to PATH after listSeparator. On failure writes the reason
    // ("PATH doesn't exist!", "Failed to allocate memory!", "Failed to update PATH variable!")
    // to standard error and returns false.
    static bool append(const QString& directory, char listSeparator);
    // The platform's list separator: ";" on Windows, ":" elsewhere.
    static char listSeparator();

private:
    static QString join(const QString& base, const QString& addition, QChar separator);
};

} // namespace lumelo
