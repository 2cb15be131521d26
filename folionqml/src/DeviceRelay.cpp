/*
 * Serves reads on one thread from a device that stays on another. readData() works block by block:
 * a complete block comes from m_blocks, a missing one from fetch(), which queues a call to a
 * helper object on the source's thread and sleeps until the answer is in the shared Link. The
 * Link's mutex guards the state both threads touch; m_blocks is used by the reading side alone.
 * Closing the link or destroying the source wakes a waiting read, and later fetches fail.
 */
#include "DeviceRelay.h"

#include <QMetaObject>
#include <QMutexLocker>

#include <algorithm>
#include <cstring>

namespace folionqml {

void DeviceRelay::Link::close()
{
    QObject* side = nullptr;
    {
        QMutexLocker lock(&mutex);
        closed = true;
        answered.wakeAll();
        side = sourceSide;
        sourceSide = nullptr;
    }
    // Deleted after the lock is released: the destroyed handler takes the same non-recursive mutex
    // and would deadlock inside it.
    delete side;
}

DeviceRelay::DeviceRelay(QIODevice* source)
    : m_link(std::make_shared<Link>())
{
    open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    m_link->relay = this;
    m_link->size = source ? source->size() : 0;
    if (!source) {
        m_link->closed = true;
        return;
    }
    // A child of the source: it goes with the source, and then reads fail.
    auto* side = new QObject(source);
    m_link->sourceSide = side;
    const std::weak_ptr<Link> weak = m_link;
    connect(side, &QObject::destroyed, [weak] {
        if (const std::shared_ptr<Link> link = weak.lock()) {
            QMutexLocker lock(&link->mutex);
            link->sourceSide = nullptr;
            link->closed = true;
            link->answered.wakeAll();
        }
    });
    // With the helper as context this runs on the source's thread and ends when the helper is
    // deleted.
    connect(source, &QIODevice::readyRead, side, [weak, source] {
        const std::shared_ptr<Link> link = weak.lock();
        if (!link)
            return;
        QMutexLocker lock(&link->mutex);
        link->size = source->size();
        if (!link->closed && link->relay)
            QMetaObject::invokeMethod(link->relay, &DeviceRelay::onSourceData, Qt::QueuedConnection);
    });
}

DeviceRelay::~DeviceRelay()
{
    QMutexLocker lock(&m_link->mutex);
    m_link->relay = nullptr;
    // The helper belongs to the source's thread, so its deletion is queued there. Under the mutex,
    // close() cannot delete it at the same time.
    if (m_link->sourceSide)
        m_link->sourceSide->deleteLater();
    m_link->sourceSide = nullptr;
}

qint64 DeviceRelay::size() const
{
    QMutexLocker lock(&m_link->mutex);
    return m_link->size;
}

bool DeviceRelay::atEnd() const
{
    return pos() >= size();
}

qint64 DeviceRelay::writeData(const char*, qint64)
{
    return -1;
}

void DeviceRelay::onSourceData()
{
    emit readyRead();
}

qint64 DeviceRelay::fetch(qint64 offset, qint64 length, QByteArray* bytes)
{
    const std::shared_ptr<Link> link = m_link;
    QMutexLocker lock(&link->mutex);
    if (link->closed || !link->sourceSide)
        return -1;
    link->pending = true;
    link->bytes.clear();
    link->result = 0;
    QObject* side = link->sourceSide;
    // If the helper is destroyed first, this call is dropped, and its destroyed handler ends the
    // wait instead.
    QMetaObject::invokeMethod(side, [link, side, offset, length] {
        // Source's thread: the source only copies what it holds.
        auto* source = static_cast<QIODevice*>(side->parent());
        QByteArray buffer(int(length), '\0');
        qint64 n = -1;
        if (source->isOpen() && source->isReadable() && source->seek(offset))
            n = source->read(buffer.data(), length);
        QMutexLocker answer(&link->mutex);
        // The reader has already given up, so the answer is dropped.
        if (!link->pending)
            return;
        buffer.resize(int(qMax<qint64>(n, 0)));
        link->bytes = buffer;
        link->result = n;
        link->size = source->size();
        link->pending = false;
        link->answered.wakeAll();
    }, Qt::QueuedConnection);
    // Waiting releases the mutex so that the answer can be stored. The source's thread must run
    // its event loop and must not be the caller's.
    while (link->pending && !link->closed)
        link->answered.wait(&link->mutex);
    if (link->pending) {
        link->pending = false;
        return -1;
    }
    *bytes = link->bytes;
    link->bytes.clear();
    return link->result;
}

qint64 DeviceRelay::readData(char* data, qint64 maxSize)
{
    const qint64 start = pos();
    qint64 done = 0;
    while (done < maxSize) {
        // With 64 KiB blocks, position 70000 is block 1, offset 4464.
        const qint64 at = start + done;
        const qint64 index = at / BlockBytes;
        const qint64 offset = at % BlockBytes;
        QByteArray block;
        bool complete = false;
        const auto found = m_blocks.find(index);
        if (found != m_blocks.end()) {
            block = found->second;
            complete = true;
        } else {
            const qint64 n = fetch(index * BlockBytes, BlockBytes, &block);
            // Bytes already copied are returned before an error is reported.
            if (n < 0)
                return done > 0 ? done : -1;
            // The last block may be short: at size 150000, block 2 is complete with 18928 bytes.
            const qint64 blockEnd = qMin(size(), (index + 1) * BlockBytes);
            complete = block.size() > 0 && block.size() == blockEnd - index * BlockBytes;
            if (complete) {
                if (m_blocks.size() >= size_t(MaxBlocks)) {
                    // The block farthest away goes: reads move through the file.
                    const auto first = m_blocks.begin();
                    const auto last = std::prev(m_blocks.end());
                    // The map is sorted, so the farthest block is at one end: with 10 to 73 held,
                    // block 74 evicts 10 and block 5 evicts 73.
                    m_blocks.erase(index - first->first > last->first - index ? first : last);
                }
                m_blocks.emplace(index, block);
            } else if (block.size() <= offset) {
                // The block's start is missing, the bytes asked for may be there.
                const qint64 m = fetch(at, qMin(BlockBytes - offset, maxSize - done), &block);
                if (m < 0)
                    return done > 0 ? done : -1;
                const qint64 take = qMin<qint64>(block.size(), maxSize - done);
                // This answer begins at the wanted position, so no offset is added.
                std::memcpy(data + done, block.constData(), size_t(take));
                return done + take;
            }
        }
        const qint64 take = qMin<qint64>(block.size() - offset, maxSize - done);
        if (take <= 0)
            break;
        std::memcpy(data + done, block.constData() + offset, size_t(take));
        done += take;
        if (!complete)
            break; // the rest has not arrived
    }
    return done;
}

} // namespace folionqml
