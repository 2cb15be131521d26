/*
 * Holds one reader's place in a book in memory and mirrors it to QSettings. restore() picks the
 * settings group and loads the place; from then on the setters change the members, mark them dirty
 * and signal, and save() writes them back to that same group. Page and position changes also go
 * through turned(), which saves once TurnsPerSave turns have gathered, and the destructor writes
 * what is still unsaved. Without a group from restore(), save() does nothing, so the ids must be
 * set and restore() called before a place can be kept. keptBooks() needs no instance and scans the
 * stored groups of one user.
 */
#include "library/ReadingPosition.h"

#include <common/OwnerFiles.h>

#include <QDebug>
#include <QFile>
#include <QSettings>
#include <QtGlobal>

namespace {
// The tolerance is relative to the smaller value, so only an exact 0 equals 0: a zoom going from 0
// to 1.5 gives 1.5e12 <= 0, which is false, and counts as a change.
bool fuzzyEqual(double a, double b)
{
    return qAbs(a - b) * 1e12 <= qMin(qAbs(a), qAbs(b));
}

// A share of the book or page: at most 1, any negative one unknown (-1).
double shareOrUnknown(double share)
{
    // For example 1.2 becomes 1 and -0.3 becomes -1, so that two unknown shares compare equal in
    // the setters.
    return share < 0 ? -1.0 : qMin(share, 1.0);
}
} // namespace

ReadingPosition::ReadingPosition(QObject* parent)
    : QObject(parent)
{
}

ReadingPosition::~ReadingPosition()
{
    if (m_dirty)
        save();
}

void ReadingPosition::setUserId(qint64 id)
{
    if (id == m_userId)
        return;
    // Leaves m_group alone: a new id decides where the place is stored only at the next restore().
    m_userId = id;
    emit userIdChanged();
}

void ReadingPosition::setBookId(qint64 id)
{
    if (id == m_bookId)
        return;
    m_bookId = id;
    emit bookIdChanged();
}

void ReadingPosition::setProductId(qint64 id)
{
    if (id == m_productId)
        return;
    m_productId = id;
    emit productIdChanged();
}

void ReadingPosition::setFileIdentity(const QString& identity)
{
    if (identity == m_fileIdentity)
        return;
    m_fileIdentity = identity;
    emit fileIdentityChanged();
}

void ReadingPosition::setPage(int page)
{
    if (page == m_page)
        return;
    // The first page reported is where the reader starts, not a turn.
    const bool turn = m_page >= 0;
    m_page = page;
    // Signalled before turned(), so that values set by directly connected handlers, such as the
    // offset, are part of the write this turn may cause.
    emit pageChanged();
    if (turn)
        turned();
    else
        m_dirty = true;
}

void ReadingPosition::setZoom(double zoom)
{
    if (fuzzyEqual(zoom, m_zoom))
        return;
    m_zoom = zoom;
    m_dirty = true;
    emit zoomChanged();
}

void ReadingPosition::setOffset(double offset)
{
    offset = shareOrUnknown(offset);
    if (fuzzyEqual(offset, m_offset))
        return;
    m_offset = offset;
    m_dirty = true;
    emit offsetChanged();
}

void ReadingPosition::setFit(const QString& fit)
{
    if (fit == m_fit)
        return;
    m_fit = fit;
    m_dirty = true;
    emit fitChanged();
}

void ReadingPosition::setPosition(const QString& position)
{
    if (position == m_position)
        return;
    // As with pages, going from empty to a first position is no turn and only marks the place
    // dirty.
    const bool turn = !m_position.isEmpty();
    m_position = position;
    emit positionChanged();
    if (turn)
        turned();
    else
        m_dirty = true;
}

void ReadingPosition::setFontSize(int size)
{
    if (size == m_fontSize)
        return;
    m_fontSize = size;
    m_dirty = true;
    emit fontSizeChanged();
}

void ReadingPosition::setFraction(double fraction)
{
    fraction = shareOrUnknown(fraction);
    if (fuzzyEqual(fraction, m_fraction))
        return;
    m_fraction = fraction;
    m_dirty = true;
    emit fractionChanged();
}

QString ReadingPosition::groupOf(qint64 userId, qint64 bookId, qint64 productId)
{
    return QStringLiteral("reading/%1/%2/%3").arg(userId).arg(bookId).arg(productId);
}

QString ReadingPosition::profileOf(qint64 userId)
{
    // User ids are numbers, so no user's profile can clash with "local".
    return userId > 0 ? QString::number(userId) : QStringLiteral("local");
}

QString ReadingPosition::groupOfFile(qint64 userId, const QString& fileIdentity)
{
    // Both strings go into one arg() call, so a "%1" inside the identity is not taken for a
    // placeholder.
    return QStringLiteral("reading/%1/file/%2").arg(profileOf(userId), fileIdentity);
}

QHash<qint64, ReadingPosition::Kept> ReadingPosition::keptBooks(qint64 userId)
{
    QHash<qint64, Kept> books;
    if (userId <= 0)
        return books;
    QSettings settings;
    settings.beginGroup(QStringLiteral("reading/%1").arg(userId));
    const QStringList bookGroups = settings.childGroups();
    for (const QString& bookGroup : bookGroups) {
        bool ok = false;
        const qint64 bookId = bookGroup.toLongLong(&ok);
        if (!ok || bookId <= 0)
            continue; // the books from the computer ("file")
        settings.beginGroup(bookGroup);
        const QStringList products = settings.childGroups();
        for (const QString& product : products) {
            settings.beginGroup(product);
            Kept kept;
            kept.time = settings.value(QStringLiteral("time")).toDateTime();
            kept.fraction = shareOrUnknown(settings.value(QStringLiteral("fraction"), -1.0).toDouble());
            settings.endGroup();
            // The format read last tells how far the book is read.
            auto it = books.find(bookId);
            // A group without a valid time is passed over. With one format read on Monday and
            // another on Friday, Friday's fraction wins whichever group comes first; on equal
            // times the first one found stays.
            if (kept.time.isValid() && (it == books.end() || it->time < kept.time))
                books.insert(bookId, kept);
        }
        settings.endGroup();
    }
    return books;
}

bool ReadingPosition::restore()
{
    m_group.clear();
    // Unsaved changes are not written here: call save() first to keep them under the old key.
    m_dirty = false;
    m_turns = 0;
    const bool wasFound = m_found;
    m_found = false;
    if (!m_fileIdentity.isEmpty())
        m_group = groupOfFile(m_userId, m_fileIdentity);
    else if (m_userId > 0 && m_bookId > 0 && m_productId > 0)
        m_group = groupOf(m_userId, m_bookId, m_productId);
    if (!m_group.isEmpty()) {
        QSettings settings;
        settings.beginGroup(m_group);
        // save() writes "time" with every place, so its presence marks a stored place even when
        // other values are absent.
        m_found = settings.contains(QStringLiteral("time"));
        if (m_found) {
            m_page = settings.value(QStringLiteral("page"), -1).toInt();
            m_zoom = settings.value(QStringLiteral("zoom"), 0.0).toDouble();
            m_offset = shareOrUnknown(settings.value(QStringLiteral("offset"), -1.0).toDouble());
            m_fit = settings.value(QStringLiteral("fit")).toString();
            m_position = settings.value(QStringLiteral("position")).toString();
            m_fontSize = settings.value(QStringLiteral("fontSize"), 0).toInt();
            m_fraction = shareOrUnknown(settings.value(QStringLiteral("fraction"), -1.0).toDouble());
            m_time = settings.value(QStringLiteral("time")).toDateTime();
            // The signals start only after all the members are read, so a handler does not see the
            // new page with the old zoom.
            emit pageChanged();
            emit zoomChanged();
            emit offsetChanged();
            emit fitChanged();
            emit positionChanged();
            emit fontSizeChanged();
            emit fractionChanged();
            emit timeChanged();
        }
    }
    if (wasFound != m_found)
        emit foundChanged();
    return m_found;
}

void ReadingPosition::save()
{
    // A book closed before it showed a page leaves what was kept before.
    if (m_group.isEmpty() || (m_page < 0 && m_position.isEmpty()))
        return;
    m_dirty = false;
    m_turns = 0;
    m_time = QDateTime::currentDateTimeUtc();
    QSettings settings;
    settings.beginGroup(m_group);
    if (m_page >= 0)
        settings.setValue(QStringLiteral("page"), m_page);
    // A value that is not set is skipped, which leaves what the group already held for it.
    if (m_zoom > 0)
        settings.setValue(QStringLiteral("zoom"), m_zoom);
    if (m_page >= 0 && m_offset >= 0)
        settings.setValue(QStringLiteral("offset"), m_offset);
    if (!m_fit.isEmpty())
        settings.setValue(QStringLiteral("fit"), m_fit);
    if (!m_position.isEmpty())
        settings.setValue(QStringLiteral("position"), m_position);
    if (m_fontSize > 0)
        settings.setValue(QStringLiteral("fontSize"), m_fontSize);
    if (m_fraction >= 0)
        settings.setValue(QStringLiteral("fraction"), m_fraction);
    settings.setValue(QStringLiteral("time"), m_time);
    settings.endGroup();
    // The settings are the user's alone, as the account in them.
    if (!common::OwnerFiles::syncSettings(settings))
        qWarning() << "the reading place could not be stored [39114RP]:" << settings.status();
    emit timeChanged();
}

void ReadingPosition::turned()
{
    m_dirty = true;
    // With TurnsPerSave at 3 the third turn saves, and save() sets the count back to 0.
    if (++m_turns >= TurnsPerSave)
        save();
}
