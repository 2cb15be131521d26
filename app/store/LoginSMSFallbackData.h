#pragma once

#include <QMetaType>
#include <QObject>
#include <QString>

// Sign-in answer of the fallback method: the user texts code to sms_number himself.
class LoginSMSFallbackData
{
    Q_GADGET

public:
    QString code;
    QString sms_number;
};

Q_DECLARE_METATYPE(LoginSMSFallbackData)
