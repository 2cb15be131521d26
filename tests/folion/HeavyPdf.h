#pragma once

#include <QByteArray>
#include <QList>

// Shared by the engine tests and the page-view benchmark.
namespace enginetest {

// A one-page PDF (612 x 792 pt) that takes long to draw: `fills` full-page fills over the
// word "Lumelo". Loading it is quick, rendering it at a large scale takes seconds.
inline QByteArray heavyPdf(int fills)
{
    QByteArray content = "BT /F1 24 Tf 72 720 Td (Lumelo) Tj ET\n";
    for (int i = 0; i < fills; ++i)
        content += "0." + QByteArray::number(i % 10) + " g 0 0 612 792 re f\n";
    const QList<QByteArray> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R"
        " /Resources << /Font << /F1 5 0 R >> >> >>",
        "<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content + "endstream",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
    };
    QByteArray pdf = "%PDF-1.4\n";
    QList<int> offsets;
    for (int i = 0; i < objects.size(); ++i) {
        offsets << pdf.size();
        pdf += QByteArray::number(i + 1) + " 0 obj\n" + objects.at(i) + "\nendobj\n";
    }
    const int xref = pdf.size();
    pdf += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (int offset : offsets)
        pdf += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    pdf += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n"
        + QByteArray::number(xref) + "\n%%EOF\n";
    return pdf;
}

} // namespace enginetest
