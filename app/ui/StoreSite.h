#pragma once

#include <QObject>
#include <QString>
#include <QUrl>

// The store's web site, opened by the home screen's "Shop" button in the system browser.
// Its address is a setting like the API's: LUMELO_SHOP_URL, else "server/ShopUrl" in the
// data directory's config.ini, else the product's site; the visit is marked as coming from
// the desktop program (utm_source=Desktop). A QML singleton "StoreSite" of lumelo.ui.
// GUI thread.
class StoreSite : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QUrl url READ url CONSTANT)

public:
    explicit StoreSite(QObject* parent = nullptr);

    static QString defaultUrl();
    // The resolved address with the query item utm_source=Desktop (replacing one given).
    static QUrl siteUrl();

    QUrl url() const { return siteUrl(); }
    // Hands the address to the system browser; false when that fails.
    Q_INVOKABLE bool open() const;
};
