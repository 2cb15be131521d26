#pragma once

#include "ContainerContents.h"

#include <QByteArray>

namespace zelpack {

// Builds the bytes of a Zel container in front of its content: fixed part, the six
// pass-over blocks (the third one carries the filler that brings the file to its minimum
// size), the section table and the present sections. The content follows directly.
class ContainerWriter
{
public:
    // The header for a content of `contentSize` bytes; its size is the content start.
    static QByteArray header(const ContainerContents& contents, qint64 contentSize, ContainerLayout* layout = nullptr);
    // Header and content in one.
    static QByteArray container(const ContainerContents& contents, const QByteArray& content, ContainerLayout* layout = nullptr);

    static QByteArray utf16(const QString& text);
};

} // namespace zelpack
