#pragma once

#include <QPointF>
#include <QRectF>
#include <QString>

namespace folion {

// A link on a page: where it lies (page units from the page's top left corner) and the
// address it names, in the document's own syntax for links inside the book.
struct PageLink
{
    QRectF rect;
    QString uri;
    bool external = false;
};

// Where a link inside the book leads, and the note it names when it names one (an EPUB
// footnote: an aside, an element marked as a note, or the target of a link marked as one).
struct LinkTarget
{
    int page = -1;  // page number across chapters; -1: nowhere in this book
    QPointF point;  // within that page, page units from its top left corner
    bool isNote = false;
    QString noteText; // plain text of the note
};

} // namespace folion
