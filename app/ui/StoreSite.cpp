/*
 * Works out the shop address afresh on each call from the environment, the ini file and a built-in
 * default, tags it and passes it to the desktop.
 */
#include "ui/StoreSite.h"

#include "store/ServerSettings.h"

#include <QDebug>
#include <QDesktopServices>
#include <QFile>
#include <QSettings>
#include <QUrlQuery>

StoreSite::StoreSite(QObject* parent)
    : QObject(parent)
{
}

QString StoreSite::defaultUrl()
{
    return QStringLiteral("https://lumelo.app/");
}

QUrl StoreSite::siteUrl()
{
    QString configured;
    const QString path = ServerSettings::configFilePath();
    // Without the file the configured value stays empty.
    if (!path.isEmpty() && QFile::exists(path))
        configured = QSettings(path, QSettings::IniFormat).value(QStringLiteral("server/ShopUrl")).toString().trimmed();
    QUrl url(ServerSettings::resolve(qEnvironmentVariable("LUMELO_SHOP_URL").trimmed(), configured, defaultUrl()));
    QUrlQuery query(url);
    // addQueryItem() appends, so an address already carrying utm_source=a would end up with two
    // such items. Other query items are kept.
    query.removeAllQueryItems(QStringLiteral("utm_source"));
    query.addQueryItem(QStringLiteral("utm_source"), QStringLiteral("Desktop"));
    url.setQuery(query);
    return url;
}

bool StoreSite::open() const
{
    const QUrl url = siteUrl();
    if (QDesktopServices::openUrl(url))
        return true;
    qWarning().noquote() << "can't open the store's site [52STS]:" << url.toString();
    return false;
}
