#pragma once

#include <mupdf/fitz.h>

#include <QByteArray>
#include <QIODevice>
#include <QMutex>
#include <QPointer>
#include <QString>

namespace folion {

class Stream;

// The state block of one engine stream over a device; lives as long as that stream.
struct StreamState
{
    QMutex mutex;               // guards every access to the device and the fields below
    QPointer<QIODevice> device; // cleared on drop or detach; any thread reads it under mutex
    QByteArray buffer;          // the stream's read window points into it
    qint64 missingAt = -1;      // offset of the last "try later"; -1 before any
    // The engine takes a read error for the end of the file and carries on with what it
    // has; callers learn here that the device failed (not "try later") since the last reset.
    bool deviceFailed = false;
    QString deviceMessage;
};

// Forgets a recorded device failure; any thread.
void resetDeviceFailure(StreamState* state);
// True, with the device's message, when the device failed since the last reset.
bool deviceFailure(StreamState* state, QString* message);

// Engine stream over the Stream's device; the caller owns it (fz_drop_stream).
// Returns it with its state recorded in *state (still owned by the engine stream).
// Throws engine errors (call inside an error scope).
fz_stream* generateStream(fz_context* ctx, Stream* stream, StreamState** state);

// After this the stream never touches its device again: reads fail for good.
void detachStream(StreamState* state);

// Owner thread of the device. Where the last "try later" happened (-1: none or no
// stream), and whether the byte at offset can be read now. The check reads one byte,
// which also asks a downloading device for it, and leaves the position as it was.
qint64 missingOffset(StreamState* state);
bool byteArrived(StreamState* state, qint64 offset);

int streamNext(fz_context* ctx, fz_stream* stm, size_t max);
void streamSeek(fz_context* ctx, fz_stream* stm, int64_t offset, int whence);
void streamDrop(fz_context* ctx, void* state);

} // namespace folion
