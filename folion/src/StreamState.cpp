/*
 * Feeds the engine bytes from a QIODevice whose data may still be arriving. streamNext and
 * streamSeek each call a helper that works under the state mutex and returns an outcome; only once
 * the lock is gone is that outcome turned into an engine error. Missing data raises a try-later
 * error and leaves its offset for missingOffset and byteArrived, with which a caller can decide
 * when to try again. The state is deleted together with the engine stream, so a pointer to it must
 * not be used after that.
 */
#include "StreamState.h"

#include <folion/Stream.h>

#include <common/Utilities.h>

#include <QDateTime>
#include <QDebug>

#include <cstdio>

namespace folion {

namespace {

// Engine errors unwind with longjmp: nothing with a destructor may be alive in this
// frame when fz_throw runs, and the state mutex is always released first.
enum class Refill { Bytes, End, NotOpen, NotReadable, Failed, Missing, Detached };

Refill refill(StreamState* st, fz_stream* stm, size_t max, int* count)
{
    QMutexLocker lock(&st->mutex);
    unsigned char* start = reinterpret_cast<unsigned char*>(st->buffer.data());
    // The window is emptied first, so that no early return leaves old bytes for the engine to
    // read.
    stm->rp = stm->wp = start;
    QIODevice* device = st->device.data();
    if (!device)
        return Refill::Detached;
    if (!device->isOpen()) {
        st->missingAt = stm->pos;
        return Refill::NotOpen;
    }
    if (!device->isReadable()) {
        st->deviceFailed = true;
        st->deviceMessage = QStringLiteral("the file is not downloadble (686800HK)");
        return Refill::NotReadable;
    }
    if (max == 0)
        return Refill::End;
    // Reads from wherever the device stands, without a seek. reposition moves device and stm->pos
    // together, and byteArrived puts the device back for the same reason.
    const qint64 n = device->read(st->buffer.data(), Stream::BufferSize);
    if (n > 0) {
        // The engine takes pos as the offset of the window's end, not of the next byte. After 100
        // bytes read from 0, pos is 100 and the reader's offset is 100 - (wp - rp) = 0.
        stm->pos += n;
        stm->wp = start + n;
        *count = int(n);
        return Refill::Bytes;
    }
    if (n < 0) {
        st->deviceFailed = true;
        st->deviceMessage = device->errorString();
        return Refill::Failed;
    }
    common::Utilities::debugPrint(nullptr, false)
        << QDateTime::currentDateTime().toString() << "missing response" << "pos=" << stm->pos
        << "max=" << Stream::BufferSize;
    // Zero bytes can mean the end or data that has not come yet; only atEnd tells them apart.
    if (device->atEnd()) {
        qDebug() << "reached to the end of file";
        return Refill::End;
    }
    qDebug() << "data is not available now... try later";
    st->missingAt = stm->pos;
    return Refill::Missing;
}

enum class Seek { Done, NotOpen, NotReadable, OutOfRange, Failed, Detached };

Seek reposition(StreamState* st, fz_stream* stm, int64_t offset, int whence)
{
    QMutexLocker lock(&st->mutex);
    stm->rp = stm->wp = reinterpret_cast<unsigned char*>(st->buffer.data());
    QIODevice* device = st->device.data();
    if (!device)
        return Seek::Detached;
    // A seek from the end needs the size, hence the open and readable tests. With size 1000,
    // offset -100 gives 900, while 1 and -1001 are out of range.
    if (whence == 2) {
        if (!device->isOpen()) {
            st->missingAt = stm->pos;
            return Seek::NotOpen;
        }
        if (!device->isReadable())
            return Seek::NotReadable;
        const qint64 size = device->size();
        const qint64 target = size + offset;
        if (target < 0 || target > size)
            return Seek::OutOfRange;
        stm->pos = target;
    } else if (whence == 1) {
        stm->pos += offset;
    } else {
        stm->pos = offset;
    }
    // The other two modes clamp instead of failing: position 20 with offset -50 ends at 0.
    if (stm->pos < 0)
        stm->pos = 0;
    if (device->seek(stm->pos))
        return Seek::Done;
    st->deviceFailed = true;
    st->deviceMessage = device->errorString();
    return Seek::Failed;
}

// The engine's own formatter has no 64-bit conversion, so offsets are formatted here.
[[noreturn]] void throwTryLater(fz_context* ctx, char tag, int64_t offset)
{
    // The tag names the place: A is a read on a device that is not open, B a seek on one, C a read
    // that got no bytes.
    char message[96];
    std::snprintf(message, sizeof(message), "data not available now [%c] (offset=%lld)", tag, (long long)offset);
    fz_throw(ctx, FZ_ERROR_TRYLATER, "%s", message);
}

} // namespace

int streamNext(fz_context* ctx, fz_stream* stm, size_t max)
{
    auto* st = static_cast<StreamState*>(stm->state);
    int count = 0;
    switch (refill(st, stm, max, &count)) {
    case Refill::Bytes:
        // Bytes means at least one was read, so the first can be returned at once with rp moved
        // past it.
        return *stm->rp++;
    case Refill::End:
        return -1;
    case Refill::NotOpen:
        throwTryLater(ctx, 'A', stm->pos);
    case Refill::Missing:
        throwTryLater(ctx, 'C', stm->pos);
    case Refill::NotReadable:
        qCritical() << "the file is not downloadble (686800HK)";
        fz_throw(ctx, FZ_ERROR_GENERIC, "the file is not downloadble (686800HK)");
    case Refill::Failed:
        qCritical() << "an error occurred (6776ZXH0)";
        fz_throw(ctx, FZ_ERROR_GENERIC, "an error occurred (6776ZXH0)");
    case Refill::Detached:
        fz_throw(ctx, FZ_ERROR_GENERIC, "the document was unloaded (6776ZXH1)");
    }
    return -1;
}

void streamSeek(fz_context* ctx, fz_stream* stm, int64_t offset, int whence)
{
    auto* st = static_cast<StreamState*>(stm->state);
    switch (reposition(st, stm, offset, whence)) {
    case Seek::Done:
        return;
    case Seek::NotOpen:
        throwTryLater(ctx, 'B', stm->pos);
    case Seek::NotReadable:
        fz_throw(ctx, FZ_ERROR_GENERIC, "file is not downloadable (66187AN1)");
    case Seek::OutOfRange:
        fz_throw(ctx, FZ_ERROR_GENERIC, "stream position is incorrect (767187WU71)");
    case Seek::Failed:
        fz_throw(ctx, FZ_ERROR_GENERIC, "file is not seekable (66187AN9)");
    case Seek::Detached:
        fz_throw(ctx, FZ_ERROR_GENERIC, "the document was unloaded (6776ZXH1)");
    }
}

void streamDrop(fz_context*, void* state)
{
    auto* st = static_cast<StreamState*>(state);
    {
        // The inner scope unlocks the mutex before delete destroys it along with the state.
        QMutexLocker lock(&st->mutex);
        st->device.clear();
    }
    delete st;
    qDebug() << "state of the stream destoryed";
}

fz_stream* generateStream(fz_context* ctx, Stream* stream, StreamState** state)
{
    auto* st = new StreamState;
    // The QPointer turns null by itself if the device is destroyed, which later reads and seeks
    // report as Detached.
    st->device = stream->device();
    st->buffer = QByteArray(int(Stream::BufferSize), '\0');
    // fz_new_stream drops the state itself when it fails.
    fz_stream* stm = fz_new_stream(ctx, st, streamNext, streamDrop);
    stm->progressive = 0;
    stm->seek = streamSeek;
    // Written only once the stream exists; if fz_new_stream throws, the caller's variable is left
    // as it was.
    if (state)
        *state = st;
    return stm;
}

void resetDeviceFailure(StreamState* state)
{
    if (!state)
        return;
    QMutexLocker lock(&state->mutex);
    state->deviceFailed = false;
    state->deviceMessage.clear();
}

bool deviceFailure(StreamState* state, QString* message)
{
    if (!state)
        return false;
    QMutexLocker lock(&state->mutex);
    // The message is written only on failure, with a general text when the device gave none.
    if (state->deviceFailed && message)
        *message = state->deviceMessage.isEmpty() ? QStringLiteral("the file could not be read") : state->deviceMessage;
    return state->deviceFailed;
}

void detachStream(StreamState* state)
{
    if (!state)
        return;
    QMutexLocker lock(&state->mutex);
    state->device.clear();
}

qint64 missingOffset(StreamState* state)
{
    if (!state)
        return -1;
    QMutexLocker lock(&state->mutex);
    return state->missingAt;
}

bool byteArrived(StreamState* state, qint64 offset)
{
    if (!state)
        return true;
    QMutexLocker lock(&state->mutex);
    QIODevice* device = state->device.data();
    // A device that cannot answer lets the next attempt find out why.
    if (!device || !device->isOpen() || offset < 0 || offset >= device->size())
        return true;
    const qint64 saved = device->pos();
    char byte = 0;
    const bool seeked = device->seek(offset);
    const qint64 n = seeked ? device->read(&byte, 1) : -1;
    device->seek(saved);
    // Only 0 means the byte is still missing. A failed seek or read gives -1 and counts as
    // arrived, so the next attempt meets the error instead of waiting on.
    return n != 0;
}

} // namespace folion
