#pragma once

#include <QMetaType>
#include <QObject>
#include <QString>

// Verify answer: the session's ticket and who signed in.
class LoginVerifyData
{
    Q_GADGET

public:
    QString avatar_url;
    QString ticket;
    int type = -1;
    qint64 user_id = -1;
    QString username;
};

Q_DECLARE_METATYPE(LoginVerifyData)
