#pragma once

#include <QDateTime>
#include <QJsonValue>
#include <QString>
#include <QUrl>

// The conversions from store JSON values to data-object fields. They never fail: a value
// of another type gives the empty value, so a sloppy answer fills what it can.
class PayloadValue
{
public:
    // A string, else empty.
    static QString text(const QJsonValue& value);
    // A number with an integral value within 32 bits, else 0 (numeric text gives 0 too).
    static int integer(const QJsonValue& value);
    // Through a variant: numbers rounded, numeric text parsed, true 1, else 0.
    static qint64 int64(const QJsonValue& value);
    // A number, else 0.
    static double real(const QJsonValue& value);
    // true or false, else false.
    static bool boolean(const QJsonValue& value);
    // text, parsed tolerantly.
    static QUrl url(const QJsonValue& value);
    // text in Qt's text date format ("Mon May 1 10:00:00 2023"), else invalid.
    static QDateTime date(const QJsonValue& value);
    // text read as a decimal number, else 0.
    static double textToReal(const QJsonValue& value);
    static int textToInt(const QJsonValue& value);
};
