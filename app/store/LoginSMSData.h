#pragma once

#include <QMetaType>
#include <QObject>

// Sign-in answer of the SMS and e-mail methods: how many digits the code has.
class LoginSMSData
{
    Q_GADGET

public:
    int code_length = 0;
};

Q_DECLARE_METATYPE(LoginSMSData)
