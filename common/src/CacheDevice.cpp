/*
 * Serves reads of a source device through fixed-size blocks held in memory, most recently used
 * first. readData cuts a read at block boundaries, takes a piece from the cache or has readSource
 * fetch it, and keeps only blocks that arrived in full. m_lru owns the blocks and m_index finds
 * them by number, so both must change together. The source has to be open before open() is called
 * here, which copies its size.
 */
#include <common/CacheDevice.h>

#include <cstring>

namespace common {

// Capacity counts whole blocks: 1 MiB of cache with 64 KiB blocks keeps 16. A cache smaller than
// one block gives 0, which turns caching off while reads still work.
CacheDevice::CacheDevice(QIODevice* source, uint cacheBytes, uint blockBytes, QObject* parent)
    : QIODevice(parent)
    , m_source(source)
    , m_blockBytes(blockBytes > 0 ? blockBytes : 65536)
    , m_capacity(qint64(cacheBytes) / m_blockBytes)
{
    if (source) {
        connect(source, &QIODevice::readyRead, this, [this] {
            // Renewed before the signal goes on, so that a receiver reading at once sees the new
            // size.
            m_size = m_source ? m_source->size() : 0;
            emit readyRead();
        });
    }
}

bool CacheDevice::open(OpenMode mode)
{
    if (mode & (WriteOnly | Append | Truncate)) {
        setErrorString(QStringLiteral("the cache device is read-only"));
        return false;
    }
    if (!m_source || !m_source->isOpen() || !m_source->isReadable()) {
        setErrorString(QStringLiteral("the source device is not open for reading"));
        return false;
    }
    m_size = m_source->size();
    return QIODevice::open(mode | Unbuffered);
}

qint64 CacheDevice::size() const
{
    // Kept from the source (a file's size() costs a system call per read otherwise).
    return m_source ? m_size : 0;
}

bool CacheDevice::seek(qint64 pos)
{
    // The position equal to size() is allowed: it is the end, where reads give 0 bytes.
    if (pos < 0 || pos > size())
        return false;
    return QIODevice::seek(pos);
}

const QByteArray* CacheDevice::cached(qint64 index)
{
    // Sequential reads hit the front block again and again: skip the lookup.
    if (!m_lru.empty() && m_lru.front().index == index)
        return &m_lru.front().bytes;
    const auto it = m_index.constFind(index);
    if (it == m_index.constEnd())
        return nullptr;
    // Splicing moves the list node without copying it, so the iterator kept in m_index stays
    // valid.
    m_lru.splice(m_lru.begin(), m_lru, it.value());
    return &m_lru.front().bytes;
}

// Needs a non-empty list. The bytes are moved out and the index entry removed before pop_back()
// destroys the block that holds both.
QByteArray CacheDevice::evictOldest()
{
    QByteArray bytes = std::move(m_lru.back().bytes);
    m_cachedBytes -= bytes.size();
    m_index.remove(m_lru.back().index);
    m_lru.pop_back();
    return bytes;
}

QByteArray CacheDevice::takeBuffer(qint64 length)
{
    // A full cache gives its oldest block's memory to the new one.
    QByteArray bytes = m_capacity > 0 && qint64(m_lru.size()) >= m_capacity ? evictOldest() : QByteArray();
    bytes.resize(int(length));
    return bytes;
}

void CacheDevice::insert(qint64 index, QByteArray bytes)
{
    if (m_capacity <= 0)
        return;
    // Usually takeBuffer has made room already; this keeps the limit whatever the caller did.
    while (qint64(m_lru.size()) >= m_capacity)
        evictOldest();
    m_cachedBytes += bytes.size();
    m_lru.push_front(Block{index, std::move(bytes)});
    m_index.insert(index, m_lru.begin());
}

qint64 CacheDevice::readSource(qint64 offset, char* data, qint64 length)
{
    // The source's position is shared with its other users, so it is compared before each fetch
    // instead of remembered.
    if (m_source->pos() != offset && !m_source->seek(offset)) {
        setErrorString(QStringLiteral("can not seek the source to %1: %2").arg(offset).arg(m_source->errorString()));
        return -1;
    }
    qint64 done = 0;
    while (done < length) {
        const qint64 got = m_source->read(data + done, length - done);
        if (got < 0) {
            setErrorString(m_source->errorString());
            return -1;
        }
        // Zero means nothing more for now, not an error: the caller gets the shorter count.
        if (got == 0)
            break;
        done += got;
    }
    return done;
}

qint64 CacheDevice::readData(char* data, qint64 maxSize)
{
    if (!m_source) {
        setErrorString(QStringLiteral("the source device is gone"));
        return -1;
    }
    const qint64 total = size();
    const qint64 start = pos();
    const qint64 want = qMin(maxSize, total - start);
    qint64 done = 0;
    while (done < want) {
        const qint64 at = start + done;
        const qint64 index = at / m_blockBytes;
        // With 65536-byte blocks, a 100-byte read at 65500 takes 36 bytes from block 0 at offset
        // 65500, then 64 from block 1 at offset 0.
        const qint64 offset = at - index * m_blockBytes;
        const QByteArray* block = cached(index);
        QByteArray fresh;
        if (!block) {
            const qint64 blockStart = index * m_blockBytes;
            // The file's last block is shorter: 100000 bytes in 65536-byte blocks leave 34464 for
            // block 1.
            const qint64 blockLength = qMin(m_blockBytes, total - blockStart);
            if (offset == 0 && want - done >= blockLength) {
                // A read that covers the whole block streams through: copying it into the
                // cache would cost a second copy for a reader that will not come back.
                const qint64 got = readSource(blockStart, data + done, blockLength);
                if (got < 0)
                    return done > 0 ? done : -1;
                done += got;
                if (got < blockLength)
                    break;
                continue;
            }
            fresh = takeBuffer(blockLength);
            const qint64 got = readSource(blockStart, fresh.data(), blockLength);
            // Bytes copied by earlier rounds are reported first; -1 is returned only when this
            // call has none to give.
            if (got < 0)
                return done > 0 ? done : -1;
            if (got < blockLength) {
                // Partly received: hand out what is there, keep nothing.
                const qint64 usable = qMin(got - offset, want - done);
                if (usable > 0) {
                    std::memcpy(data + done, fresh.constData() + offset, size_t(usable));
                    done += usable;
                }
                break;
            }
            if (m_capacity > 0) {
                insert(index, std::move(fresh));
                // The bytes were moved into the cache, so they are read from its front block;
                // without a cache they stay in fresh until this round ends.
                block = &m_lru.front().bytes;
            } else {
                block = &fresh;
            }
        }
        const qint64 n = qMin<qint64>(block->size() - offset, want - done);
        std::memcpy(data + done, block->constData() + offset, size_t(n));
        done += n;
    }
    return done;
}

qint64 CacheDevice::writeData(const char*, qint64)
{
    return -1;
}

} // namespace common
