#pragma once

#include <QFileInfo>
#include <QLibrary>
#include <QStringList>

// Mesa's software driver is unloaded at exit, and the leak checker then takes the blocks
// that only its globals still point to for leaks of an unknown module. Loaded once more
// and never unloaded, they stay reachable. Harmless where the driver is not there.
inline void pinGlDriver()
{
    const QStringList candidates{
        QStringLiteral("/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so"),
        QStringLiteral("/usr/lib/dri/swrast_dri.so"),
    };
    for (const QString& path : candidates) {
        if (!QFileInfo::exists(path))
            continue;
        static QLibrary driver;
        driver.setFileName(path);
        driver.setLoadHints(QLibrary::PreventUnloadHint);
        driver.load();
        return;
    }
}
