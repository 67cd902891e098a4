#include "Files/PresentationPreview.h"
#include "Files/SlideConverter.h"
#include "Support/DeckSupport.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

const QString rels =
    QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships");

//! A 40-slide package of the repaired family: no master, the layout pointing at the theme,
//! slides with long shape ids, runs in the wrong namespace and bold as an element.
PresentationPreview::Parts deckOfForty() {
    PresentationPreview::Parts parts{
        {"[Content_Types].xml", "<Types xmlns=\"ct\"></Types>"},
        {"ppt/_rels/presentation.xml.rels", "<Relationships></Relationships>"},
        {"ppt/slideLayouts/slideLayout1.xml", "<sld:sldLayout type=\"blank\"/>"},
        {"ppt/slideLayouts/_rels/slideLayout1.xml.rels",
         "<Relationships><Relationship Id=\"rId1\" Type=\"" + rels +
             "/theme\" Target=\"../theme/theme1.xml\"/></Relationships>"},
        {"ppt/theme/theme1.xml", "<a:theme/>"},
    };
    QString list;
    for (int slide = 1; slide <= 40; ++slide) {
        list += QStringLiteral("<sld:sldId id=\"%1\"/>").arg(255 + slide);
        QString shapes = "<sld:cNvPr id=\"1\" name=\"Rect\"/>";
        for (int shape = 0; shape < 12; ++shape)
            shapes += QStringLiteral("<sld:sp><sld:cNvPr id=\"%1\" name=\"TextBox\"/><a:rPr "
                                     "lang=\"zh\"><a:b /></a:rPr><sld:r><a:t>第 %2 页第 %3 段正文"
                                     "</a:t></sld:r></sld:sp>")
                          .arg(10'000'000'000LL + shape)
                          .arg(slide)
                          .arg(shape);
        parts.insert(QStringLiteral("ppt/slides/slide%1.xml").arg(slide),
                     "<sld:sld xmlns:sld=\"p\">" + shapes + "</sld:sld>");
    }
    parts.insert("ppt/presentation.xml",
                 "<sld:presentation><sld:sldIdLst>" + list + "</sld:sldIdLst></sld:presentation>");
    return parts;
}

void BM_CompatibilityCopy(benchmark::State& state) {
    QTemporaryDir folder;
    const QString path = folder.filePath("deck.pptx");
    QFile file(path);
    const std::optional<QByteArray> package = PresentationPreview::archive(deckOfForty(), {});
    if (!package || !file.open(QIODevice::WriteOnly) || file.write(*package) != package->size()) {
        state.SkipWithError("no package");
        return;
    }
    file.close();
    for (auto _ : state) {
        const std::optional<PresentationPreview::Parts> parts = PresentationPreview::read(path, {});
        const std::optional<PresentationPreview::Parts> fixed =
            parts ? PresentationPreview::repaired(*parts) : std::nullopt;
        std::optional<QByteArray> copy =
            fixed ? PresentationPreview::archive(*fixed, {}) : std::nullopt;
        benchmark::DoNotOptimize(copy);
    }
}

} // namespace

// The repair of a 40-slide package, read, rewritten and written in memory: goal 100 ms.
BENCHMARK(BM_CompatibilityCopy)->Unit(benchmark::kMillisecond);

namespace {

//! A 40-slide deck of twelve text boxes, a filled shape and a group per slide.
decksupport::Parts fortySlides() {
    QList<decksupport::Slide> slides;
    for (int slide = 1; slide <= 40; ++slide) {
        QString shapes = decksupport::filledShape(2, 0, 0, 9'144'000, 600'000, "1F4E79");
        for (int box = 0; box < 12; ++box)
            shapes +=
                decksupport::textBox(3 + box, 457'200, 700'000 + box * 350'000, 8'000'000, 340'000,
                                     {QStringLiteral("第 %1 页第 %2 段正文").arg(slide).arg(box),
                                      QStringLiteral("第二行")});
        shapes += decksupport::group(20, 0, 0, 100, 100, 0, 0, 100, 100,
                                     decksupport::textBox(21, 10, 10, 50, 50, {"组内"}));
        slides.append({shapes, "FFFFFF"});
    }
    return decksupport::deck(slides);
}

void BM_SlidesConvert(benchmark::State& state) {
    QTemporaryDir folder;
    const QString path = folder.filePath("deck.pptx");
    if (!decksupport::write(path, fortySlides())) {
        state.SkipWithError("no package");
        return;
    }
    for (auto _ : state) {
        std::optional<QByteArray> page = SlideConverter::page(path, {});
        if (!page) {
            state.SkipWithError("no page");
            return;
        }
        benchmark::DoNotOptimize(page);
    }
}

} // namespace

// A 40-slide package to its page: goal 50 ms.
BENCHMARK(BM_SlidesConvert)->Unit(benchmark::kMillisecond);

namespace {

void BM_SlidesConvertDeclarations(benchmark::State& state) {
    // One shape declaring 40,000 prefixes, some 700 KB of a part that may hold 16 MB.
    QString declarations;
    for (int prefix = 0; prefix < 40'000; ++prefix)
        declarations += QStringLiteral(" xmlns:n%1=\"urn:n\"").arg(prefix);
    QTemporaryDir folder;
    const QString path = folder.filePath("deck.pptx");
    if (!decksupport::write(path, decksupport::deck({{"<p:sp" + declarations + "/>"}}))) {
        state.SkipWithError("no package");
        return;
    }
    for (auto _ : state) {
        std::optional<QByteArray> page = SlideConverter::page(path, {});
        benchmark::DoNotOptimize(page);
    }
}

} // namespace

// Namespace declarations are checked in time linear in their count: goal 100 ms.
BENCHMARK(BM_SlidesConvertDeclarations)->Unit(benchmark::kMillisecond);
