#pragma once

#include "EngineContext.h"

#include <QByteArray>
#include <QString>

namespace folion {

// The engine's page counts of one layout of a reflowable book, kept in a file so that the
// book reopens at that layout without laying every chapter out. The engine's bytes are
// framed by a header of our own (its version and a checksum of the bytes): a cut, damaged
// or foreign file is recognised here and never reaches the engine.
// Runs on the thread of the document that uses it.
class Accelerator
{
public:
    // The engine's bytes kept at path; empty when the file is missing or does not check out.
    static QByteArray read(const QString& path);
    // Frames bytes into path through a temporary file renamed over it, readable by the owner
    // only; a missing folder is made, for the owner only. False with why set when it could not.
    static bool write(const QString& path, const QByteArray& bytes, QString* why);

    // Opens the book from stm with the kept bytes; null with err set (then the stream may
    // have been read from anywhere: the caller opens again without them).
    static fz_document* open(fz_context* ctx, const char* magic, fz_stream* stm, const QByteArray& bytes,
                             CaughtError* err);
    // The engine's bytes for the current layout of doc; empty with err set when it has none.
    static QByteArray output(fz_context* ctx, fz_document* doc, CaughtError* err);
};

} // namespace folion
