#pragma once

#include <common/Error.h>

#include <QByteArray>
#include <QString>

class QIODevice;

namespace zel_reader {

// Reads little-endian fields from a source that may still be receiving its bytes.
// The first problem is written into the error and turns every later read into a no-op
// returning zero or empty values, so a parse reads on and checks ok() where it matters.
// Every length comes from the file: one that cannot fit in what is left of the source, or
// in the header's budget, fails at once instead of allocating by it or waiting for bytes
// that cannot come.
// GUI thread (the source's thread).
class FieldReader
{
public:
    static constexpr int ReadErrorCode = 8018800;
    static constexpr int EndOfFileCode = 8371098;
    // All the fields of one header together: the largest real headers take a few MiB, so a
    // crafted one can never make the reader hold more than about this much.
    static constexpr qint64 MaxHeaderBytes = qint64(64) << 20;

    FieldReader(QIODevice* source, common::Error& error);

    bool ok() const { return m_error.code() <= 0; }
    qint64 pos() const;
    qint64 remaining() const;

    qint8 int8();
    qint16 int16();
    qint32 int32();
    qint64 int64();
    QByteArray bytes(qint64 length);
    QString utf8(qint64 length);
    QString utf16(qint64 length);
    void skip(qint64 length);
    bool seek(qint64 offset);

    // Fails unless `length` bytes are left from the current position and in the budget.
    bool fits(qint64 length);
    // Bytes the fields read from now on may take in all; reads use them up.
    void setBudget(qint64 bytes) { m_budget = bytes; }
    qint64 budget() const { return m_budget; }
    void fail(int code, const QString& message);

    // All of `length` bytes, without the fit check: a short source means "try later".
    bool readExact(char* data, qint64 length);

private:
    template<typename T>
    T integer();

    QIODevice* m_source;
    common::Error& m_error;
    qint64 m_budget = MaxHeaderBytes;
};

} // namespace zel_reader
