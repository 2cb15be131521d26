#pragma once

#include <mupdf/fitz.h>

namespace folion {

// Sends the engine's own error and warning lines to Qt's debug log instead of stderr.
void routeEngineMessages(fz_context* ctx);

} // namespace folion
