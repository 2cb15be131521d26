/*
 * Installs a Qt message handler that copies each message into a list shared under a mutex, then
 * passes it to the handler that was there before.
 */
#include "LogCapture.h"

#include <QMutex>
#include <QMutexLocker>

namespace {

QMutex mutex;
QStringList captured; // guarded by mutex
QtMessageHandler previous = nullptr;

void capture(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    {
        // The lock ends with this block, so the earlier handler runs without it and may log
        // itself.
        QMutexLocker lock(&mutex);
        captured.append(message);
    }
    if (previous)
        previous(type, context, message);
}

} // namespace

LogCapture::LogCapture(QObject* parent)
    : QObject(parent)
{
    // The list is global and may still hold messages from an earlier instance.
    clear();
    previous = qInstallMessageHandler(capture);
}

LogCapture::~LogCapture()
{
    qInstallMessageHandler(previous);
    previous = nullptr;
}

bool LogCapture::contains(const QString& text) const
{
    QMutexLocker lock(&mutex);
    for (const QString& line : qAsConst(captured)) {
        if (line.contains(text))
            return true;
    }
    return false;
}

QStringList LogCapture::lines() const
{
    QMutexLocker lock(&mutex);
    return captured;
}

void LogCapture::clear()
{
    QMutexLocker lock(&mutex);
    captured.clear();
}
