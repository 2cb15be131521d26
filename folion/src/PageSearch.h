#pragma once

#include <folion/Page.h>

#include <mupdf/fitz.h>

#include <QRectF>
#include <QString>
#include <QVector>

namespace folion {

// Page::searchHits on any display list and the context it belongs to, in page units.
QVector<QVector<QRectF>> searchListHits(fz_context* ctx, fz_display_list* list, const QString& text,
                                        Page::SearchMode mode);

} // namespace folion
