#pragma once

#include <QObject>
#include <QString>

// Reads what a person types as their account before anything goes to the store: a mobile
// number in Latin, Persian or Arabic-Indic digits, with spaces, dashes or brackets and a
// leading +98 or 0098, becomes the store's form "09xxxxxxxxx"; an e-mail address is trimmed
// and lower-cased. A text that cannot be an account gets the reason, so the screen can say
// it without a request. Pure functions; any thread.
class AccountInput : public QObject
{
    Q_OBJECT

public:
    enum Check {
        Valid = 0,
        Empty,
        // A number with letters or other signs in it.
        NotDigits,
        // Digits, but not 0 and ten more.
        WrongLength,
        NoAt,
        NoDomain,
        // An address the store cannot take (spaces, two @, bad characters).
        Malformed
    };
    Q_ENUM(Check)

    explicit AccountInput(QObject* parent = nullptr);

    // The number as the store knows it, or empty when check is not Valid.
    Q_INVOKABLE QString mobile(const QString& typed) const;
    Q_INVOKABLE int checkMobile(const QString& typed) const;
    // The address as sent, or empty when check is not Valid.
    Q_INVOKABLE QString email(const QString& typed) const;
    Q_INVOKABLE int checkEmail(const QString& typed) const;

    // Persian and Arabic-Indic digits as Latin digits; other characters as they are.
    static QString latinDigits(const QString& text);

private:
    static Check readMobile(const QString& typed, QString* number);
    static Check readEmail(const QString& typed, QString* address);
};
