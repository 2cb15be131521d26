#pragma once

#include <QMutex>
#include <QPointer>
#include <QQmlNetworkAccessManagerFactory>

#include <atomic>

class QNetworkAccessManager;
class QNetworkDiskCache;

// Gives the QML engine network access managers that share a 100 MiB disk cache under the
// per-user cache folder. Remembers the manager and cache it created last, so that the
// application controller can clear the cache. One instance lives for the whole process.
class CachedNetFactory : public QQmlNetworkAccessManagerFactory
{
public:
    CachedNetFactory();
    ~CachedNetFactory() override;

    // The instance created last, or null. Any thread.
    static CachedNetFactory* instance();

    // Runs on the engine's GUI thread and on its loader threads; the manager belongs to parent.
    QNetworkAccessManager* create(QObject* parent) override;
    // A manager on the same disk cache that clearCache does not know of (the cover loader's:
    // its threads have no event loop to clear it on). Any thread; it belongs to parent.
    static QNetworkAccessManager* newManager(QObject* parent);

    // Clears the cache created last, on the thread that owns it. Nothing when none exists.
    // GUI thread.
    void clearCache();

    static constexpr qint64 MaximumCacheSize = 104857600;

private:
    static std::atomic<CachedNetFactory*> s_instance;

    QMutex m_mutex;
    QPointer<QNetworkAccessManager> m_manager; // guarded by m_mutex
    QPointer<QNetworkDiskCache> m_cache;       // guarded by m_mutex
};
