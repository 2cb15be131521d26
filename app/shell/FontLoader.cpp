/*
 * Registers the font files of a folder with Qt's font database, then maps some family names onto
 * others so that text asking for a missing family still gets a suitable font. A rejected file is
 * logged and skipped, so one bad font does not stop the rest.
 */
#include "shell/FontLoader.h"

#include <QDebug>
#include <QDir>
#include <QFont>
#include <QFontDatabase>

namespace lumelo {

int FontLoader::load(const QString& folder, int expected)
{
    qDebug() << "loading fonts...";
    const QStringList files = QDir(folder).entryList({QStringLiteral("*.ttf"), QStringLiteral("*.otf")},
                                                     QDir::Files, QDir::Unsorted);
    if (files.size() < expected)
        qWarning() << "it seems that there is some missing fonts";
    int added = 0;
    for (const QString& file : files) {
        qDebug().noquote() << "registering" << file;
        // Folder and file name are joined as they are: ":/fonts/" and "a.ttf" give
        // ":/fonts/a.ttf". A negative id means rejection.
        if (QFontDatabase::addApplicationFont(folder + file) < 0) {
            qWarning().noquote() << "a font couldn't be loaded:" << file;
            continue;
        }
        ++added;
    }
    addSubstitutions();
    return added;
}

void FontLoader::addSubstitutions()
{
    const QString text = QStringLiteral("Vazirmatn");
    for (const char* family : {"Sahel", "IRANSans", "IRANYekan", "IRANYekanMobile"})
        QFont::insertSubstitution(QLatin1String(family), text);
    QFont::insertSubstitution(QStringLiteral("Font Awesome 5 Pro"), QStringLiteral("Font Awesome 5 Free"));
}

} // namespace lumelo
