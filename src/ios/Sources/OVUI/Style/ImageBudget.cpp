#include "Style/ImageBudget.h"

#include <QImageReader>

#include <algorithm>
#include <cmath>

namespace ImageBudget {

QSize bounded(QSizeF size) {
    if (!(size.width() > 0) || !(size.height() > 0))
        return {};
    const double scale = std::min({1.0, std::sqrt(kMaxPixels / (size.width() * size.height())),
                                   kMaxSide / size.width(), kMaxSide / size.height()});
    if (!std::isfinite(scale) || scale <= 0)
        return {};
    // Rounded down, so that rounding never lifts a picture past the budget; the tolerance keeps a
    // side the budget meets exactly from losing a pixel to the division.
    const auto side = [scale](double length) {
        return int(std::max(1.0, std::floor(length * scale + 1e-6)));
    };
    return QSize(side(size.width()), side(size.height()));
}

namespace {

QSizeF scaledSize(QSize size, QSize box, Fit fit) {
    if (box.isEmpty())
        return size;
    const QSizeF natural(size);
    switch (fit) {
    case Fit::Within:
        return natural.width() <= box.width() && natural.height() <= box.height()
                   ? natural
                   : natural.scaled(box, Qt::KeepAspectRatio);
    case Fit::Fill:
        return natural.scaled(box, Qt::KeepAspectRatio);
    case Fit::Cover:
        return natural.scaled(box, Qt::KeepAspectRatioByExpanding);
    }
    return natural;
}

} // namespace

std::optional<QImage> read(QIODevice& device, QSize box, Fit fit) {
    QImageReader reader(&device);
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    // A reader that learns the size only from the pixels cannot be held to the budget.
    if (!size.isValid() || size.isEmpty())
        return std::nullopt;
    // Orientation turns the picture after scaling: the box is turned with it.
    const bool turned = reader.transformation().testFlag(QImageIOHandler::TransformationRotate90);
    const QSize target = bounded(scaledSize(size, turned ? box.transposed() : box, fit));
    if (target.isEmpty())
        return std::nullopt;
    if (target != size)
        reader.setScaledSize(target);
    // Readers that cannot scale while reading are scaled by QImageReader after reading, within
    // its own allocation limit.
    QImage image = reader.read();
    if (image.isNull())
        return std::nullopt;
    return image;
}

} // namespace ImageBudget
