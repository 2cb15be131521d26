#include "Accelerator.h"

#include <common/OwnerFiles.h>

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>

namespace folion {

namespace {

// A new engine may read its own old bytes differently: its version is part of the header, and
// ours counts changes to what the engine is given (chapters that carry their direction: 2).
QByteArray header()
{
    return QByteArrayLiteral("LUMELO-LAYOUT 2 ") + QByteArray(FZ_VERSION) + '\n';
}

constexpr int DigestBytes = 32;
// Page counts of a few thousand chapters at most; anything larger is not ours.
constexpr qint64 MaxFileBytes = 4 * 1024 * 1024;

QByteArray digest(const QByteArray& bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
}

} // namespace

QByteArray Accelerator::read(const QString& path)
{
    QFile file(path);
    // The size is checked before readAll(), so an oversized file is not pulled into memory.
    if (!file.open(QIODevice::ReadOnly) || file.size() > MaxFileBytes)
        return QByteArray();
    const QByteArray all = file.readAll();
    const QByteArray head = header();
    // At least one payload byte must follow: with a 24-byte header, 56 bytes are refused and 57 go
    // on to the digest check.
    if (!all.startsWith(head) || all.size() <= head.size() + DigestBytes)
        return QByteArray();
    const QByteArray kept = all.mid(head.size(), DigestBytes);
    const QByteArray bytes = all.mid(head.size() + DigestBytes);
    return digest(bytes) == kept ? bytes : QByteArray();
}

bool Accelerator::write(const QString& path, const QByteArray& bytes, QString* why)
{
    // The folder as well, for its owner only, the first time.
    const QString folder = QFileInfo(path).absolutePath();
    if (!QFileInfo::exists(folder) && !common::OwnerFiles::makeFolder(folder)) {
        *why = QStringLiteral("can not make the folder %1").arg(folder);
        return false;
    }
    return common::OwnerFiles::write(path, header() + digest(bytes) + bytes, why) == common::OwnerFiles::Write::Written;
}

fz_document* Accelerator::open(fz_context* ctx, const char* magic, fz_stream* stm, const QByteArray& bytes,
                               CaughtError* err)
{
    fz_document* doc = nullptr;
    fz_buffer* buffer = nullptr;
    fz_stream* accel = nullptr;
    // The engine's try is built on setjmp; fz_var keeps values assigned inside it valid in the
    // always and catch blocks.
    fz_var(doc);
    fz_var(buffer);
    fz_var(accel);
    fz_try(ctx)
    {
        buffer = fz_new_buffer_from_copied_data(ctx, reinterpret_cast<const unsigned char*>(bytes.constData()),
                                                size_t(bytes.size()));
        accel = fz_open_buffer(ctx, buffer);
        doc = fz_open_accelerated_document_with_stream(ctx, magic, stm, accel);
    }
    fz_always(ctx)
    {
        // Drops our own references, on success as well; whichever was not created is still null,
        // which the drop calls accept.
        fz_drop_stream(ctx, accel);
        fz_drop_buffer(ctx, buffer);
    }
    fz_catch(ctx)
    {
        err->take(ctx);
        doc = nullptr;
    }
    return doc;
}

QByteArray Accelerator::output(fz_context* ctx, fz_document* doc, CaughtError* err)
{
    fz_buffer* buffer = nullptr;
    fz_output* out = nullptr;
    int supported = 0;
    fz_var(buffer);
    fz_var(out);
    fz_var(supported);
    fz_try(ctx)
    {
        supported = fz_document_supports_accelerator(ctx, doc);
        if (supported) {
            buffer = fz_new_buffer(ctx, 1024);
            out = fz_new_output_with_buffer(ctx, buffer);
            // The engine closes and drops the output it is given.
            fz_output* given = out;
            // Cleared before the call, so that the drop in fz_always does not release the output a
            // second time.
            out = nullptr;
            fz_output_accelerator(ctx, doc, given);
        }
    }
    fz_always(ctx)
        fz_drop_output(ctx, out);
    fz_catch(ctx)
    {
        err->take(ctx);
        fz_drop_buffer(ctx, buffer);
        return QByteArray();
    }
    // The engine raised nothing on this path, so err is filled by hand to explain the empty
    // answer.
    if (!supported) {
        err->code = FZ_ERROR_GENERIC;
        qstrncpy(err->message, "the document keeps no layout", sizeof(err->message));
        return QByteArray();
    }
    unsigned char* data = nullptr;
    // data points into the buffer's own storage, so the bytes are copied before the buffer is
    // dropped.
    const size_t size = fz_buffer_storage(ctx, buffer, &data);
    const QByteArray bytes(reinterpret_cast<const char*>(data), int(size));
    fz_drop_buffer(ctx, buffer);
    return bytes;
}

} // namespace folion
