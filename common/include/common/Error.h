#pragma once

#include <common/CommonExport.h>

#include <QMetaType>
#include <QObject>
#include <QString>

namespace common {

// An error value: a code above 0 is a failure, 0 or below is success.
// Operations that can fail take one by reference, clear it and fill it; asynchronous
// failures carry a copy in their failure signal. Copying copies code and message only
// (never the parent or the connections).
class COMMON_EXPORT Error : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int code READ code NOTIFY changed)
    Q_PROPERTY(QString message READ message NOTIFY changed)

public:
    explicit Error(QObject* parent = nullptr);
    Error(int code, const QString& message);
    Error(const Error& other);
    Error& operator=(const Error& other);
    ~Error() override;

    int code() const { return m_code; }
    QString message() const { return m_message; }

    // Setters do not emit: callers set what they need, then emit changed() once.
    void setCode(int code) { m_code = code; }
    void setMessage(const QString& message) { m_message = message; }
    void set(int code, const QString& message);
    // Copies code and message from other and emits changed().
    void assign(const Error& other);

    // code 0, empty message; emits changed() when something was set.
    Q_INVOKABLE void clear();

    bool isError() const { return m_code > 0; }

    // Equal when code and message are equal (case-sensitive).
    bool operator==(const Error& other) const;
    bool operator!=(const Error& other) const { return !(*this == other); }

signals:
    void changed();

private:
    int m_code = 0;
    QString m_message;
};

COMMON_EXPORT QDebug operator<<(QDebug debug, const Error& error);

// Registers "common::Error" (by value) and common::Error* with the meta-type system.
COMMON_EXPORT void registerErrorMetaTypes();

} // namespace common

Q_DECLARE_METATYPE(common::Error)
