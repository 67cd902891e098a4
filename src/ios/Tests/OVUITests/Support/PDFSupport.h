#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

//! Small PDFs written by hand, so that tests need no sample files: `pages` pages with one line of
//! text each, or one whose security dictionary asks for a password no one knows. `pageBox` holds
//! the page dictionary's box entries (and a /Rotate, where one is wanted).
namespace pdfsupport {

inline QByteArray document(int pages, bool locked = false,
                           const QByteArray& pageBox = "/MediaBox [0 0 595 842]") {
    QList<QByteArray> objects;
    QByteArray kids;
    for (int i = 0; i < pages; ++i)
        kids += QByteArray::number(3 + 2 * i) + " 0 R ";
    const int font = 3 + 2 * pages;
    objects.append("<< /Type /Catalog /Pages 2 0 R >>");
    objects.append("<< /Type /Pages /Kids [" + kids + "] /Count " + QByteArray::number(pages) +
                   " >>");
    for (int i = 0; i < pages; ++i) {
        const QByteArray stream =
            "0.2 0.4 0.8 rg 40 600 300 40 re f BT /F1 24 Tf 60 700 Td (Page " +
            QByteArray::number(i + 1) + ") Tj ET";
        objects.append("<< /Type /Page /Parent 2 0 R " + pageBox + " /Resources << /Font << /F1 " +
                       QByteArray::number(font) + " 0 R >> >> /Contents " +
                       QByteArray::number(4 + 2 * i) + " 0 R >>");
        objects.append("<< /Length " + QByteArray::number(stream.size()) + " >>\nstream\n" +
                       stream + "\nendstream");
    }
    objects.append("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    if (locked)
        objects.append("<< /Filter /Standard /V 1 /R 2 /P -44 /O <" + QByteArray(64, '7') +
                       "> /U <" + QByteArray(64, '3') + "> >>");
    QByteArray out = "%PDF-1.4\n";
    QList<qsizetype> offsets;
    for (qsizetype n = 0; n < objects.size(); ++n) {
        offsets.append(out.size());
        out += QByteArray::number(n + 1) + " 0 obj\n" + objects[n] + "\nendobj\n";
    }
    const qsizetype xref = out.size();
    out += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (qsizetype offset : offsets)
        out += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    out += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) + " /Root 1 0 R";
    if (locked)
        out += " /Encrypt " + QByteArray::number(objects.size()) + " 0 R /ID [<" +
               QByteArray(32, 'a') + "> <" + QByteArray(32, 'a') + ">]";
    out += " >>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
    return out;
}

} // namespace pdfsupport
