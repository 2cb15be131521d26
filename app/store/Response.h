#pragma once

#include <QJsonValue>
#include <QMetaType>
#include <QString>
#include <QVariant>

// Result of every store parser, argument of every store callback and signal.
// data holds, by operation: LoginSMSData or LoginSMSFallbackData (login), LoginVerifyData
// (loginVerify), UserData* (checkToken), QList<BookData*> (getBookList), BookExtraData*
// (getBook). Objects are children of the NetController that parsed them until the receiver
// re-parents them. data is invalid unless the code was 2xx.
class Response
{
public:
    QVariant data;
    QString msg;    // the body's "msg" when it is a string
    QString paging; // the body's "paging" when it is a string
    // The answer's "data" as it came (2xx only): the library keeps it on this computer.
    QJsonValue payload;

    // Error code of a request whose answer came with a 2xx status but a body that is not the
    // envelope the request expects (empty, not JSON, no "data"). Outside 1-99 (network errors)
    // and outside the HTTP statuses, so screens show it as a plain error with its number.
    static constexpr int malformedAnswerCode = 1001;

    // Registers Response and the payload records for queued connections and QML.
    static void registerMetaTypes();
};

Q_DECLARE_METATYPE(Response)
