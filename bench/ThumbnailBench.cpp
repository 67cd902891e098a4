#include "Messages/ImageThumbnail.h"

#include <QBuffer>
#include <QImageWriter>
#include <QLinearGradient>
#include <QPainter>

#include <benchmark/benchmark.h>

namespace {

//! A 4000 × 3000 camera-sized JPEG with some detail, so the decoder has real work.
QByteArray cameraPhoto() {
    QImage image(4000, 3000, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, 4000, 3000);
    gradient.setColorAt(0, QColor(30, 80, 160));
    gradient.setColorAt(1, QColor(230, 170, 90));
    painter.fillRect(image.rect(), gradient);
    for (int line = 0; line < 3000; line += 37)
        painter.drawLine(0, line, 4000, 3000 - line);
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(85);
    writer.write(image);
    return bytes;
}

// The decode a thumbnail runs on the thread pool (never on the main thread): the full image
// read down to its 400-pixel thumbnail.
void BM_ThumbnailDecode(benchmark::State& state) {
    const QByteArray photo = cameraPhoto();
    QSize size;
    for (auto _ : state) {
        const std::optional<QImage> thumbnail =
            ImageThumbnail::decodeNow(photo, ImageThumbnail::kMaxPixels);
        if (!thumbnail) {
            state.SkipWithError("no thumbnail");
            return;
        }
        size = thumbnail->size();
        benchmark::DoNotOptimize(thumbnail->constBits());
    }
    state.counters["width"] = size.width();
    state.counters["height"] = size.height();
    state.counters["source_MB"] = double(photo.size()) / (1024 * 1024);
}
BENCHMARK(BM_ThumbnailDecode)->Unit(benchmark::kMillisecond);

} // namespace
