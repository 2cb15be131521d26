/*
 * Turns picture bytes into a QImage through one QImageReader over an in-memory buffer. The checks
 * run from cheapest to dearest: byte count, header size, then pixel limits. Only then is a target
 * size set, which must precede read(). Each refusal leaves through one lambda.
 */
#include "ui/ImageBudget.h"

#include <QBuffer>
#include <QImageReader>

QImage ImageBudget::decode(const QByteArray& bytes, const QSize& requested, QString* why)
{
    const auto refuse = [why](const QString& reason) {
        if (why)
            *why = reason;
        return QImage();
    };
    if (bytes.size() > MaxFileBytes)
        return refuse(QStringLiteral("the picture file has more than %1 bytes").arg(MaxFileBytes));
    QByteArray data = bytes;
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QSize size = reader.size();
    if (!size.isValid() || size.isEmpty())
        return refuse(QStringLiteral("the picture does not tell its size (%1)").arg(reader.errorString()));
    // Widened before multiplying, as the product of two int sides can overflow.
    const qint64 pixels = qint64(size.width()) * qint64(size.height());
    if (pixels > MaxPixels)
        return refuse(QStringLiteral("the picture is %1 x %2, more than %3 pixels")
                          .arg(size.width())
                          .arg(size.height())
                          .arg(MaxPixels));
    // Bites only below 977 bytes, where the allowance is under MaxPixels: 100 bytes may claim
    // 1,638,400 pixels.
    if (pixels > qint64(bytes.size()) * MaxPixelsPerByte)
        return refuse(QStringLiteral("the picture claims %1 x %2 in %3 bytes")
                          .arg(size.width())
                          .arg(size.height())
                          .arg(bytes.size()));
    if (requested.isValid() && !requested.isEmpty()) {
        const QSize fitted = size.scaled(requested, Qt::KeepAspectRatio);
        // Never enlarges: 1000 x 2000 asked to fit 400 x 400 becomes 200 x 400, but a smaller
        // picture keeps its size.
        if (fitted.width() < size.width())
            reader.setScaledSize(fitted);
    } else if (requested.width() > 0 || requested.height() > 0) {
        // One side given, as Image's sourceSize.height alone: the other follows the ratio.
        const qreal scale = requested.width() > 0 ? qreal(requested.width()) / size.width()
                                                  : qreal(requested.height()) / size.height();
        // The floor of 1 keeps thin pictures valid: 4000 x 10 at width 100 would round to height
        // 0.
        if (scale < 1)
            reader.setScaledSize(QSize(qMax(1, qRound(size.width() * scale)), qMax(1, qRound(size.height() * scale))));
    }
    const QImage image = reader.read();
    if (image.isNull())
        return refuse(QStringLiteral("the picture cannot be read (%1)").arg(reader.errorString()));
    return image;
}
