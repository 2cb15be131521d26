/*
 * Builds folder names and adds them to the PATH of the running process, where later library
 * searches and child processes can find them. Both public joining functions use one private join()
 * and differ only in the separator. Errors go straight to stderr, so append() does not depend on a
 * logger being set up.
 */
#include "shell/SearchPath.h"

#include <QDir>

#include <cstdio>
#include <cstdlib>
#include <new>

namespace lumelo {

QString SearchPath::join(const QString& base, const QString& addition, QChar separator)
{
    QString b = base;
    QString a = addition;
    b.replace(QLatin1Char('/'), separator);
    a.replace(QLatin1Char('/'), separator);
    // With "/" as separator, "/opt/app" and "lib" need one added and give "/opt/app/lib";
    // "/opt/app" and "/lib/" bring their own and give "/opt/app/lib/".
    const bool baseOpen = !b.isEmpty() && !b.endsWith(QLatin1Char('\\')) && !b.endsWith(QLatin1Char('/'));
    const bool additionOpen = !a.isEmpty() && !a.startsWith(separator);
    if (baseOpen && additionOpen)
        return b + separator + a;
    return b + a;
}

QString SearchPath::joinWindows(const QString& base, const QString& addition)
{
    return join(base, addition, QLatin1Char('\\'));
}

QString SearchPath::joinNative(const QString& base, const QString& addition)
{
    return join(base, addition, QDir::separator());
}

QString SearchPath::directoryOf(const QString& executablePath)
{
    // lastIndexOf() gives -1 for an absent character, so the larger index is the last separator of
    // either kind: "/opt/app/lumelo" is cut at 8 and leaves "/opt/app".
    const int cut = qMax(executablePath.lastIndexOf(QLatin1Char('\\')), executablePath.lastIndexOf(QLatin1Char('/')));
    return cut < 0 ? executablePath : executablePath.left(cut);
}

char SearchPath::listSeparator()
{
#ifdef Q_OS_WIN
    return ';';
#else
    return ':';
#endif
}

bool SearchPath::append(const QString& directory, char listSeparator)
{
    // qgetenv cannot tell an empty PATH from a missing one.
    const char* old = std::getenv("PATH");
    if (!old) {
        std::fputs("PATH doesn't exist!\n", stderr);
        return false;
    }
    QByteArray value;
    try {
        // The local 8-bit form is what the loader reads; QFile::encodeName keeps non-ASCII folders intact.
        value = QByteArray(old) + listSeparator + QFile::encodeName(directory);
    } catch (const std::bad_alloc&) {
        std::fputs("Failed to allocate memory!\n", stderr);
        return false;
    }
    if (!qputenv("PATH", value)) {
        std::fputs("Failed to update PATH variable!\n", stderr);
        return false;
    }
    return true;
}

} // namespace lumelo
