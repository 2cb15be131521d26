/*
 * Holds an error as a code and a message in a QObject that can still be copied like a value.
 * Copies take the two fields but neither parent nor connections. Only assign() and clear() emit
 * changed(); set() and operator= are silent.
 */
#include <common/Error.h>

#include <QDebug>

namespace common {

Error::Error(QObject* parent)
    : QObject(parent)
{
}

Error::Error(int code, const QString& message)
    : QObject(nullptr)
    , m_code(code)
    , m_message(message)
{
}

Error::Error(const Error& other)
    : QObject(nullptr)
    , m_code(other.m_code)
    , m_message(other.m_message)
{
}

Error& Error::operator=(const Error& other)
{
    m_code = other.m_code;
    m_message = other.m_message;
    return *this;
}

Error::~Error() = default;

void Error::set(int code, const QString& message)
{
    m_code = code;
    m_message = message;
}

// Emits even when the new value equals the old one.
void Error::assign(const Error& other)
{
    *this = other;
    emit changed();
}

void Error::clear()
{
    // Read before the fields are reset, so clearing an empty error emits nothing.
    const bool wasSet = m_code != 0 || !m_message.isEmpty();
    m_code = 0;
    m_message.clear();
    if (wasSet)
        emit changed();
}

bool Error::operator==(const Error& other) const
{
    return m_code == other.m_code && m_message == other.m_message;
}

QDebug operator<<(QDebug debug, const Error& error)
{
    // Restores the caller's spacing once nospace() has changed it.
    QDebugStateSaver saver(debug);
    debug.nospace() << "Error(" << error.code() << ", " << error.message() << ')';
    return debug;
}

void registerErrorMetaTypes()
{
    qRegisterMetaType<common::Error>("common::Error");
    qRegisterMetaType<common::Error*>("common::Error*");
}

// Registered on load so that queued connections carrying an Error work in every program.
static const int s_registered = [] {
    registerErrorMetaTypes();
    return 0;
}();

} // namespace common
