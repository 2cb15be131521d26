#pragma once

#include "store/NetController.h"
#include "store/Response.h"

#include <QJsonDocument>
#include <QJsonValue>

class BookData;
class BookExtraData;
class UserData;

// The parsers of the store's answers. Each reads "msg" and "paging" and, only for a 2xx
// code, the payload under "data". Objects they build are children of parent (the NetController).
// Addresses in the payload (covers, avatars, book files) pass StoreLink against baseUrl, the
// address of the store that answered; refused ones become empty.
class StoreParsers
{
public:
    // The common frame: payload(dataValue) fills data when code is 2xx.
    static Response frame(int code, const QJsonDocument& document,
                          const std::function<QVariant(const QJsonValue& data)>& payload);

    static Response login(NetController::LoginMethod method, int code, const QJsonDocument& document);
    static Response verify(int code, const QJsonDocument& document, const QString& baseUrl = QString());
    static Response user(QObject* parent, int code, const QJsonDocument& document, const QString& baseUrl = QString());
    static Response bookList(QObject* parent, int code, const QJsonDocument& document,
                             const QString& baseUrl = QString());
    static Response book(QObject* parent, int code, const QJsonDocument& document, const QString& baseUrl = QString());

    // The payload builders, on the value under "data".
    static UserData* userData(const QJsonValue& data, QObject* parent, const QString& baseUrl = QString());
    static QList<BookData*> books(const QJsonValue& data, QObject* parent, const QString& baseUrl = QString());
    static BookExtraData* extraData(const QJsonValue& data, QObject* parent, const QString& baseUrl = QString());
};
