/*
 * Sets a header's starting properties and splits "key|value" texts.
 */
#include "ContainerHeader.h"

namespace zel_reader {

ContainerHeader::ContainerHeader()
{
    properties.insert(QStringLiteral("view-type"), QStringLiteral("text"));
}

ContainerHeader::Pair ContainerHeader::splitKeyValue(const QString& text)
{
    const int first = text.indexOf(QLatin1Char('|'));
    if (first < 0)
        return {text, QString()};
    const int second = text.indexOf(QLatin1Char('|'), first + 1);
    // "a|b|c" has bars at 1 and 3, giving "a" and "b"; without a bar the value is empty.
    const int end = second < 0 ? text.size() : second;
    return {text.left(first), text.mid(first + 1, end - first - 1)};
}

} // namespace zel_reader
