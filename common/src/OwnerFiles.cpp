#include <common/OwnerFiles.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSettings>

namespace common {

bool OwnerFiles::makeFolders(const QString& root, const QString& path)
{
    const QString relative = QDir(root).relativeFilePath(path);
    // Never a folder above the root: it may be anybody's.
    if (relative == QLatin1String("..") || relative.startsWith(QLatin1String("../")) || !makeFolder(root))
        return false;
    QString at = root;
    for (const QString& part : relative.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (part == QLatin1String("."))
            continue;
        at += QLatin1Char('/') + part;
        if (!makeFolder(at))
            return false;
    }
    return true;
}

bool OwnerFiles::makeFolder(const QString& path)
{
    if (path.isEmpty() || !QDir().mkpath(path))
        return false;
    QFile::setPermissions(path, FolderMode);
    return true;
}

OwnerFiles::Write OwnerFiles::write(const QString& path, const QByteArray& data, QString* error)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = file.errorString();
        return Write::NotOpened;
    }
    // The temporary file, before anything is in it; the rename keeps its mode.
    file.setPermissions(FileMode);
    file.write(data);
    // commit() syncs the bytes to the disk before the rename.
    if (!file.commit()) {
        if (error)
            *error = file.errorString();
        return Write::NotCommitted;
    }
    return Write::Written;
}

bool OwnerFiles::restrictToOwner(const QString& path)
{
    return QFileInfo::exists(path) && QFile::setPermissions(path, FileMode);
}

bool OwnerFiles::syncSettings(QSettings& settings)
{
    const QString path = settings.fileName();
    if (!path.isEmpty() && !QFileInfo::exists(path) && QDir().mkpath(QFileInfo(path).absolutePath())) {
        // The settings writer keeps the mode of the file it replaces.
        QFile file(path);
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            file.setPermissions(FileMode);
    }
    settings.sync();
    restrictToOwner(path);
    return settings.status() == QSettings::NoError;
}

} // namespace common
