#include "Files/PDFCanvas.h"

#include <QPainter>
#include <QQuickWindow>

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
    setImplicitSize(width, width * page.height() / page.width());
    m_rendered = {};
    update();
}

void PDFCanvas::paint(QPainter* painter) {
    if (!m_model || m_model->pageSize().isEmpty() || width() <= 0)
        return;
    const double ratio = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    const QSize pixels = (QSizeF(width(), height()) * ratio).toSize();
    if (m_rendered.size() != pixels || m_renderedPage != m_model->page()) {
        m_rendered = m_model->document().render(m_model->page(), pixels);
        m_rendered.setDevicePixelRatio(ratio);
        m_renderedPage = m_model->page();
    }
    painter->fillRect(boundingRect(), Qt::white);
    painter->drawImage(QPointF(0, 0), m_rendered);
}
