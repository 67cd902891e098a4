// Arbitrary bytes through the compatibility copy: read, repaired, archived again and converted.
// The first byte picks what they are, in the order of `Mode`: 0 the whole archive, 1 the text of
// a slide of the family the copy repairs, 2 that deck's slide part, 3 its presentation part.
// Writing the copy loses nothing: read back, it holds the repaired parts with their slides
// normalised. A deck of the family always gets a copy, and whatever the converter makes of a
// copy is a page that holds only what it writes.
#include "Files/PackageArchive.h"
#include "Files/PresentationPreview.h"
#include "Files/SlideConverter.h"
#include "Support/DeckSupport.h"
#include "Support/PageChecks.h"

#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace {

enum Mode { Archive, SlideText, SlidePart, PresentationPart, Modes };

using PresentationPreview::Parts;

QString filePath(const char* name) {
    static const QTemporaryDir folder;
    return folder.filePath(QLatin1String(name));
}

bool save(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size();
}

bool write(Mode mode, const QByteArray& bytes, const QString& path) {
    if (mode == Archive)
        return save(path, bytes);
    decksupport::Parts parts = decksupport::brokenDeck(
        {mode == SlideText ? QString::fromUtf8(bytes) : QStringLiteral("一")});
    if (mode == SlidePart)
        parts.insert(QStringLiteral("ppt/slides/slide1.xml"), bytes);
    if (mode == PresentationPart)
        parts.insert(QStringLiteral("ppt/presentation.xml"), bytes);
    return decksupport::write(path, parts);
}

//! The parts as the copy holds them: every slide normalised, shape ids counted in part order.
Parts normalised(Parts parts) {
    int shapeID = 1;
    for (auto it = parts.begin(); it != parts.end(); ++it) {
        if (it.key().startsWith(QLatin1String("ppt/slides/slide")))
            *it = PresentationPreview::normalizedSlide(*it, shapeID);
    }
    return parts;
}

bool readable(const Parts& parts) {
    if (parts.size() > PackageArchive::maximumEntries)
        return false;
    const QStringList paths = parts.keys();
    return std::all_of(paths.cbegin(), paths.cend(), PackageArchive::safePath);
}

//! The copy written, read back and converted; false when it breaks what it must keep.
bool soundCopy(const Parts& fixed) {
    const std::optional<QByteArray> bytes = PresentationPreview::archive(fixed, {});
    const QString copy = filePath("copy.pptx");
    if (!bytes || !save(copy, *bytes))
        return true;
    // The relationships the repair adds may take the parts past the reader's count or a path
    // past its length; any other copy reads back as written.
    if (readable(fixed) && PresentationPreview::read(copy, {}) != normalised(fixed))
        return false;
    const std::optional<QByteArray> page = SlideConverter::page(copy, {});
    return !page || pagechecks::sound(*page);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    const Mode mode = Mode(data[0] % Modes);
    const QByteArray bytes(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    const QString source = filePath("deck.pptx");
    if (!write(mode, bytes, source))
        return 0;
    try {
        const std::optional<Parts> parts = PresentationPreview::read(source, {});
        const std::optional<Parts> fixed =
            parts ? PresentationPreview::repaired(*parts) : std::nullopt;
        if ((mode == SlideText && !fixed) || (fixed && !soundCopy(*fixed)))
            __builtin_trap();
    } catch (const PackageArchive::ReadError&) {
        return 0;
    }
    return 0;
}
