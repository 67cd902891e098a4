// Arbitrary bytes as a presentation: the whole archive, or a part of an otherwise sound deck
// (the first byte picks which, in the order of `Mode`: 0 the archive, 4 the slide part). Whatever
// the converter makes of it is a well-formed page of slides that holds only the elements and
// attributes it writes, no script, no link, and no picture but an inline one.
#include "Files/PackageArchive.h"
#include "Files/SlideConverter.h"
#include "PageChecks.h"
#include "Support/DeckSupport.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

namespace {

enum Mode { Archive, SlideShapes, LayoutShapes, MasterStyles, SlidePart, Modes };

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
    if (mode == MasterStyles)
        options.masterTextStyles =
            QStringLiteral("<p:txStyles>") + text + QStringLiteral("</p:txStyles>");
    decksupport::Parts parts = decksupport::deck(
        {{mode == SlideShapes ? text : QString(), QStringLiteral("FFFFFF")}}, options);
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
