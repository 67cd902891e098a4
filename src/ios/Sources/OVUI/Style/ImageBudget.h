#pragma once

#include <QIODevice>
#include <QImage>
#include <QSize>
#include <QSizeF>

#include <optional>

//! The one pixel budget of every picture the app decodes or renders: a file's content, not its
//! name, picks Qt's reader (a PDF or SVG named ".png" is read as one), and a tiny file may declare
//! a page of millions of pixels, so the size is read first and the picture made within the budget.
namespace ImageBudget {

//! Four bytes a pixel: 64 MiB a picture at most.
constexpr double kMaxPixels = 16 * 1024 * 1024;
//! No side passes the usual texture limit.
constexpr double kMaxSide = 16384;

//! `size` shrunk, aspect kept, to whole pixels within the budget; empty when nothing is left.
QSize bounded(QSizeF size);

//! How a decoded picture meets the box it is decoded for.
enum class Fit {
    Within, // inside the box, never larger than the picture itself (thumbnails)
    Fill,   // inside the box, scaled up where the format draws at any size (SVG, PDF)
    Cover,  // covering the box, for a picture cropped to it
};

//! The first picture of `device`, upright as its orientation tag says, scaled to `box` by `fit`
//! (an empty box keeps the picture's own size) and within the budget. None when the content is no
//! picture Qt reads or does not say its size before its pixels are read.
std::optional<QImage> read(QIODevice& device, QSize box, Fit fit);

} // namespace ImageBudget
