/*
 * Turns a presentation package into one HTML page that carries its own styles and pictures. page()
 * first reads the presentation for the slide list, size and numbering, then writes the slides in
 * order, each from its master, its layout and its own sheet. Palettes, sheets, relationships and
 * the markup of shared shapes are kept by part path, so later slides reuse what earlier ones read.
 * Pictures used as backgrounds gather in a style sheet while the slides are written, so the head
 * can be put together only after them. Markup and repeated shapes are taken from a common budget,
 * and a broken structure throws Refused.
 */
#include "Files/Slides/PageWriter.h"

#include "Files/Slides/Fills.h"
#include "Files/Slides/Geometry.h"
#include "Files/Slides/SheetReader.h"
#include "Files/Slides/Tables.h"
#include "Files/Slides/Text.h"
#include "Files/Slides/Values.h"

namespace Slides {

namespace {

// Goes by the file's extension alone, in any letter case. An empty answer means the picture is not
// drawn; media() relies on that.
QString imageType(const QString& path) {
    static const QHash<QString, QString> types{{"png", "image/png"},
                                               {"jpg", "image/jpeg"},
                                               {"jpeg", "image/jpeg"},
                                               {"gif", "image/gif"},
                                               {"bmp", "image/bmp"}};
    return types.value(path.section(QLatin1Char('.'), -1).toLower());
}

} // namespace

PageWriter::Presentation PageWriter::presentation() {
    QString path = QStringLiteral("ppt/presentation.xml");
    if (const auto root = m_package.relationships(QStringLiteral("_rels/.rels"))) {
        const QString office = targetOf(*root, QLatin1String("officeDocument"));
        if (!office.isEmpty())
            path = office;
    }
    const std::optional<QHash<QString, Relationship>> relationships = m_package.relationships(path);
    if (!relationships)
        throw Refused{};
    Presentation deck;
    // This part and the table styles are kept as bytes, since palette() reads them again for each
    // master to resolve their colours with that master's palette. So presentation() must run
    // before slide().
    m_presentationPart = m_package.part(path);
    const QString tableStyles = targetOf(*relationships, QLatin1String("tableStyles"));
    if (m_package.has(tableStyles))
        m_tableStylesPart = m_package.part(tableStyles);
    Xml xml(m_presentationPart);
    bool slideList = false;
    int masters = 0;
    while (xml.next()) {
        if (!xml.start() || !xml.in(presentationNS))
            continue;
        if (xml.name() == QLatin1String("sldMasterIdLst") && slideList)
            throw Refused{}; // the masters are listed before the slides
        if (xml.name() == QLatin1String("sldIdLst"))
            slideList = true;
        const QString id = xml.attribute(officeRelationshipsNS, "id");
        if (xml.name() == QLatin1String("sldMasterId")) {
            if (!m_package.has(relationships->value(id).target))
                throw Refused{};
            ++masters;
        } else if (xml.name() == QLatin1String("sldId")) {
            // An unknown id gives a relationship with no type, so it fails the same test as one
            // that names something other than a slide.
            const Relationship slide = relationships->value(id);
            if (slide.type != QLatin1String("slide") || !m_package.has(slide.target))
                throw Refused{};
            deck.slides.append(slide.target);
        } else if (xml.name() == QLatin1String("presentation")) {
            // Clamped before the conversion, so that a huge number cannot overflow int: 12000
            // becomes 9999.
            deck.firstNumber =
                int(std::clamp(number(xml.attribute("firstSlideNum"), 1), 0.0, 9'999.0));
        } else if (xml.name() == QLatin1String("sldSz")) {
            deck.width = number(xml.attribute("cx"), deck.width);
            deck.height = number(xml.attribute("cy"), deck.height);
        }
    }
    if (masters == 0 || deck.width <= 0 || deck.height <= 0)
        throw Refused{};
    return deck;
}

// Built in order, as later steps are handed the palette filled so far: the theme's colours first,
// since they replace the whole palette, then the master's mappings and text styles as they come in
// its XML, then the default text and table styles. Slides under one master share the result.
const Palette& PageWriter::palette(const QString& master) {
    auto found = m_palettes.find(master);
    if (found != m_palettes.end())
        return *found;
    Palette palette;
    if (const auto relationships = m_package.relationships(master)) {
        const QString theme = targetOf(*relationships, QLatin1String("theme"));
        if (m_package.has(theme))
            palette = themeColours(m_package.part(theme));
    }
    Xml xml(m_package.part(master));
    while (xml.next()) {
        if (!xml.start())
            continue;
        if (xml.is(presentationNS, "clrMap")) {
            for (const char* name : {"bg1", "tx1", "bg2", "tx2"}) {
                if (!xml.attribute(name).isEmpty())
                    palette.mappings.insert(QLatin1String(name), xml.attribute(name));
            }
        } else if (xml.is(presentationNS, "titleStyle")) {
            palette.title = readLevels(xml, palette);
        } else if (xml.is(presentationNS, "bodyStyle")) {
            palette.body = readLevels(xml, palette);
        }
    }
    palette.defaults = defaultTextStyle(palette);
    palette.tableStyles = readTableStyles(m_tableStylesPart, palette);
    return *m_palettes.insert(master, std::move(palette));
}

// The XML is the same for all masters but is read with the palette given, hence once per master.
// Empty when the presentation has no such style.
SlideText::Levels PageWriter::defaultTextStyle(const Palette& palette) const {
    Xml xml(m_presentationPart);
    while (xml.next()) {
        if (xml.start() && xml.is(presentationNS, "defaultTextStyle"))
            return readLevels(xml, palette);
    }
    return {};
}

// Kept by path alone, so the palette and parents count only at the first reading. That holds
// because slide() finds a layout's master, and with it the palette, from the layout's own
// relationships. Sheets are held by pointer, so the master's reference stays good while the
// layout's is inserted.
const Sheet& PageWriter::sheet(const QString& path, const Palette& palette,
                               const QList<const Sheet*>& parents) {
    auto found = m_sheets.find(path);
    if (found == m_sheets.end())
        found = m_sheets.insert(
            path, std::make_shared<const Sheet>(
                      SheetReader(m_package.part(path), palette, m_budget, parents).read()));
    return **found;
}

// A sheet with no relationships part gives an empty hash here, not a refusal. The reference points
// into the cache, so do not hold it across a call that may insert another sheet.
const QHash<QString, Relationship>& PageWriter::sheetRelationships(const QString& path) {
    auto found = m_relationships.find(path);
    if (found == m_relationships.end())
        found = m_relationships.insert(
            path, m_package.relationships(path).value_or(QHash<QString, Relationship>()));
    return *found;
}

// Writes from back to front, as later markup is painted over earlier: the background, the master's
// shapes, the layout's, the slide's own, then the footers.
QString PageWriter::slide(const QString& path, const Presentation& deck, int number) {
    const std::optional<QHash<QString, Relationship>> relationships = m_package.relationships(path);
    if (!relationships)
        throw Refused{}; // every slide names its layout
    const QString layout = targetOf(*relationships, QLatin1String("slideLayout"));
    const QString master = m_package.has(layout)
                               ? targetOf(sheetRelationships(layout), QLatin1String("slideMaster"))
                               : QString();
    if (!m_package.has(master))
        throw Refused{}; // a layout belongs to a master, not straight to a theme
    // The palette must exist before a sheet is read, and the master's sheet before the layout's,
    // which takes it as a parent.
    const Palette& colours = palette(master);
    const Sheet& masterSheet = sheet(master, colours, {});
    const Sheet& layoutSheet = sheet(layout, colours, {&masterSheet});
    // Not cached, as it is read with this slide's number. The parents go nearest first.
    const Sheet own = SheetReader(m_package.part(path), colours, m_budget,
                                  {&layoutSheet, &masterSheet}, {number, m_now})
                          .read();
    const auto [backgroundStyle, backgroundClass] =
        background({{&own, path}, {&layoutSheet, layout}, {&masterSheet, master}}, *relationships,
                   deck.width, deck.height);
    QString html = QStringLiteral("<div class=\"slide") +
                   (backgroundClass.isEmpty() ? QString() : QLatin1Char(' ') + backgroundClass) +
                   QStringLiteral("\" style=\"position:relative;overflow:hidden;"
                                  "flex:none;box-sizing:border-box;width:") +
                   points(deck.width) + QStringLiteral(";height:") + points(deck.height) +
                   QStringLiteral(";font-family:'Noto Sans CJK SC',sans-serif;line-height:1.2;"
                                  "color:#000000") +
                   backgroundStyle + QStringLiteral("\">");
    // Only the opening tag is counted here; box() and sharedShapes() count what they add.
    m_budget.takeMarkup(html.size());
    // A slide hides its layout's and master's shapes, a layout its master's.
    if (own.showsInheritedShapes && layoutSheet.showsInheritedShapes)
        html += sharedShapes(master, masterSheet, number);
    if (own.showsInheritedShapes)
        html += sharedShapes(layout, layoutSheet, number);
    for (const Shape& shape : own.shapes) {
        std::optional<Frame> frame = shape.frame;
        // Each key is looked up in the layout and then in the master before the next is tried, so
        // an earlier key found only in the master wins over a later one in the layout.
        for (const QString& key : shape.placeholder) {
            if (frame)
                break;
            if (layoutSheet.placeholders.contains(key))
                frame = layoutSheet.placeholders.value(key);
            else if (masterSheet.placeholders.contains(key))
                frame = masterSheet.placeholders.value(key);
        }
        // A shape with no place of its own or inherited cannot be drawn.
        if (frame)
            html += box(shape, *frame, *relationships);
    }
    html += footers(own, {{{&layoutSheet, layout}, {&masterSheet, master}}}, number);
    return html + QStringLiteral("</div>");
}

QString PageWriter::footers(const Sheet& own,
                            const std::array<std::pair<const Sheet*, QString>, 2>& sheets,
                            int number) {
    const auto& [layout, master] = sheets;
    // The layout's setting replaces the master's as a whole; the two are not merged kind by kind.
    // With neither set, no footers are drawn.
    const std::optional<Footers> shown =
        layout.first->footers ? layout.first->footers : master.first->footers;
    if (!shown)
        return {};
    // A key's position here is its index in Footers, so the two orders must agree.
    static const std::array<QString, 3> keys{"type:dt", "type:ftr", "type:sldNum"};
    QString html;
    for (std::size_t kind = 0; kind < keys.size(); ++kind) {
        // A slide's own placeholder of this kind is handled among its shapes; drawing the
        // inherited one as well would double it.
        if (!(*shown)[kind] || own.placeholderShapes.contains(keys[kind]))
            continue;
        // The layout's, in its master's place when it has none of its own; else the master's.
        for (const auto& [sheet, path] : sheets) {
            const auto found = sheet->placeholderShapes.constFind(keys[kind]);
            if (found == sheet->placeholderShapes.cend())
                continue;
            // A copy, because the number is written into its text below; the cached sheet must
            // keep the mark for the next slide.
            Shape shape = sheet->shapes[*found];
            std::optional<Frame> frame = shape.frame;
            if (!frame && master.first->placeholders.contains(keys[kind]))
                frame = master.first->placeholders.value(keys[kind]);
            if (shape.text && frame) {
                // The sheet was read once but this shape is drawn again on every slide that shows
                // it, so each drawing is counted.
                m_budget.takeShape();
                shape.paragraphs.replace(slideNumberMark, QString::number(number));
                html += box(shape, *frame, sheetRelationships(path));
            }
            // The nearest sheet that has the placeholder decides, even when its shape has no text
            // or place and nothing was drawn.
            break;
        }
    }
    return html;
}

// The first sheet with a fill decides, so callers list the slide before its layout and master. The
// answer is a style for a CSS fill or a class for a picture, never both; a picture that cannot be
// drawn leaves both empty and does not fall back to the next sheet.
std::pair<QString, QString>
PageWriter::background(const QList<std::pair<const Sheet*, QString>>& sheets,
                       const QHash<QString, Relationship>& own, double width, double height) {
    for (const auto& [sheet, path] : sheets) {
        const Fill& fill = sheet->background;
        if (fill.empty())
            continue;
        if (!fill.css.isEmpty())
            return {backgroundStyle(fill.css, width, height), {}};
        // A picture's id has a meaning only within its own sheet's relationships. The first sheet
        // is the slide, whose relationships the caller has already read.
        const auto& relationships = sheet == sheets.front().first ? own : sheetRelationships(path);
        return {{}, pictureClass(media(fill.picture, relationships))};
    }
    return {};
}

// The markup is built at the first use and copied from then on; the slide number is filled into a
// copy, so the kept markup still has its mark.
QString PageWriter::sharedShapes(const QString& path, const Sheet& sheet, int number) {
    auto found = m_shared.find(path);
    if (found == m_shared.end()) {
        Shared shared;
        for (const Shape& shape : sheet.shapes) {
            // Placeholders of a layout or master only lend their place to a slide's shapes, or are
            // drawn by footers(); as shapes of their own they would show their prompts on the
            // slide.
            if (!shape.placeholder.isEmpty() || !shape.frame)
                continue;
            shared.html += box(shape, *shape.frame, sheetRelationships(path), true);
            ++shared.shapes;
        }
        found = m_shared.insert(path, std::move(shared));
    }
    // Each use puts another copy on the page and so is paid for in full: 5 shapes shared by 40
    // slides take 200 from the budget.
    for (int shape = 0; shape < found->shapes; ++shape)
        m_budget.takeShape();
    m_budget.takeMarkup(found->html.size());
    // The slide numbers in its text are each slide's own.
    if (found->html.contains(slideNumberMark))
        return QString(found->html).replace(slideNumberMark, QString::number(number));
    return found->html;
}

QString PageWriter::box(const Shape& shape, const Frame& frame,
                        const QHash<QString, Relationship>& relationships, bool shared) {
    QString html = QStringLiteral("<div style=\"position:absolute;box-sizing:border-box;left:") +
                   points(frame.x) + QStringLiteral(";top:") + points(frame.y) +
                   QStringLiteral(";width:") + points(frame.width) + QStringLiteral(";height:") +
                   points(frame.height) + QStringLiteral(";display:flex;flex-direction:column");
    // A shape is drawn in one of three ways: a line by its own drawing, a custom shape by its
    // paths, anything else by the CSS of this element. Background, border, radius and shadow apply
    // only to the last, or they would show the frame's rectangle around the others.
    const bool line = drawnAsLine(shape);
    const QString drawing = line ? QString() : pathDrawing(shape, frame);
    const bool box = !line && drawing.isEmpty();
    const QString layer = line ? QString() : fillLayer(shape, frame, relationships);
    const QString dashed = box ? dashedOutline(shape, frame) : QString();
    // Makes the element a stacking context. The fill layer has a z-index of -1, and without this
    // it would sink behind the shapes and background beneath this one, not just behind the text.
    if (!drawing.isEmpty() || !layer.isEmpty() || !dashed.isEmpty())
        html += QStringLiteral(";isolation:isolate");
    // With a layer present the fill is left out, as the layer's picture stands in its place.
    if (!shape.fill.isEmpty() && box && layer.isEmpty())
        html += backgroundStyle(shape.fill, frame.width, frame.height);
    if (box && shape.geometry == QLatin1String("ellipse"))
        html += QStringLiteral(";border-radius:50%");
    if (box)
        html += outline(shape, frame);
    // A box cut to a polygon would cut its shadow away with it.
    if (box && drawsItself(shape) && !shape.shadows.isEmpty() &&
        presetCut(shape, frame).corners.isEmpty())
        html += QStringLiteral(";box-shadow:") + boxShadow(shape.shadows);
    // A dashed outline comes as a drawing of its own, so a border as well would fill its gaps.
    if (shape.line && box && dashed.isEmpty())
        html += QStringLiteral(";border:") + points(shape.lineWidth) + QStringLiteral(" solid ") +
                lineColour(shape);
    const QString turned = transform(shape);
    if (!turned.isEmpty())
        html += QStringLiteral(";transform:") + turned;
    html += QStringLiteral("\">");
    // The text was taken from the budget as it was read, the picture from its own.
    QString content;
    QString end;
    if (line) {
        html += lineDrawing(shape, frame);
    } else if (shape.text) {
        html += textStart(shape);
        content = shape.paragraphs;
        end = QStringLiteral("</div>");
    } else if (shape.table) {
        html += tableStart(shape);
        content = shape.paragraphs;
        end = QStringLiteral("</table>");
    } else if (const QString part = media(shape.image, relationships); part.isEmpty()) {
    } else if (shared) {
        // Shared markup is repeated on many slides, so it names a class and the picture's bytes
        // stay once in the style sheet.
        html += QStringLiteral("<div class=\"") + pictureClass(part) +
                QStringLiteral("\" style=\"width:100%;height:100%\">");
        end = QStringLiteral("</div>");
    } else {
        // A slide's own picture is written in place. It is kept out of the markup count below,
        // since its bytes come from the media budget.
        content = dataURL(part);
        html +=
            QStringLiteral("<img alt=\"\" style=\"display:block;width:100%;height:100%\" src=\"");
        end = QStringLiteral("\"/>");
    }
    // A custom shape's fill and drawing come after its text element, behind it.
    end += layer + drawing + dashed + QStringLiteral("</div>");
    m_budget.takeMarkup(html.size() + end.size());
    return html + content + end;
}

QString PageWriter::fillLayer(const Shape& shape, const Frame& frame,
                              const QHash<QString, Relationship>& relationships) {
    const QString picture = pictureClass(media(shape.fillPicture, relationships));
    // A layer is needed for a picture, or for paths whose fill is more than a plain colour, such
    // as a gradient. A plain colour on paths is left to their drawing, and a fill without paths to
    // the box. A picture wins over a fill, and paths cut the layer to their shape.
    const bool paths = !shape.paths.isEmpty();
    if (picture.isEmpty() && (!paths || shape.fill.isEmpty() || plainColour(shape.fill)))
        return {};
    return QStringLiteral("<div") +
           (picture.isEmpty() ? QString()
                              : QStringLiteral(" class=\"") + picture + QLatin1Char('"')) +
           QStringLiteral(" style=\"position:absolute;left:0;top:0;width:100%;height:100%;"
                          "z-index:-1") +
           (picture.isEmpty() ? backgroundStyle(shape.fill, frame.width, frame.height)
                              : QString()) +
           (paths ? pathMask(shape, frame) : QString()) + QStringLiteral("\"></div>");
}

QString PageWriter::media(const QString& id,
                          const QHash<QString, Relationship>& relationships) const {
    if (id.isEmpty())
        return {};
    // An unknown id gives an empty target, which has no image type. Callers take an empty answer
    // as no picture, so a missing or unsupported one is left out and the slide is still drawn.
    const QString media = relationships.value(id).target;
    return imageType(media).isEmpty() || !m_package.has(media) ? QString() : media;
}

QString PageWriter::dataURL(const QString& media) {
    // The part must have passed media(), or the type would be empty. Each call extracts the
    // picture again, and base64 makes 4 characters of every 3 bytes.
    return QStringLiteral("data:") + imageType(media) + QStringLiteral(";base64,") +
           QString::fromLatin1(m_package.media(media).toBase64());
}

QString PageWriter::pictureClass(const QString& media) {
    if (media.isEmpty())
        return {};
    auto found = m_pictureClasses.find(media);
    if (found == m_pictureClasses.end()) {
        // Numbered by the classes so far, before this one is inserted: picture0, picture1 and so
        // on. Entries are never removed here, so no name comes twice.
        const QString name = QStringLiteral("picture%1").arg(m_pictureClasses.size());
        m_styleSheet += QLatin1Char('.') + name + QStringLiteral("{background:url(") +
                        dataURL(media) + QStringLiteral(") center/100% 100% no-repeat}");
        found = m_pictureClasses.insert(media, name);
    }
    return *found;
}

QByteArray PageWriter::page() {
    const Presentation deck = presentation();
    QString slides;
    // Numbers run on from the presentation's first: with 5, the third slide is 7.
    for (qsizetype index = 0; index < deck.slides.size(); ++index)
        slides += slide(deck.slides[index], deck, deck.firstNumber + int(index));
    // The policy lets in only inline styles and data URLs for images, so whatever the slides draw
    // must come in one of these forms; a picture or mask given by an outside address would not
    // show.
    QString html = QStringLiteral(
        "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"/><meta "
        "http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; style-src "
        "'unsafe-inline'; img-src data:\"/>");
    // Pictures drawn on many slides are kept once, as classes.
    if (!m_styleSheet.isEmpty())
        html += QStringLiteral("<style>") + m_styleSheet + QStringLiteral("</style>");
    return (html + QStringLiteral("</head><body>") + slides + QStringLiteral("</body></html>"))
        .toUtf8();
}

} // namespace Slides
