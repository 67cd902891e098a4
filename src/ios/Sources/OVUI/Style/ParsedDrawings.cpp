#include "Style/ParsedDrawings.h"

#include <QCache>
#include <QMutex>
#include <QMutexLocker>
#include <QSvgRenderer>

namespace {

// Painted items may be drawn on the render thread; one drawing is parsed or drawn at a time.
QMutex guard;

QCache<QByteArray, QSvgRenderer>& drawings() {
    // Symbols in a few colours and the bundled portraits: a few hundred at most.
    static QCache<QByteArray, QSvgRenderer> parsed(512);
    return parsed;
}

} // namespace

bool ParsedDrawings::render(QPainter* painter, const QByteArray& svg, const QRectF& frame,
                            Qt::AspectRatioMode aspect) {
    const QMutexLocker locked(&guard);
    QSvgRenderer* renderer = drawings().object(svg);
    if (!renderer) {
        renderer = new QSvgRenderer(svg);
        drawings().insert(svg, renderer);
    }
    if (!renderer->isValid())
        return false;
    renderer->setAspectRatioMode(aspect);
    renderer->render(painter, frame);
    return true;
}
