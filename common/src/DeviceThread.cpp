#include <common/DeviceThread.h>

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QJSEngine>
#include <QDebug>
#include <QList>
#include <QMutex>
#include <QMutexLocker>

#include <algorithm>

namespace common {

namespace {

// Threads not yet reaped: ended ones are deleted when the next starts, the exit waits for
// the rest.
QMutex threadsMutex;
QList<DeviceThread*> threads;

void reapThreads()
{
    QMutexLocker lock(&threadsMutex);
    for (int i = threads.size() - 1; i >= 0; --i) {
        if (threads.at(i)->isFinished())
            delete threads.takeAt(i);
    }
}

void waitForThreads()
{
    QList<DeviceThread*> running;
    {
        QMutexLocker lock(&threadsMutex);
        running.swap(threads);
    }
    // Whoever still holds one is gone with the program: end them all, within one time limit.
    for (DeviceThread* thread : running)
        thread->quit();
    const QDeadlineTimer deadline(DeviceThread::ExitWaitMs);
    for (DeviceThread* thread : running) {
        if (thread->wait(deadline))
            delete thread;
        else
            qWarning() << "a device thread is still busy at exit (6187AGJ-975)";
    }
    // What they sent back to be deleted here: first the calls queued with the move (an object
    // with timers has them registered again here, and the list it passes leaks if dropped),
    // then the deletes.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

DeviceThread::DeviceThread() = default;

DeviceThread* DeviceThread::create(const QString& name)
{
    static const bool registered = [] {
        qAddPostRoutine(waitForThreads);
        return true;
    }();
    Q_UNUSED(registered);
    reapThreads();
    auto* thread = new DeviceThread;
    thread->setObjectName(name);
    thread->m_anchor = new QObject;
    thread->m_anchor->moveToThread(thread);
    {
        QMutexLocker lock(&threadsMutex);
        threads.append(thread);
    }
    thread->start();
    return thread;
}

DeviceThread* DeviceThread::of(const QObject* object)
{
    return object ? qobject_cast<DeviceThread*>(object->thread()) : nullptr;
}

int DeviceThread::runningCount()
{
    QMutexLocker lock(&threadsMutex);
    return int(std::count_if(threads.cbegin(), threads.cend(), [](const DeviceThread* thread) { return !thread->isFinished(); }));
}

bool DeviceThread::hold()
{
    int holds = m_holds.load();
    while (holds > 0) {
        if (m_holds.compare_exchange_weak(holds, holds + 1))
            return true;
    }
    return false;
}

void DeviceThread::release(QObject* kept)
{
    post([this, kept] {
        if (kept)
            m_kept.push_back(kept);
        if (--m_holds == 0) {
            dropKept();
            quit();
        }
    });
}

void DeviceThread::dropKept()
{
    std::vector<QObject*> kept;
    kept.swap(m_kept);
    for (QObject* object : kept) {
        // A device the screens handed around has a script wrapper, which only the script
        // engine's thread may free: such a tree goes back there to be deleted.
        if (QThread* home = scriptThread(object)) {
            // The tree is only moved to die: its timers are dropped here, or the move hands them
            // over in a queued call that the program's exit may never run (and so leaks).
            dropTimers(object);
            object->moveToThread(home);
            object->deleteLater();
        } else {
            delete object;
        }
    }
}

void DeviceThread::dropTimers(QObject* object)
{
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    if (!dispatcher)
        return;
    dispatcher->unregisterTimers(object);
    for (QObject* child : object->findChildren<QObject*>())
        dispatcher->unregisterTimers(child);
}

QThread* DeviceThread::scriptThread(QObject* object)
{
    if (QJSEngine* engine = qjsEngine(object))
        return engine->thread();
    for (QObject* child : object->findChildren<QObject*>()) {
        if (QJSEngine* engine = qjsEngine(child))
            return engine->thread();
    }
    return nullptr;
}

void DeviceThread::run()
{
    exec();
    // Ended by the program's exit: what was posted still runs, so that it frees what it holds.
    QCoreApplication::sendPostedEvents(nullptr, 0);
    dropKept();
    delete m_anchor;
    m_anchor = nullptr;
}

} // namespace common
