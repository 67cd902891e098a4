#include "Style/MediaLibrary.h"

#include <QLibrary>

namespace MediaLibrary {

QFunctionPointer factory(const char* name) {
    // The same file the QML engine's plugin of the module links, so both share one copy.
    static QLibrary library(QStringLiteral(ORVANTA_MEDIA_LIBRARY));
    return library.load() ? library.resolve(name) : nullptr;
}

} // namespace MediaLibrary
