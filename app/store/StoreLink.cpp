#include "store/StoreLink.h"

#include "store/ServerSettings.h"

#include <QtDebug>

bool StoreLink::isAcceptable(const QString& link, const QString& storeBaseUrl)
{
    // Store addresses are read tolerantly (a space in a file name is sent as it is).
    const QUrl url(link, QUrl::TolerantMode);
    if (!ServerSettings::isAcceptable(url.toString(QUrl::FullyEncoded)))
        return false;
    if (url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0)
        return true;
    // Plain http to the loopback host: only a store that is there itself may name it.
    QUrl probe;
    probe.setScheme(QStringLiteral("http"));
    probe.setHost(QUrl(storeBaseUrl).host());
    return !probe.host().isEmpty() && ServerSettings::isAcceptable(probe.toString());
}

QString StoreLink::checked(const QString& link, const QString& storeBaseUrl, const char* what)
{
    if (link.isEmpty() || isAcceptable(link, storeBaseUrl))
        return link;
    qWarning().noquote() << QStringLiteral("refused the %1 address of a store answer, not https [6222SL]: %2")
                                .arg(QLatin1String(what), link);
    return QString();
}

QUrl StoreLink::checkedUrl(const QString& link, const QString& storeBaseUrl, const char* what)
{
    return QUrl(checked(link, storeBaseUrl, what), QUrl::TolerantMode);
}
