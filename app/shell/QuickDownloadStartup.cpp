#include "shell/quickdownload/QuickDownloadMaster.h"

#include <QCoreApplication>

namespace {

void registerQuickDownload()
{
    lumelo::QuickDownloadMaster::registerTypes();
}

} // namespace

// Linked as an object into every QML host: a static initializer in lumelo_core would be dropped by the linker.
Q_COREAPP_STARTUP_FUNCTION(registerQuickDownload)
