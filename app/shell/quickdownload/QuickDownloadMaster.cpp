/*
 * Gives the Download elements one shared network access manager and registers both QML types.
 * instance() creates the singleton, and provide() hands that same object to the QML engine.
 */
#include "shell/quickdownload/QuickDownloadMaster.h"

#include "shell/quickdownload/QuickDownload.h"

#include <QCoreApplication>
#include <QQmlEngine>

namespace lumelo {

QuickDownloadMaster::QuickDownloadMaster(QObject* parent)
    : QObject(parent)
{
}

QuickDownloadMaster* QuickDownloadMaster::instance()
{
    // The QPointer turns null when the application object deletes its child.
    static QPointer<QuickDownloadMaster> master;
    if (!master)
        master = new QuickDownloadMaster(QCoreApplication::instance());
    return master;
}

QObject* QuickDownloadMaster::provide(QQmlEngine*, QJSEngine*)
{
    QuickDownloadMaster* master = instance();
    // Without this the QML engine would take ownership and delete the singleton.
    QQmlEngine::setObjectOwnership(master, QQmlEngine::CppOwnership);
    return master;
}

void QuickDownloadMaster::registerTypes()
{
    qmlRegisterType<QuickDownload>(Uri, 1, 0, "Download");
    qmlRegisterSingletonType<QuickDownloadMaster>(Uri, 1, 0, "QuickDownloadMaster", &QuickDownloadMaster::provide);
}

QNetworkAccessManager* QuickDownloadMaster::networkAccessManager()
{
    // If the caller deletes its manager, m_manager turns null and m_own takes over.
    if (m_manager)
        return m_manager;
    if (!m_own)
        m_own = new QNetworkAccessManager(this);
    return m_own;
}

void QuickDownloadMaster::setNetworkAccessManager(QNetworkAccessManager* manager)
{
    if (m_manager == manager)
        return;
    m_manager = manager;
    emit networkAccessManagerChanged();
}

} // namespace lumelo
