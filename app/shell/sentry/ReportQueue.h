#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QMutex>
#include <QString>
#include <QStringList>

namespace lumelo {

// The folder of queued reports: one "<id>.json" event per file, and "*.crash" records left by
// a fatal signal. Thread: any; every member function takes m_mutex.
class ReportQueue
{
public:
    // More reports than this are dropped until some were sent: a machine without a server
    // must not fill its disk with warnings.
    static constexpr int MaxPending = 200;

    explicit ReportQueue(const QString& folder);

    // Creates the folder (owner only) and counts what it holds. False when it cannot be made.
    bool prepare();
    QString folder() const { return m_folder; }

    // Writes the event atomically; false when full or on a write error.
    bool add(const QString& id, const QJsonObject& event);
    // Queued event files, oldest first.
    QStringList pending() const;
    QByteArray read(const QString& name) const;
    void remove(const QString& name);

    // Turns every crash record into a fatal event; returns the signal numbers found.
    QList<int> adoptCrashRecords();
    // The event for a crash record ("signal=N\ntime=T\nrelease=R\n").
    static QJsonObject crashEvent(const QByteArray& record, int* signalNumber);
    // A new event id: 32 hex digits.
    static QString newId();

private:
    bool addLocked(const QString& id, const QJsonObject& event);

    const QString m_folder;
    mutable QMutex m_mutex;
    int m_count = 0; // guarded by m_mutex
};

} // namespace lumelo
