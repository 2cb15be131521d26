/*
 * Builds network managers with a disk cache and clears that cache on request from any thread.
 * create() records the newest manager and cache under m_mutex; clearCache() copies the pair under
 * the same lock, then clears on the thread the cache lives in. The atomic s_instance lets callers
 * find the factory.
 */
#include "ui/CachedNetFactory.h"

#include <QDebug>
#include <QMetaObject>
#include <QMutexLocker>
#include <QNetworkAccessManager>
#include <QNetworkDiskCache>
#include <QStandardPaths>
#include <QThread>

std::atomic<CachedNetFactory*> CachedNetFactory::s_instance{nullptr};

namespace {

void clearNow(QNetworkAccessManager* manager, QNetworkDiskCache* cache)
{
    qDebug() << "cache is cleared" << cache->cacheSize();
    if (QAbstractNetworkCache* managerCache = manager->cache())
        managerCache->clear();
    qDebug() << "cache is cleared" << cache->cacheSize();
}

} // namespace

CachedNetFactory::CachedNetFactory()
{
    s_instance.store(this);
}

CachedNetFactory::~CachedNetFactory()
{
    CachedNetFactory* self = this;
    // Resets the pointer only if it still names this factory, so a newer one stays registered.
    s_instance.compare_exchange_strong(self, nullptr);
}

CachedNetFactory* CachedNetFactory::instance()
{
    return s_instance.load();
}

QNetworkAccessManager* CachedNetFactory::create(QObject* parent)
{
    QNetworkAccessManager* manager = newManager(parent);
    QMutexLocker locker(&m_mutex);
    // A later create() replaces the pair, so clearCache() reaches only the newest manager.
    m_manager = manager;
    m_cache = qobject_cast<QNetworkDiskCache*>(manager->cache());
    return manager;
}

QNetworkAccessManager* CachedNetFactory::newManager(QObject* parent)
{
    auto* manager = new QNetworkAccessManager(parent);
    // Owned by the manager and deleted with it.
    auto* cache = new QNetworkDiskCache(manager);
    const QString directory =
        QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/disk_cache/");
    qDebug() << "network disk cache:" << directory;
    cache->setCacheDirectory(directory);
    cache->setMaximumCacheSize(MaximumCacheSize);
    manager->setCache(cache);
    return manager;
}

void CachedNetFactory::clearCache()
{
    QPointer<QNetworkAccessManager> manager;
    QPointer<QNetworkDiskCache> cache;
    {
        QMutexLocker locker(&m_mutex);
        manager = m_manager;
        cache = m_cache;
    }
    if (!manager || !cache)
        return;
    // A manager made on a loader thread lives there; its cache is not safe to touch from here.
    if (cache->thread() == QThread::currentThread()) {
        clearNow(manager, cache);
        return;
    }
    // Queued to the cache's thread. The QPointers are tested again there, as either object may be
    // gone by then.
    QMetaObject::invokeMethod(
        cache.data(),
        [manager, cache]() {
            if (manager && cache)
                clearNow(manager, cache);
        },
        Qt::QueuedConnection);
}
