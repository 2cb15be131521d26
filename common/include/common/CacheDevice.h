#pragma once

#include <common/CommonExport.h>

#include <QByteArray>
#include <QHash>
#include <QIODevice>
#include <QPointer>

#include <list>

namespace common {

// Read-only, seekable device that serves `source` through an LRU cache of fixed-size
// blocks, at most `cacheBytes` of them. Only complete blocks are cached: while the
// source is still receiving, a block that is partly there is served as far as it goes
// and read again next time. A read that covers whole blocks that are not cached streams
// them straight from the source, without caching. size() is the source's size.
// Reads never block.
// The source's thread.
class COMMON_EXPORT CacheDevice : public QIODevice
{
    Q_OBJECT

public:
    CacheDevice(QIODevice* source, uint cacheBytes, uint blockBytes = 65536, QObject* parent = nullptr);

    bool open(OpenMode mode) override;
    bool isSequential() const override { return false; }
    qint64 size() const override;
    bool seek(qint64 pos) override;

    qint64 cachedBytes() const { return m_cachedBytes; }
    qint64 blockBytes() const { return m_blockBytes; }

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char* data, qint64 maxSize) override;

private:
    struct Block
    {
        qint64 index;
        QByteArray bytes;
    };
    const QByteArray* cached(qint64 index);
    void insert(qint64 index, QByteArray bytes);
    QByteArray takeBuffer(qint64 length);
    QByteArray evictOldest(); // the cache must not be empty
    // Reads until `length` bytes came or the source had no more; -1 on a read error.
    qint64 readSource(qint64 offset, char* data, qint64 length);

    QPointer<QIODevice> m_source;
    qint64 m_blockBytes;
    qint64 m_capacity; // in blocks
    qint64 m_cachedBytes = 0;
    qint64 m_size = 0; // the source's size, refreshed at open and on each readyRead
    std::list<Block> m_lru; // most recent first
    QHash<qint64, std::list<Block>::iterator> m_index;
};

} // namespace common
