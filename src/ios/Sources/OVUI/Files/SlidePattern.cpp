#include "Files/SlidePattern.h"

#include <QHash>
#include <QUrl>

#include <array>
#include <cmath>

namespace SlidePattern {

namespace {

//! A tile's rows, top first, each pixel a bit from the left: set for the foreground.
using Tile = std::array<quint8, 8>;

//! The order in which an 8 × 8 tile's pixels turn to the foreground as a share grows (ordered
//! dither), so that each per-cent pattern covers its share evenly.
constexpr std::array<std::array<int, 8>, 8> dither{{{0, 32, 8, 40, 2, 34, 10, 42},
                                                    {48, 16, 56, 24, 50, 18, 58, 26},
                                                    {12, 44, 4, 36, 14, 46, 6, 38},
                                                    {60, 28, 52, 20, 62, 30, 54, 22},
                                                    {3, 35, 11, 43, 1, 33, 9, 41},
                                                    {51, 19, 59, 27, 49, 17, 57, 25},
                                                    {15, 47, 7, 39, 13, 45, 5, 37},
                                                    {63, 31, 55, 23, 61, 29, 53, 21}}};

//! The tile that covers `percent` of its pixels.
Tile share(int percent) {
    const int covered = int(std::lround(64.0 * percent / 100));
    Tile tile{};
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            if (dither[y][x] < covered)
                tile[y] |= quint8(0x80 >> x);
        }
    }
    return tile;
}

const QHash<QString, Tile>& tiles() {
    static const QHash<QString, Tile> tiles = [] {
        QHash<QString, Tile> tiles{{"horz", {0xFF, 0, 0, 0, 0, 0, 0, 0}},
                                   {"vert", {0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80}},
                                   {"ltHorz", {0xFF, 0, 0, 0, 0xFF, 0, 0, 0}},
                                   {"ltVert", {0x88, 0x88, 0x88, 0x88, 0x88, 0x88, 0x88, 0x88}},
                                   {"dkHorz", {0xFF, 0xFF, 0, 0, 0xFF, 0xFF, 0, 0}},
                                   {"dkVert", {0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC}},
                                   {"narHorz", {0xFF, 0, 0xFF, 0, 0xFF, 0, 0xFF, 0}},
                                   {"narVert", {0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA}},
                                   {"dashHorz", {0xF0, 0, 0, 0, 0x0F, 0, 0, 0}},
                                   {"dashVert", {0x80, 0x80, 0x80, 0x80, 0x08, 0x08, 0x08, 0x08}},
                                   {"cross", {0xFF, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80}},
                                   {"dnDiag", {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01}},
                                   {"upDiag", {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80}},
                                   {"ltDnDiag", {0x88, 0x44, 0x22, 0x11, 0x88, 0x44, 0x22, 0x11}},
                                   {"ltUpDiag", {0x11, 0x22, 0x44, 0x88, 0x11, 0x22, 0x44, 0x88}},
                                   {"dkDnDiag", {0xCC, 0x66, 0x33, 0x99, 0xCC, 0x66, 0x33, 0x99}},
                                   {"dkUpDiag", {0x33, 0x66, 0xCC, 0x99, 0x33, 0x66, 0xCC, 0x99}},
                                   {"wdDnDiag", {0xC1, 0xE0, 0x70, 0x38, 0x1C, 0x0E, 0x07, 0x83}},
                                   {"wdUpDiag", {0x83, 0x07, 0x0E, 0x1C, 0x38, 0x70, 0xE0, 0xC1}},
                                   {"dashDnDiag", {0x88, 0x44, 0x22, 0x11, 0, 0, 0, 0}},
                                   {"dashUpDiag", {0x11, 0x22, 0x44, 0x88, 0, 0, 0, 0}},
                                   {"diagCross", {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81}},
                                   {"smCheck", {0xCC, 0xCC, 0x33, 0x33, 0xCC, 0xCC, 0x33, 0x33}},
                                   {"lgCheck", {0xF0, 0xF0, 0xF0, 0xF0, 0x0F, 0x0F, 0x0F, 0x0F}},
                                   {"smGrid", {0xFF, 0x88, 0x88, 0x88, 0xFF, 0x88, 0x88, 0x88}},
                                   {"lgGrid", {0xFF, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80}},
                                   {"dotGrid", {0xAA, 0, 0x80, 0, 0x80, 0, 0x80, 0}},
                                   {"smConfetti", {0x80, 0x08, 0x40, 0x02, 0x10, 0x01, 0x20, 0x04}},
                                   {"lgConfetti", {0xB1, 0x30, 0x03, 0x1B, 0xD8, 0xC0, 0x0C, 0x8D}},
                                   {"horzBrick", {0xFF, 0x80, 0x80, 0x80, 0xFF, 0x08, 0x08, 0x08}},
                                   {"diagBrick", {0x01, 0x02, 0x04, 0x08, 0x18, 0x24, 0x42, 0x81}},
                                   {"solidDmnd", {0x10, 0x38, 0x7C, 0xFE, 0x7C, 0x38, 0x10, 0}},
                                   {"openDmnd", {0x80, 0x41, 0x22, 0x14, 0x08, 0x14, 0x22, 0x41}},
                                   {"dotDmnd", {0x80, 0, 0x22, 0, 0x08, 0, 0x22, 0}},
                                   {"plaid", {0xAA, 0x55, 0xAA, 0x55, 0xF0, 0xF0, 0xF0, 0xF0}},
                                   {"sphere", {0x77, 0x89, 0x8F, 0x8F, 0x77, 0x98, 0xF8, 0xF8}},
                                   {"weave", {0x88, 0x54, 0x22, 0x45, 0x88, 0x14, 0x22, 0x51}},
                                   {"divot", {0, 0x10, 0x08, 0x10, 0, 0x01, 0x80, 0x01}},
                                   {"shingle", {0x03, 0x84, 0x48, 0x30, 0x0C, 0x02, 0x01, 0x01}},
                                   {"wave", {0, 0x18, 0xA4, 0x03, 0, 0x18, 0xA4, 0x03}},
                                   {"trellis", {0xFF, 0x66, 0xFF, 0x99, 0xFF, 0x66, 0xFF, 0x99}},
                                   {"zigZag", {0x81, 0x42, 0x24, 0x18, 0x81, 0x42, 0x24, 0x18}}};
        for (const int percent : {5, 10, 20, 25, 30, 40, 50, 60, 70, 75, 80, 90})
            tiles.insert(QStringLiteral("pct%1").arg(percent), share(percent));
        return tiles;
    }();
    return tiles;
}

//! The tile's foreground pixels as path data, one rectangle per run of a row.
QString foregroundPath(const Tile& tile) {
    QString path;
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8;) {
            if (!(tile[y] & (0x80 >> x))) {
                ++x;
                continue;
            }
            int run = 1;
            while (x + run < 8 && (tile[y] & (0x80 >> (x + run))))
                ++run;
            path += QStringLiteral("M%1 %2h%3v1h-%3z").arg(x).arg(y).arg(run);
            x += run;
        }
    }
    return path;
}

} // namespace

QString background(const QString& preset, const QString& foreground, const QString& background) {
    const auto found = tiles().constFind(preset);
    if (found == tiles().cend())
        return {};
    const QString svg =
        QStringLiteral("<svg xmlns='http://www.w3.org/2000/svg' width='8' height='8' "
                       "shape-rendering='crispEdges'><rect width='8' height='8' fill='") +
        background + QStringLiteral("'/><path fill='") + foreground + QStringLiteral("' d='") +
        foregroundPath(*found) + QStringLiteral("'/></svg>");
    // Numbers, names and colours only, every other character encoded. A tile's pixel is one of
    // the screen's at whatever scale the slide is shown, as office suites draw patterns on
    // screen; the page states how long that is, else it is taken at the page's own scale.
    const QString size =
        QStringLiteral("calc(8 * var(") + screenPixel + QStringLiteral(", 0.75pt))");
    return QStringLiteral("url('data:image/svg+xml,") +
           QString::fromLatin1(QUrl::toPercentEncoding(svg, " /=:.,-")) +
           QStringLiteral("') 0 0/") + size + QLatin1Char(' ') + size;
}

} // namespace SlidePattern
