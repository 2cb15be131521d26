/*
 * Builds, checks and orders the maps that say where in a book an annotation sits. Maps from
 * outside go through normalized(), which rebuilds them with page() or text() so that unknown keys
 * fall away; compare() then reads the fields without checking them again. Annotations sorts its
 * list, matches imported entries and finds bookmarks by that one order.
 */
#include "library/AnnotationLocation.h"

#include <QtMath>

namespace {

const QString Kind = QStringLiteral("kind");
const QString PageKind = QStringLiteral("page");
const QString TextKind = QStringLiteral("text");

// False for a missing key too, since an invalid QVariant does not convert. The bound of 1e7 lies
// far below the int limit, so index() can cast whatever passes.
bool finiteNumber(const QVariant& v, double* out)
{
    bool ok = false;
    const double d = v.toDouble(&ok);
    if (!ok || !qIsFinite(d) || qAbs(d) > 1e7)
        return false;
    *out = d;
    return true;
}

// Takes whole numbers from 0 on: 3.0 gives 3, while 3.5 and -1 are refused.
bool index(const QVariant& v, int* out)
{
    double d = 0;
    if (!finiteNumber(v, &d) || d < 0 || d != qFloor(d))
        return false;
    *out = int(d);
    return true;
}

int sign(double d)
{
    return d < 0 ? -1 : d > 0 ? 1 : 0;
}

} // namespace

QVariantMap AnnotationLocation::page(int page, double x, double y, int character)
{
    QVariantMap out{{Kind, PageKind}, {QStringLiteral("page"), page}, {QStringLiteral("x"), x}, {QStringLiteral("y"), y}};
    // Left out when unknown, so that compare() goes by the position on the page instead.
    if (character >= 0)
        out.insert(QStringLiteral("char"), character);
    return out;
}

QVariantMap AnnotationLocation::text(int chapter, int character)
{
    return {{Kind, TextKind}, {QStringLiteral("chapter"), chapter}, {QStringLiteral("char"), character}};
}

QVariantMap AnnotationLocation::normalized(const QVariantMap& location)
{
    const QString kind = location.value(Kind).toString();
    QVariantMap out;
    if (kind == PageKind) {
        int p = 0;
        double x = 0;
        double y = 0;
        // The page has no default and must be there; x and y count as 0 when missing.
        if (!index(location.value(QStringLiteral("page")), &p) || !finiteNumber(location.value(QStringLiteral("x"), 0), &x)
            || !finiteNumber(location.value(QStringLiteral("y"), 0), &y))
            return {};
        int character = -1;
        // A bad "char" refuses the whole map, whereas a bad label, mark or title further down is
        // only dropped.
        if (location.contains(QStringLiteral("char")) && !index(location.value(QStringLiteral("char")), &character))
            return {};
        out = page(p, x, y, character);
    } else if (kind == TextKind) {
        int chapter = 0;
        int character = 0;
        if (!index(location.value(QStringLiteral("chapter")), &chapter)
            || !index(location.value(QStringLiteral("char"), 0), &character))
            return {};
        out = text(chapter, character);
        const QVariant mark = location.value(QStringLiteral("mark"));
        if (mark.type() == QVariant::String && !mark.toString().isEmpty() && mark.toString().size() <= 256)
            out.insert(QStringLiteral("mark"), mark.toString());
    } else {
        return {};
    }
    int label = 0;
    if (location.contains(QStringLiteral("pageLabel")) && index(location.value(QStringLiteral("pageLabel")), &label))
        out.insert(QStringLiteral("pageLabel"), label);
    const QVariant title = location.value(QStringLiteral("chapterTitle"));
    if (title.type() == QVariant::String && !title.toString().isEmpty())
        out.insert(QStringLiteral("chapterTitle"), title.toString().left(300));
    return out;
}

int AnnotationLocation::compare(const QVariantMap& a, const QVariantMap& b)
{
    const bool aPage = a.value(Kind).toString() == PageKind;
    const bool bPage = b.value(Kind).toString() == PageKind;
    if (aPage != bPage)
        return aPage ? -1 : 1;
    if (aPage) {
        // Normalized indexes lie between 0 and 1e7, so the difference cannot overflow.
        const int pages = a.value(QStringLiteral("page")).toInt() - b.value(QStringLiteral("page")).toInt();
        if (pages)
            return sign(pages);
        // Both read from the page's text: its reading order, whichever way the lines run.
        if (a.contains(QStringLiteral("char")) && b.contains(QStringLiteral("char")))
            return sign(a.value(QStringLiteral("char")).toInt() - b.value(QStringLiteral("char")).toInt());
        // Characters of one line differ in their top by less than a point.
        const double dy = a.value(QStringLiteral("y")).toDouble() - b.value(QStringLiteral("y")).toDouble();
        if (qAbs(dy) >= 0.5)
            return sign(dy);
        // Reached within one line: for (10, 100.0) and (40, 100.3) dy is -0.3, so dx = -30 decides
        // and the result is -1. Less than half a point apart both ways is the same place.
        const double dx = a.value(QStringLiteral("x")).toDouble() - b.value(QStringLiteral("x")).toDouble();
        return qAbs(dx) >= 0.5 ? sign(dx) : 0;
    }
    const int chapters = a.value(QStringLiteral("chapter")).toInt() - b.value(QStringLiteral("chapter")).toInt();
    if (chapters)
        return sign(chapters);
    return sign(a.value(QStringLiteral("char")).toInt() - b.value(QStringLiteral("char")).toInt());
}

int AnnotationLocation::pageOf(const QVariantMap& location)
{
    return location.value(Kind).toString() == PageKind ? location.value(QStringLiteral("page")).toInt() : -1;
}
