#pragma once

#include <QByteArray>
#include <QPainter>
#include <QRectF>

//! Vector drawings parsed once for the process, keyed by their bytes: the symbols and portraits
//! of every row would otherwise parse their file again on each paint.
namespace ParsedDrawings {

//! Draws the SVG document `svg` into `frame`; false when it is not a valid one.
bool render(QPainter* painter, const QByteArray& svg, const QRectF& frame,
            Qt::AspectRatioMode aspect = Qt::KeepAspectRatio);

} // namespace ParsedDrawings
