#include "Files/PDFCanvas.h"

#include "Style/ImageBudget.h"

#include <QPainter>
#include <QQuickWindow>

#include <algorithm>
#include <cmath>

namespace {

//! A page costs four bytes a pixel twice, in its rendering and in the item's own image: past the
//! budget of every picture (64 MiB each) it is shown smaller.
constexpr double kMaxPixels = ImageBudget::kMaxPixels;
constexpr double kMaxSide = ImageBudget::kMaxSide;

//! The size of a page laid out at `size` points, within the budget at `ratio` pixels a point.
QSizeF boundedSize(QSizeF size, double ratio) {
    const QSizeF pixels = size * ratio;
    const double scale = std::min({1.0, std::sqrt(kMaxPixels / (pixels.width() * pixels.height())),
                                   kMaxSide / pixels.width(), kMaxSide / pixels.height()});
    if (!std::isfinite(scale) || scale <= 0)
        return {};
    if (scale >= 1)
        return size;
    // Whole pixels, rounded down, so that rounding never lifts the image past the budget.
    return QSizeF(std::max(1.0, std::floor(pixels.width() * scale)),
                  std::max(1.0, std::floor(pixels.height() * scale))) /
           ratio;
}

} // namespace

PDFCanvas::PDFCanvas(QQuickItem* parent) : QQuickPaintedItem(parent) {}

void PDFCanvas::setModel(PDFPagesViewModel* model) {
    if (m_model == model)
        return;
    if (m_model)
        disconnect(m_model, nullptr, this, nullptr);
    m_model = model;
    if (m_model)
        connect(m_model, &PDFPagesViewModel::changed, this, &PDFCanvas::relayout);
    emit modelChanged();
    relayout();
}

void PDFCanvas::setFitWidth(double width) {
    if (qFuzzyCompare(m_fitWidth, width))
        return;
    m_fitWidth = width;
    emit fitWidthChanged();
    relayout();
}

void PDFCanvas::relayout() {
    const QSizeF page = m_model ? m_model->pageSize() : QSizeF();
    if (page.isEmpty() || m_fitWidth <= 0) {
        setImplicitSize(0, 0);
        m_rendered = {};
        update();
        return;
    }
    const double width = m_fitWidth * m_model->zoom();
    const QSizeF shown = boundedSize({width, width * page.height() / page.width()}, pixelRatio());
    setImplicitSize(shown.width(), shown.height());
    m_rendered = {};
    update();
}

double PDFCanvas::pixelRatio() const {
    return window() ? window()->effectiveDevicePixelRatio() : 1.0;
}

void PDFCanvas::itemChange(ItemChange change, const ItemChangeData& value) {
    QQuickPaintedItem::itemChange(change, value);
    // The budget counts device pixels: another screen may need another size.
    if (change == ItemSceneChange || change == ItemDevicePixelRatioHasChanged)
        relayout();
}

void PDFCanvas::paint(QPainter* painter) {
    if (!m_model || m_model->pageSize().isEmpty() || width() <= 0)
        return;
    const double ratio = pixelRatio();
    const QSize pixels = (QSizeF(width(), height()) * ratio).toSize();
    if (m_rendered.size() != pixels || m_renderedPage != m_model->page()) {
        m_rendered = m_model->document().render(m_model->page(), pixels);
        m_rendered.setDevicePixelRatio(ratio);
        m_renderedPage = m_model->page();
    }
    painter->fillRect(boundingRect(), Qt::white);
    painter->drawImage(QPointF(0, 0), m_rendered);
}
