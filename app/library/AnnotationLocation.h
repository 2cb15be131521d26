#pragma once

#include <QString>
#include <QVariantMap>

// A place in a book that an annotation starts or ends at, as the reader gives it: a small map
// with a "kind", opaque to the store except for its order in the book.
//   "page" (fixed pages, PDF): "page" (index from 0), "x" and "y" in page units (points),
//          optionally "char" (the character's place in the page's text in reading order).
//   "text" (reflowed books, EPUB): "chapter" (index from 0) and "char" (character within the
//          chapter), optionally "mark" (the engine's own bookmark of that place).
// Both kinds may carry "pageLabel" (the page number shown when it was made, from 1) and
// "chapterTitle", which the list and the export show; neither takes part in the order.
// Plain functions over the map, any thread.
class AnnotationLocation
{
public:
    static QVariantMap page(int page, double x, double y, int character = -1);
    static QVariantMap text(int chapter, int character);

    // The map with only the known keys of its kind, of the right types; empty when it is
    // no location (no kind, a negative index, a number that is not finite).
    static QVariantMap normalized(const QVariantMap& location);

    // Book order: <0, 0, >0. Pages by page, then by "char" where both have one, else top to
    // bottom, then left to right; text by
    // chapter then character. Page places come before text places (a book has one kind).
    static int compare(const QVariantMap& a, const QVariantMap& b);
    static bool same(const QVariantMap& a, const QVariantMap& b) { return compare(a, b) == 0; }

    // The page index (from 0) of a "page" place, or -1.
    static int pageOf(const QVariantMap& location);
};
