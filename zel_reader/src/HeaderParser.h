#pragma once

#include "ContainerHeader.h"

#include <common/Error.h>

class QIODevice;

namespace zel_reader {

// One attempt at reading a container's header from the start of a source that may still
// be downloading. Leaves the source where it found it on failure.
// GUI thread (the source's thread).
class HeaderParser
{
public:
    // Nothing is parsed before this many bytes can be read from the start of the file.
    static constexpr qint64 MinimumFileBytes = 200833;

    // Fills `header` (starting from its initial state) and its content start and length,
    // which are checked to lie inside the file. `error` ends clear on success, equals
    // common::Utilities::TryLaterError when bytes are missing, and has another code
    // above 0 when the file can not be a container.
    static void parse(QIODevice* source, ContainerHeader& header, common::Error& error,
                      qint64 minimumBytes = MinimumFileBytes);
};

} // namespace zel_reader
