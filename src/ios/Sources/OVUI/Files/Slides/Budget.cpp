#include "Files/Slides/Budget.h"

#include "Files/PackageArchive.h"
#include "JSON/APIError.h"

namespace Slides {

void throwIfStopped(const std::stop_token& stop) {
    if (stop.stop_requested())
        throw TransportError::cancelled();
}

[[noreturn]] void throwTooLarge() {
    throw PackageArchive::ReadError(QStringLiteral("演示文稿过大。"));
}

} // namespace Slides
