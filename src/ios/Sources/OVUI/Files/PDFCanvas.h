#pragma once

#include <QImage>
#include <QPointer>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

#include "Files/PDFPagesViewModel.h"

//! Draws the current page of a PDF viewer at its zoom, the page's width fitted to `fitWidth`.
//! A page whose image would pass 16 megapixels, from its box, zoom or pixel ratio, is laid out
//! smaller: a tiny file can declare a page kilometres long.
class PDFCanvas : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(PDFPagesViewModel* model READ model WRITE setModel NOTIFY modelChanged)
    Q_PROPERTY(double fitWidth READ fitWidth WRITE setFitWidth NOTIFY fitWidthChanged)

public:
    explicit PDFCanvas(QQuickItem* parent = nullptr);

    PDFPagesViewModel* model() const { return m_model; }
    void setModel(PDFPagesViewModel* model);
    double fitWidth() const { return m_fitWidth; }
    void setFitWidth(double width);

    void paint(QPainter* painter) override;

protected:
    void itemChange(ItemChange change, const ItemChangeData& value) override;

signals:
    void modelChanged();
    void fitWidthChanged();

private:
    void relayout();
    double pixelRatio() const;

    QPointer<PDFPagesViewModel> m_model;
    double m_fitWidth = 0;
    QImage m_rendered;
    int m_renderedPage = -1;
};
