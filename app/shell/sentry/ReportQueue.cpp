/*
 * Stores each event as a JSON file in one folder and turns crash records into such events.
 * prepare() has to run first: it makes the folder and sets m_count, which writing raises, remove()
 * lowers and addLocked() checks against MaxPending. The names pending() returns are the ones
 * read() and remove() take. adoptCrashRecords() builds its events with crashEvent() and stores
 * them through the same addLocked() as add().
 */
#include "shell/sentry/ReportQueue.h"

#include <common/OwnerFiles.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QUuid>

#include <csignal>

namespace lumelo {

namespace {

// SIGBUS is not defined on every platform, hence the #ifdef. A number outside the list, such as
// the 0 of a record without a signal line, gives plain "signal".
QString signalName(int number)
{
    switch (number) {
    case SIGSEGV:
        return QStringLiteral("SIGSEGV");
    case SIGABRT:
        return QStringLiteral("SIGABRT");
#ifdef SIGBUS
    case SIGBUS:
        return QStringLiteral("SIGBUS");
#endif
    case SIGFPE:
        return QStringLiteral("SIGFPE");
    default:
        return QStringLiteral("signal");
    }
}

} // namespace

ReportQueue::ReportQueue(const QString& folder)
    : m_folder(folder)
{
}

bool ReportQueue::prepare()
{
    QMutexLocker lock(&m_mutex);
    if (!common::OwnerFiles::makeFolder(m_folder))
        return false;
    // Reports left by earlier runs count towards the limit too.
    m_count = QDir(m_folder).entryList({QStringLiteral("*.json")}, QDir::Files).size();
    return true;
}

QString ReportQueue::newId()
{
    return QUuid::createUuid().toString(QUuid::Id128);
}

bool ReportQueue::add(const QString& id, const QJsonObject& event)
{
    QMutexLocker lock(&m_mutex);
    return addLocked(id, event);
}

// The caller holds m_mutex. It is not recursive, so adoptCrashRecords(), which already has it,
// would deadlock in add().
bool ReportQueue::addLocked(const QString& id, const QJsonObject& event)
{
    if (m_count >= MaxPending)
        return false;
    // Reports carry what the program logged: readable by the user only, like the logs.
    if (common::OwnerFiles::write(QDir(m_folder).filePath(id + QStringLiteral(".json")),
                                  QJsonDocument(event).toJson(QJsonDocument::Compact))
        != common::OwnerFiles::Write::Written)
        return false;
    ++m_count;
    return true;
}

QStringList ReportQueue::pending() const
{
    QMutexLocker lock(&m_mutex);
    // QDir::Time alone sorts newest first; Reversed puts the oldest in front.
    return QDir(m_folder).entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Time | QDir::Reversed);
}

QByteArray ReportQueue::read(const QString& name) const
{
    QFile file(QDir(m_folder).filePath(name));
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

void ReportQueue::remove(const QString& name)
{
    QMutexLocker lock(&m_mutex);
    // The count falls only when a file was really deleted, so removing a name twice lowers it
    // once.
    if (QFile::remove(QDir(m_folder).filePath(name)) && m_count > 0)
        --m_count;
}

// Lines may be missing, as in a record cut short: number and time then stay 0, and the timestamp
// reads 1970-01-01T00:00:00Z. Where SIGFPE is 8, "signal=8" gives the message "the program ended
// with signal 8 (SIGFPE)".
QJsonObject ReportQueue::crashEvent(const QByteArray& record, int* signalNumber)
{
    int number = 0;
    qint64 time = 0;
    QString release;
    for (const QByteArray& line : record.split('\n')) {
        if (line.startsWith("signal="))
            number = line.mid(7).toInt();
        else if (line.startsWith("time="))
            time = line.mid(5).toLongLong();
        else if (line.startsWith("release="))
            release = QString::fromUtf8(line.mid(8));
    }
    if (signalNumber)
        *signalNumber = number;
    QJsonObject event;
    event.insert(QStringLiteral("level"), QStringLiteral("fatal"));
    event.insert(QStringLiteral("logger"), QStringLiteral("crash"));
    event.insert(QStringLiteral("platform"), QStringLiteral("native"));
    event.insert(QStringLiteral("timestamp"),
                 QDateTime::fromSecsSinceEpoch(time, Qt::UTC).toString(Qt::ISODate));
    if (!release.isEmpty())
        event.insert(QStringLiteral("release"), release);
    event.insert(QStringLiteral("message"),
                 QJsonObject{{QStringLiteral("formatted"),
                              QStringLiteral("the program ended with signal %1 (%2)").arg(number).arg(signalName(number))}});
    return event;
}

QList<int> ReportQueue::adoptCrashRecords()
{
    QMutexLocker lock(&m_mutex);
    QList<int> found;
    const QDir dir(m_folder);
    for (const QString& name : dir.entryList({QStringLiteral("*.crash")}, QDir::Files, QDir::Name)) {
        QFile file(dir.filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        int number = 0;
        const QString id = newId();
        QJsonObject event = crashEvent(file.read(4096), &number);
        event.insert(QStringLiteral("event_id"), id);
        file.close();
        // A full queue still takes the crash: it matters more than any warning.
        if (m_count >= MaxPending)
            --m_count;
        // The record goes only once its event is on disk; after a failed write it stays for a
        // later call.
        if (addLocked(id, event)) {
            QFile::remove(file.fileName());
            found << number;
        }
    }
    return found;
}

} // namespace lumelo
