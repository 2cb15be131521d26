/*
 * Copies a text while leaving out the parts of addresses that may hold secrets. redact() looks for
 * "://", walks back over the scheme, then forward through authority, path and the rest, and
 * appends only the pieces to keep. Two positions drive it: copied marks where the input still has
 * to be copied from, found the separator being handled.
 */
#include "shell/UrlRedaction.h"

namespace lumelo {

namespace {

bool isSchemeChar(QChar c)
{
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
           || (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('+') || c == QLatin1Char('-')
           || c == QLatin1Char('.');
}

// Where an address ends in running text: white space, quotes and angle brackets.
bool endsAddress(QChar c)
{
    return c.isSpace() || c == QLatin1Char('"') || c == QLatin1Char('\'') || c == QLatin1Char('<')
           || c == QLatin1Char('>');
}

} // namespace

QString UrlRedaction::redact(const QString& text)
{
    const QLatin1String separator("://");
    int found = text.indexOf(separator);
    if (found < 0)
        return text;
    QString out;
    out.reserve(text.size());
    int copied = 0;
    while (found >= 0) {
        int schemeStart = found;
        while (schemeStart > 0 && isSchemeChar(text.at(schemeStart - 1)))
            --schemeStart;
        const int size = text.size();
        int next = found + separator.size();
        // Without a scheme that begins with a letter this is not taken for an address; copied
        // stays put, so the passed text goes out with the next piece or the tail.
        if (schemeStart == found || !text.at(schemeStart).isLetter()) {
            found = text.indexOf(separator, next);
            continue;
        }
        out += text.midRef(copied, next - copied);
        // Authority: only what follows the last "@" is kept.
        int authorityEnd = next;
        while (authorityEnd < size && !endsAddress(text.at(authorityEnd)) && text.at(authorityEnd) != QLatin1Char('/')
               && text.at(authorityEnd) != QLatin1Char('?') && text.at(authorityEnd) != QLatin1Char('#'))
            ++authorityEnd;
        const int at = text.lastIndexOf(QLatin1Char('@'), authorityEnd - 1);
        const int hostStart = at >= next ? at + 1 : next;
        int pathEnd = authorityEnd;
        while (pathEnd < size && !endsAddress(text.at(pathEnd)) && text.at(pathEnd) != QLatin1Char('?')
               && text.at(pathEnd) != QLatin1Char('#'))
            ++pathEnd;
        out += text.midRef(hostStart, pathEnd - hostStart);
        int end = pathEnd;
        while (end < size && !endsAddress(text.at(end)))
            ++end;
        copied = end;
        found = text.indexOf(separator, end);
    }
    out += text.midRef(copied);
    return out;
}

} // namespace lumelo
