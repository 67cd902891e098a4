#include "Files/SlideConverter.h"

#include "Files/Slides/Budget.h"
#include "Files/Slides/PageWriter.h"
#include "JSON/OffThread.h"

#include <QThreadPool>

#include <memory>
#include <utility>

namespace SlideConverter {

std::optional<QByteArray> page(const QString& path, const std::stop_token& stop, Work* work) {
    try {
        return Slides::PageWriter(path, stop, work).page();
    } catch (const Slides::Refused&) {
        return std::nullopt;
    }
}

QCoro::Task<std::optional<QByteArray>> convert(QString path, std::stop_token stop) {
    // A pool of its own: a deck that takes its time, or one a closed preview is still
    // stopping, leaves the shared pool to the rest of the app; two, so that one such deck
    // leaves room for the next.
    static const std::unique_ptr<QThreadPool> pool = [] {
        auto pool = std::make_unique<QThreadPool>();
        pool->setMaxThreadCount(2);
        return pool;
    }();
    return handedOver(
        [](auto task) { pool->start(std::move(task)); },
        [path = std::move(path), stop = std::move(stop)] { return page(path, stop); });
}

} // namespace SlideConverter
