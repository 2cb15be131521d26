#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QMutex>
#include <QPointer>
#include <QWaitCondition>

#include <map>
#include <memory>

namespace folionqml {

// A read-only, seekable device on the document thread over a source device that stays on
// the GUI thread (one that a caller made there; the file reader's and the container's
// devices live on their device thread, where the engine reads them directly). A read the relay cannot answer from the blocks it holds
// asks the source's thread for the block and waits for the answer there; the source's
// thread only copies bytes it already has, so it is never held up. Short reads mean that
// the bytes have not arrived, as with the source; the source's readyRead is relayed.
// Closing the link (on the source's thread) ends a waiting read at once with an error
// and stops every later one: the document thread never waits on a closing reader.
class DeviceRelay : public QIODevice
{
    Q_OBJECT

public:
    // The relay's part that both threads share; it outlives whichever side goes first.
    class Link
    {
    public:
        // Source's thread: reads wait no more; the relay reads as failed from now on.
        void close();

    private:
        friend class DeviceRelay;
        QMutex mutex;
        QWaitCondition answered;
        bool closed = false;
        bool pending = false;    // a read waits for its answer
        QByteArray bytes;        // the answer
        qint64 result = 0;       // bytes given, -1 on a read error
        qint64 size = 0;         // the source's size at the last answer or readyRead
        DeviceRelay* relay = nullptr; // null once the relay is gone; under mutex
        QObject* sourceSide = nullptr; // answers on the source's thread; under mutex
    };

    static constexpr qint64 BlockBytes = 64 * 1024;
    static constexpr int MaxBlocks = 64;

    // Source's thread. Opens the relay for reading; move it to the document thread next.
    explicit DeviceRelay(QIODevice* source);
    // Document thread.
    ~DeviceRelay() override;

    std::shared_ptr<Link> link() const { return m_link; }

    bool isSequential() const override { return false; }
    qint64 size() const override;
    bool atEnd() const override;

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char* data, qint64 maxSize) override;

private:
    // Document thread: asks the source for up to `length` bytes at `offset`; -1 on failure.
    qint64 fetch(qint64 offset, qint64 length, QByteArray* bytes);
    void onSourceData();

    std::shared_ptr<Link> m_link;
    std::map<qint64, QByteArray> m_blocks; // complete blocks by index; document thread
};

} // namespace folionqml
