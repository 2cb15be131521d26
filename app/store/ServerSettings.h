#pragma once

#include <QString>

// Addresses of the store's servers. Each one is, in order of precedence: an environment
// variable (LUMELO_API_URL, LUMELO_UPDATE_URL), a key of the section "server" in the
// data directory's config.ini ("ApiUrl", "UpdateUrl"), or the product's value.
// Only https addresses are taken, and http ones on the loopback host (local test servers
// need no TLS); any other value is logged and the next source is used.
// Any thread (reads only).
class ServerSettings
{
public:
    static QString defaultApiUrl();
    static QString defaultUpdateUrl();

    // Always ends with "/", so endpoint paths can be appended.
    static QString apiBaseUrl();
    static QString updateBaseUrl();

    // The data directory's config.ini.
    static QString configFilePath();

    // The first acceptable of the candidates (environment, configuration), else fallback.
    static QString resolve(const QString& environment, const QString& configured, const QString& fallback);
    // https with a host, or http on 127.0.0.1, ::1 or localhost.
    static bool isAcceptable(const QString& url);
};
