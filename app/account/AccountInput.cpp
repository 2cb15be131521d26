/*
 * Turns typed account text into the single form the store takes, or gives the reason why it
 * cannot. The two static read methods do all the work and the public methods only wrap them: the
 * checking ones pass null and return the code, while the others pass a string that is filled on
 * Valid alone and so comes back empty otherwise. No state is kept between calls.
 */
#include "account/AccountInput.h"

#include <QRegularExpression>

AccountInput::AccountInput(QObject* parent)
    : QObject(parent)
{
}

QString AccountInput::latinDigits(const QString& text)
{
    QString out = text;
    for (QChar& c : out) {
        const ushort u = c.unicode();
        // The offset within the block is the digit's value: U+06F4 minus 0x06F0 is 4, which gives
        // '4'.
        if (u >= 0x06F0 && u <= 0x06F9)
            c = QChar(u - 0x06F0 + '0');
        else if (u >= 0x0660 && u <= 0x0669)
            c = QChar(u - 0x0660 + '0');
    }
    return out;
}

AccountInput::Check AccountInput::readMobile(const QString& typed, QString* number)
{
    QString digits;
    for (const QChar c : latinDigits(typed)) {
        // Separators people write numbers with; directional marks come with pasted Persian text.
        if (c.isSpace() || c == QLatin1Char('-') || c == QLatin1Char('(') || c == QLatin1Char(')')
            || c == QLatin1Char('.') || c.category() == QChar::Other_Format)
            continue;
        digits.append(c);
    }
    // Text made only of separators, such as " - ", ends here as well.
    if (digits.isEmpty())
        return Empty;
    // "+989120000000" loses three characters and gains "0", giving "09120000000"; "9120000000" has
    // ten digits and only gains the zero.
    if (digits.startsWith(QLatin1String("+98")))
        digits.replace(0, 3, QLatin1String("0"));
    else if (digits.startsWith(QLatin1String("0098")))
        digits.replace(0, 4, QLatin1String("0"));
    else if (digits.size() == 10 && digits.startsWith(QLatin1Char('9')))
        digits.prepend(QLatin1Char('0'));
    for (int i = 0; i < digits.size(); ++i) {
        const QChar c = digits.at(i);
        // A number from another country is a number still, only not one the store takes.
        if ((c < QLatin1Char('0') || c > QLatin1Char('9')) && !(i == 0 && c == QLatin1Char('+')))
            return NotDigits;
    }
    // "+441234" passes the loop above, because a leading plus is allowed there, and is turned away
    // here.
    if (digits.size() != 11 || !digits.startsWith(QLatin1Char('0')))
        return WrongLength;
    if (number)
        *number = digits;
    return Valid;
}

AccountInput::Check AccountInput::readEmail(const QString& typed, QString* address)
{
    const QString text = typed.trimmed().toLower();
    if (text.isEmpty())
        return Empty;
    const int at = text.lastIndexOf(QLatin1Char('@'));
    if (at < 0)
        return NoAt;
    const QString domain = text.mid(at + 1);
    static const QRegularExpression domainPattern(
        QStringLiteral("^(?:[a-z0-9](?:[a-z0-9-]*[a-z0-9])?\\.)+[a-z0-9](?:[a-z0-9-]*[a-z0-9])?$"));
    // Tested before the patterns, so that "a@" and "a@localhost" report NoDomain and not
    // Malformed.
    if (domain.isEmpty() || !domain.contains(QLatin1Char('.')))
        return NoDomain;
    // The dot-atom form of the local part; quoted local parts are left to the store's site.
    static const QRegularExpression localPattern(
        QStringLiteral("^[a-z0-9!#$%&'*+/=?^_`{|}~-]+(?:\\.[a-z0-9!#$%&'*+/=?^_`{|}~-]+)*$"));
    if (at == 0 || !localPattern.match(text.left(at)).hasMatch() || !domainPattern.match(domain).hasMatch())
        return Malformed;
    if (address)
        *address = text;
    return Valid;
}

QString AccountInput::mobile(const QString& typed) const
{
    QString number;
    readMobile(typed, &number);
    return number;
}

int AccountInput::checkMobile(const QString& typed) const
{
    return readMobile(typed, nullptr);
}

QString AccountInput::email(const QString& typed) const
{
    QString address;
    readEmail(typed, &address);
    return address;
}

int AccountInput::checkEmail(const QString& typed) const
{
    return readEmail(typed, nullptr);
}
