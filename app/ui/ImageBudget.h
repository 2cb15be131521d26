#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

// Decodes pictures from outside (covers, avatars) within a budget. The header is read first:
// a picture of more than MaxPixels, or whose header claims more pixels than its bytes could
// hold, is refused before anything is allocated for it, whatever its format (a small GIF or
// BMP can claim 12000 x 12000 and make Qt allocate half a gigabyte, sourceSize or not).
// Any thread (no state).
class ImageBudget
{
public:
    static constexpr qint64 MaxPixels = 16 * 1000 * 1000;
    // Above what any codec packs into one byte (deflate of 1-bit rows stays near 8,300).
    static constexpr qint64 MaxPixelsPerByte = 16384;
    // Larger files are not read at all.
    static constexpr qint64 MaxFileBytes = 16 * 1024 * 1024;

    // The picture, scaled down to fit requested when that is valid and smaller; a null image
    // and why when it is refused or cannot be read.
    static QImage decode(const QByteArray& bytes, const QSize& requested, QString* why);
};
