/*
 * Unpacks the fonts on the first read of the folder property and answers from memory afterwards.
 * The outcome is kept either way, so one object does not retry after a failure. The QML type is
 * registered while the application object is being constructed, before any QML that imports it is
 * loaded.
 */
#include "EpubFontFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QtQml>

namespace {

const char* const fontNames[] = {"Vazirmatn-Regular.ttf", "Vazirmatn-Bold.ttf"};

// A file that is already there with the resource's size is taken as it is.
bool writeCopy(const QString& resource, const QString& target)
{
    QFile source(resource);
    if (!source.open(QIODevice::ReadOnly)) {
        qCritical().noquote() << QStringLiteral("epub fonts: can not read %1 [58201EF]").arg(resource);
        return false;
    }
    // A missing target has size 0 and so is written.
    if (QFileInfo(target).size() == source.size())
        return true;
    // The data goes to a temporary file that replaces the target only on commit, so a failed or
    // short write leaves no half-written font under the final name.
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly) || out.write(source.readAll()) != source.size() || !out.commit()) {
        qCritical().noquote() << QStringLiteral("epub fonts: can not write %1: %2 [58202EF]").arg(target, out.errorString());
        return false;
    }
    return true;
}

void registerEpubFontFiles()
{
    // The engine takes ownership of the object made here.
    qmlRegisterSingletonType<EpubFontFiles>("lumelo.readers", 1, 0, "EpubFontFiles",
                                            [](QQmlEngine*, QJSEngine*) -> QObject* { return new EpubFontFiles; });
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(registerEpubFontFiles)

EpubFontFiles::EpubFontFiles(QObject* parent)
    : QObject(parent)
{
}

QString EpubFontFiles::folder() const
{
    if (m_tried)
        return m_folder;
    m_tried = true;
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/epub-fonts");
    if (!QDir().mkpath(dir)) {
        qCritical().noquote() << QStringLiteral("epub fonts: can not make %1 [58200EF]").arg(dir);
        return m_folder;
    }
    for (const char* name : fontNames) {
        if (!writeCopy(QStringLiteral(":/fonts/") + QLatin1String(name), dir + QLatin1Char('/') + QLatin1String(name)))
            return m_folder;
    }
    // Set only after both files are in place; the earlier returns give an empty folder.
    m_folder = dir;
    return m_folder;
}
