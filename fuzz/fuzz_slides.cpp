// Arbitrary bytes as a presentation: the whole archive, or a part of an otherwise sound deck
// (the first byte picks which, in the order of `Mode`: 0 the archive, 4 the slide part, 5 the
// table styles a table of the slide names). Whatever
// the converter makes of it is a well-formed page of slides that holds only the elements and
// attributes it writes, no script, no link, and no picture but an inline one.
#include "Files/PackageArchive.h"
#include "Files/SlideConverter.h"
#include "Support/DeckSupport.h"
#include "Support/PageChecks.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

namespace {

enum Mode { Archive, SlideShapes, LayoutShapes, MasterStyles, SlidePart, TableStyles, Modes };

//! A table of two rows and columns in every part of the style "{S}".
QString styledTable() {
    const QString row = QStringLiteral("<a:tr h=\"370840\">") + decksupport::cell("甲") +
                        decksupport::cell("乙") + QStringLiteral("</a:tr>");
    return decksupport::table(QStringLiteral("<a:gridCol w=\"635000\"/><a:gridCol w=\"635000\"/>"),
                              row + row)
        .replace(QStringLiteral("<a:tblGrid>"),
                 QStringLiteral("<a:tblPr firstRow=\"1\" lastRow=\"1\" firstCol=\"1\" "
                                "lastCol=\"1\" bandRow=\"1\" bandCol=\"1\"><a:tableStyleId>{S}"
                                "</a:tableStyleId></a:tblPr><a:tblGrid>"));
}

const QString& deckPath() {
    static const QTemporaryDir folder;
    static const QString path = folder.filePath(QStringLiteral("deck.pptx"));
    return path;
}

bool write(Mode mode, const QByteArray& bytes) {
    const QString text = QString::fromUtf8(bytes);
    if (mode == Archive) {
        QFile file(deckPath());
        return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
               file.write(bytes) == bytes.size();
    }
    decksupport::Options options;
    if (mode == LayoutShapes)
        options.layoutShapes = text;
    if (mode == TableStyles)
        options.tableStyles = text;
    if (mode == MasterStyles)
        options.masterTextStyles =
            QStringLiteral("<p:txStyles>") + text + QStringLiteral("</p:txStyles>");
    const QString shapes = mode == SlideShapes   ? text
                           : mode == TableStyles ? styledTable()
                                                 : QString();
    decksupport::Parts parts = decksupport::deck({{shapes, QStringLiteral("FFFFFF")}}, options);
    if (mode == SlidePart)
        parts.insert(QStringLiteral("ppt/slides/slide1.xml"), bytes);
    return decksupport::write(deckPath(), parts);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    const Mode mode = Mode(data[0] % Modes);
    const QByteArray bytes(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    if (!write(mode, bytes))
        return 0;
    std::optional<QByteArray> page;
    try {
        page = SlideConverter::page(deckPath(), {});
    } catch (const PackageArchive::ReadError&) {
        return 0;
    }
    // Every part but the raw archive is inside a deck that is otherwise sound.
    if ((page && !pagechecks::sound(*page)) || (mode == SlideShapes && bytes.isEmpty() && !page))
        __builtin_trap();
    return 0;
}
