/*
 * Holds the current user's reading settings in memory and mirrors them in QSettings, in one group
 * per user id. setUserId() loads a whole set; each setter changes one value, stores it and emits
 * its signal, ignoring values that are unchanged or out of range.
 */
#include "ReaderPreferences.h"

#include <QSettings>

namespace {
QString groupOf(qint64 userId)
{
    // User 7's paper is thus stored under "readers/7/paper".
    return QStringLiteral("readers/%1").arg(userId);
}

int stepIn(const QSettings& settings, const char* key, int fallback)
{
    const int step = settings.value(QLatin1String(key), fallback).toInt();
    // A stored step outside 0 to 2 gives the fallback: 7 becomes 0 for paper but 1 for margins.
    return step >= 0 && step <= 2 ? step : fallback;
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
    // write() stores nothing for ids of 0 or below, so switching to 0 brings the fallbacks back.
    settings.beginGroup(groupOf(m_userId));
    const int paper = stepIn(settings, "paper", 0);
    const int lineSpacing = stepIn(settings, "lineSpacing", 1);
    const int margins = stepIn(settings, "margins", 1);
    const bool justified = settings.value(QStringLiteral("justified"), false).toBool();
    const int pageLayout = stepIn(settings, "pageLayout", 0);
    // Assigned directly, since the setters would write the loaded values back. Only values that
    // differ between the two users emit a signal.
    if (paper != m_paper) {
        m_paper = paper;
        emit paperChanged();
    }
    if (lineSpacing != m_lineSpacing) {
        m_lineSpacing = lineSpacing;
        emit lineSpacingChanged();
    }
    if (margins != m_margins) {
        m_margins = margins;
        emit marginsChanged();
    }
    if (justified != m_justified) {
        m_justified = justified;
        emit justifiedChanged();
    }
    if (pageLayout != m_pageLayout) {
        m_pageLayout = pageLayout;
        emit pageLayoutChanged();
    }
}

void ReaderPreferences::setPaper(int paper)
{
    if (setStep(&m_paper, paper, "paper"))
        emit paperChanged();
}

void ReaderPreferences::setLineSpacing(int step)
{
    if (setStep(&m_lineSpacing, step, "lineSpacing"))
        emit lineSpacingChanged();
}

void ReaderPreferences::setMargins(int step)
{
    if (setStep(&m_margins, step, "margins"))
        emit marginsChanged();
}

void ReaderPreferences::setJustified(bool justified)
{
    if (justified == m_justified)
        return;
    m_justified = justified;
    write(QStringLiteral("justified"), justified);
    emit justifiedChanged();
}

void ReaderPreferences::setPageLayout(int layout)
{
    if (setStep(&m_pageLayout, layout, "pageLayout"))
        emit pageLayoutChanged();
}

bool ReaderPreferences::setStep(int* field, int value, const char* key)
{
    // Out-of-range values are refused, not clamped: 3 leaves both the field and the settings
    // alone. True tells the caller to emit its own signal.
    if (value < 0 || value > 2 || value == *field)
        return false;
    *field = value;
    write(QLatin1String(key), value);
    return true;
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
