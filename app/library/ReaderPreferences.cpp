#include "ReaderPreferences.h"

#include <QSettings>

namespace {
QString groupOf(qint64 userId)
{
    return QStringLiteral("readers/%1").arg(userId);
}
} // namespace

ReaderPreferences::ReaderPreferences(QObject* parent)
    : QObject(parent)
{
}

void ReaderPreferences::setUserId(qint64 userId)
{
    if (userId == m_userId)
        return;
    m_userId = userId;
    emit userIdChanged();
    QSettings settings;
    settings.beginGroup(groupOf(m_userId));
    const int paper = qBound(0, settings.value(QStringLiteral("paper"), 0).toInt(), 2);
    if (paper != m_paper) {
        m_paper = paper;
        emit paperChanged();
    }
}

void ReaderPreferences::setPaper(int paper)
{
    if (paper < 0 || paper > 2 || paper == m_paper)
        return;
    m_paper = paper;
    write(QStringLiteral("paper"), paper);
    emit paperChanged();
}

void ReaderPreferences::write(const QString& key, const QVariant& value) const
{
    // Someone not signed in reads on the program's defaults.
    if (m_userId <= 0)
        return;
    QSettings settings;
    settings.beginGroup(groupOf(m_userId));
    settings.setValue(key, value);
}
