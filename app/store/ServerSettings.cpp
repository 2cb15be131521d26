/*
 * Picks the server addresses and time limits for store requests. The getters hand an environment
 * value and a config.ini value to a shared check and fall back to a built-in default. Nothing is
 * kept between calls, so each call reads its sources again. Addresses pass through resolve() and
 * isAcceptable() before withSlash() completes them, so the slash is added to the fallback too.
 */
#include "store/ServerSettings.h"

#include <QDir>
#include <QHostAddress>
#include <QNetworkReply>
#include <QSettings>
#include <QStandardPaths>
#include <QUrl>
#include <QtDebug>

namespace {

QString withSlash(QString url)
{
    if (!url.endsWith(QLatin1Char('/')))
        url += QLatin1Char('/');
    return url;
}

// A missing file, a missing key and a blank value all come back as an empty string, which the
// callers take as "not set".
QString configured(const char* key)
{
    const QString path = ServerSettings::configFilePath();
    if (path.isEmpty() || !QFile::exists(path))
        return QString();
    QSettings settings(path, QSettings::IniFormat);
    return settings.value(QLatin1String(key)).toString().trimmed();
}

} // namespace

QString ServerSettings::defaultApiUrl()
{
    return QStringLiteral("https://api.lumelo.app:7070/fa_IR/");
}

QString ServerSettings::defaultUpdateUrl()
{
    return QStringLiteral("https://update.lumelo.app/desktop/windows/x86/repo/");
}

QString ServerSettings::configFilePath()
{
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    return dir.isEmpty() ? QString() : dir + QStringLiteral("/config.ini");
}

QString ServerSettings::apiBaseUrl()
{
    return withSlash(resolve(qEnvironmentVariable("LUMELO_API_URL").trimmed(), configured("server/ApiUrl"),
                             defaultApiUrl()));
}

QString ServerSettings::updateBaseUrl()
{
    return withSlash(resolve(qEnvironmentVariable("LUMELO_UPDATE_URL").trimmed(), configured("server/UpdateUrl"),
                             defaultUpdateUrl()));
}

// The header holds the code as a plain number; the build stops here if Qt's value differs from it.
static_assert(ServerSettings::timeoutErrorCode == QNetworkReply::TimeoutError, "one timeout code for every request");

int ServerSettings::transferTimeoutMs()
{
    bool ok = false;
    // ok is false when the variable is unset or not a number, and only then is config.ini read. A
    // variable set to 50 therefore gives 30000, whatever the file says.
    int value = qEnvironmentVariableIntValue("LUMELO_NETWORK_TIMEOUT_MS", &ok);
    if (!ok)
        value = configured("network/TimeoutMs").toInt(&ok);
    return ok && value >= 100 ? value : defaultTransferTimeoutMs;
}

int ServerSettings::requestDeadlineMs()
{
    bool ok = false;
    int value = qEnvironmentVariableIntValue("LUMELO_REQUEST_DEADLINE_MS", &ok);
    if (!ok)
        value = configured("network/DeadlineMs").toInt(&ok);
    return ok && value >= 100 ? value : defaultRequestDeadlineMs;
}

QString ServerSettings::resolve(const QString& environment, const QString& configuredValue, const QString& fallback)
{
    for (const QString& candidate : {environment, configuredValue}) {
        if (candidate.isEmpty())
            continue;
        if (isAcceptable(candidate))
            return candidate;
        // Only a non-empty refused value is logged; an unset source is skipped silently.
        qWarning() << "server address ignored, not https nor loopback http [5521SRV]:" << candidate;
    }
    return fallback;
}

bool ServerSettings::isAcceptable(const QString& url)
{
    const QUrl parsed(url, QUrl::StrictMode);
    if (!parsed.isValid() || parsed.host().isEmpty())
        return false;
    const QString scheme = parsed.scheme().toLower();
    if (scheme == QLatin1String("https"))
        return true;
    if (scheme != QLatin1String("http"))
        return false;
    if (parsed.host().compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    // No name lookup happens: a host name other than localhost gives a null address and is
    // refused.
    const QHostAddress address(parsed.host());
    return !address.isNull() && address.isLoopback();
}
