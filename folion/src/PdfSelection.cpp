/*
 * Constructs the selection object under its Qt parent and destroys it.
 */
#include <folion/PdfSelection.h>

namespace folion {

PdfSelection::PdfSelection(QObject* parent)
    : QObject(parent)
{
}

PdfSelection::~PdfSelection() = default;

} // namespace folion
