#pragma once

#include <common/CommonExport.h>

#include <QByteArray>
#include <QFileDevice>
#include <QString>

class QSettings;

namespace common {

// Files and folders that hold the user's data (accounts, books, notes, reports): the user's
// alone, whatever the umask. Folders are 0700 and files 0600; a file is written whole or not
// at all (a temporary file beside it, given its mode before any byte, then renamed over it),
// so a program killed at any moment leaves the old file or the new one.
// Any thread; the file system is the only state.
class COMMON_EXPORT OwnerFiles
{
public:
    static constexpr QFileDevice::Permissions FolderMode =
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
    static constexpr QFileDevice::Permissions FileMode = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

    // Makes path and every folder from root down to it, and gives each of them, root too,
    // to the user alone. path is root or below it. False when a folder could not be made.
    static bool makeFolders(const QString& root, const QString& path);
    // The same for one folder: makes it (with its parents) and gives it to the user alone.
    static bool makeFolder(const QString& path);

    enum class Write { Written, NotOpened, NotCommitted };
    // Replaces the file at path with data, whole or not at all; the folder must exist. On
    // failure the old file stays as it was and error, when given, gets the reason.
    static Write write(const QString& path, const QByteArray& data, QString* error = nullptr);

    // Gives an existing file to the user alone (a file that was written another way, or by
    // an older program); false when it is not there or its mode could not be set.
    static bool restrictToOwner(const QString& path);

    // Writes the settings out into a file of the user's alone: a settings file that is not
    // there yet is made empty with that mode first, so the settings are never readable by
    // others, not even for a moment. False when they could not be written.
    static bool syncSettings(QSettings& settings);
};

} // namespace common
