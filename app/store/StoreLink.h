#pragma once

#include <QString>
#include <QUrl>

// The addresses a store answer names (covers, avatars, book files) are fetched later without
// asking: only https ones are taken, and http ones to the loopback host when the store itself
// is on the loopback host (a local development store). Anything else, a file: address or
// plain http to another host, is refused with a warning and becomes empty.
// Any thread (no state).
class StoreLink
{
public:
    static bool isAcceptable(const QString& link, const QString& storeBaseUrl);
    // link when acceptable or empty; else empty, and a warning naming what it was for.
    static QString checked(const QString& link, const QString& storeBaseUrl, const char* what);
    static QUrl checkedUrl(const QString& link, const QString& storeBaseUrl, const char* what);
};
