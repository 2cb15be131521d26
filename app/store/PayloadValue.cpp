/*
 * Reads JSON values into C++ and Qt types without reporting errors. The URL, date and numeric-text
 * readers build on text(), so a value that is not a string reaches them as an empty string.
 */
#include "store/PayloadValue.h"

#include <QVariant>

#include <cmath>
#include <limits>

QString PayloadValue::text(const QJsonValue& value)
{
    return value.isString() ? value.toString() : QString();
}

int PayloadValue::integer(const QJsonValue& value)
{
    if (!value.isDouble())
        return 0;
    const double d = value.toDouble();
    // 3.0 gives 3, while 3.5 and 2147483648 give 0. The range test has to come before the cast,
    // which is undefined for a double outside int.
    if (!std::isfinite(d) || std::trunc(d) != d || d < std::numeric_limits<int>::min()
        || d > std::numeric_limits<int>::max())
        return 0;
    return static_cast<int>(d);
}

qint64 PayloadValue::int64(const QJsonValue& value)
{
    if (value.isDouble()) {
        // Out of range would be undefined in the variant's rounding.
        const double d = value.toDouble();
        // The limit lies just under 2^63, about 9.223e18, so whatever passes fits a qint64 after
        // rounding.
        if (!std::isfinite(d) || std::fabs(d) >= 9.2e18)
            return 0;
    }
    return value.toVariant().toLongLong();
}

double PayloadValue::real(const QJsonValue& value)
{
    return value.isDouble() ? value.toDouble() : 0.0;
}

bool PayloadValue::boolean(const QJsonValue& value)
{
    return value.isBool() && value.toBool();
}

QUrl PayloadValue::url(const QJsonValue& value)
{
    return QUrl(text(value), QUrl::TolerantMode);
}

QDateTime PayloadValue::date(const QJsonValue& value)
{
    return QDateTime::fromString(text(value), Qt::TextDate);
}

double PayloadValue::textToReal(const QJsonValue& value)
{
    return text(value).toDouble();
}

int PayloadValue::textToInt(const QJsonValue& value)
{
    return text(value).toInt();
}
