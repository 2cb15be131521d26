#pragma once

#include <folion/FolionExport.h>
#include <folion/Page.h>

#include <QByteArray>
#include <QMutex>
#include <QRectF>
#include <QString>
#include <QVector>
#include <QWaitCondition>

#include <memory>
#include <vector>

namespace folion {

// Engine workers of one fixed-layout book. Each has an engine context of its own, so no
// cache and no lock is shared with another (several threads on one context family spend
// their time waiting for each other's glyph-cache and allocation locks), and opens the book
// once, over a stream of its own, the first time it is lent; it stays until the book goes.
// A worker is lent to one thread at a time. Held by the document and by the jobs running on
// it in a shared pointer: the last one to let go frees the workers.
// Any thread, unless said otherwise; m_mutex guards the free list.
class FOLION_EXPORT PageWorkers
{
public:
    // What a worker opens: a local file by path, else the book's bytes (a copy of the
    // device's, shared by all workers and never written).
    struct Source
    {
        QString path;
        QByteArray bytes;
        QByteArray magic;    // type hint for the engine
        QByteArray password; // of the document's open
    };

    PageWorkers(Source source, int count);
    ~PageWorkers();
    PageWorkers(const PageWorkers&) = delete;
    PageWorkers& operator=(const PageWorkers&) = delete;

    // Workers for a machine with `cores` cores: none below 4 (the document's road is as
    // fast), else one core is left to the document and screens, at most 4.
    static int countFor(int cores);
    // The engine's store of each worker (its cache of fonts, images and objects).
    static const size_t StoreBytes = 16u << 20;
    // Books larger than this are not copied for the workers; they stay on the document's road.
    static const qint64 MaxCopiedBytes = 64 << 20;

    int count() const { return m_count; }
    // Bytes the workers hold for the book besides their engine stores (the copy).
    qint64 sharedBytes() const { return m_source.bytes.size(); }

    // Rectangles of the hits of `text` on page n in page units, grouped as Page::searchHits
    // gives them; *ok false when the worker could not read the page.
    QVector<QVector<QRectF>> searchHits(int n, const QString& text, Page::SearchMode mode, bool* ok);

    struct Worker;
    // A worker, opened, for the calling thread until give(); waits while all are lent. Null
    // when the worker could not open the book.
    Worker* take();
    void give(Worker* worker);

private:
    Source m_source;
    const int m_count;
    QMutex m_mutex;
    QWaitCondition m_returned;
    std::vector<Worker*> m_free;                 // under m_mutex
    std::vector<std::unique_ptr<Worker>> m_all;  // made in the constructor
};

} // namespace folion
