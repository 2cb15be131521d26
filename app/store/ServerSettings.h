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

    // How long a transfer may go without progress before it ends with timeoutErrorCode():
    // LUMELO_NETWORK_TIMEOUT_MS, else "network/TimeoutMs" in config.ini, else 30 s.
    // Values below 100 ms are ignored, so a typo cannot make every request fail.
    static int transferTimeoutMs();
    static constexpr int defaultTransferTimeoutMs = 30000;
    // How long one store request may take in all, however steadily its bytes arrive:
    // LUMELO_REQUEST_DEADLINE_MS, else "network/DeadlineMs" in config.ini, else 120 s.
    // Values below 100 ms are ignored. A request past it ends with timeoutErrorCode.
    static int requestDeadlineMs();
    static constexpr int defaultRequestDeadlineMs = 120000;
    // The network error code (1-99) every request reports when it times out:
    // QNetworkReply::TimeoutError.
    static constexpr int timeoutErrorCode = 4;

    // The data directory's config.ini.
    static QString configFilePath();

    // The first acceptable of the candidates (environment, configuration), else fallback.
    static QString resolve(const QString& environment, const QString& configured, const QString& fallback);
    // https with a host, or http on 127.0.0.1, ::1 or localhost.
    static bool isAcceptable(const QString& url);
};
