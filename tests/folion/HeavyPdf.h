#pragma once

#include <PdfObjects.h>

#include <QByteArray>
#include <QList>

// Shared by the engine tests and the page-view benchmark.
namespace enginetest {

// A PDF of `pages` pages (612 x 792 pt) that take long to draw: `fills` full-page fills
// over the word "Lumelo". With few fills loading a page is quick and rendering it at a
// large scale takes seconds; with hundreds of thousands loading takes long too.
inline QByteArray heavyPdf(int fills, int pages = 1)
{
    QByteArray content = "BT /F1 24 Tf 72 720 Td (Lumelo) Tj ET\n";
    for (int i = 0; i < fills; ++i)
        content += "0." + QByteArray::number(i % 10) + " g 0 0 612 792 re f\n";
    // 1 catalog, 2 page tree, 3 content, 4 font, then the pages.
    QByteArray kids;
    for (int i = 0; i < pages; ++i)
        kids += QByteArray::number(5 + i) + " 0 R ";
    QList<QByteArray> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [" + kids + "] /Count " + QByteArray::number(pages) + " >>",
        "<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content + "endstream",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
    };
    for (int i = 0; i < pages; ++i)
        objects << "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 3 0 R"
                   " /Resources << /Font << /F1 4 0 R >> >> >>";
    return fixtures::pdfFromObjects(objects);
}

// A PDF of `pages` small pages with a cross-reference table that points nowhere: the
// engine rebuilds it by reading the whole file, which takes long.
inline QByteArray unindexedPdf(int pages)
{
    // Numbers the rebuild has to read through: the cost of a page without more pages.
    QByteArray padding;
    for (int i = 0; i < 100; ++i)
        padding += QByteArray::number(i) + " ";
    QByteArray kids;
    for (int i = 0; i < pages; ++i)
        kids += QByteArray::number(4 + i) + " 0 R ";
    QByteArray pdf = "%PDF-1.4\n1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\n";
    pdf += "2 0 obj\n<< /Type /Pages /Count " + QByteArray::number(pages) + " /Kids [" + kids + "] >>\nendobj\n";
    pdf += "3 0 obj\n<< /Length 36 >>\nstream\nBT /F1 24 Tf 72 720 Td (Lumelo) Tj ET\nendstream\nendobj\n";
    for (int i = 0; i < pages; ++i)
        pdf += QByteArray::number(4 + i) + " 0 obj\n<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 3 0 R"
               " /Lumelo [" + padding + "] >>\nendobj\n";
    pdf += "trailer\n<< /Size " + QByteArray::number(4 + pages) + " /Root 1 0 R >>\nstartxref\n9\n%%EOF\n";
    return pdf;
}

} // namespace enginetest
