// Arbitrary bytes as a message cache file: the file reader and the generic decoder take and
// refuse the same files and give the same histories.
#include "Store/CachedHistory.h"

#include <cstddef>
#include <cstdint>

namespace {

std::optional<CachedHistory> generic(const QByteArray& bytes) {
    try {
        return decodeJSON<CachedHistory>(bytes);
    } catch (const DecodingError&) {
        return std::nullopt;
    }
}

std::optional<CachedHistory> direct(const QByteArray& bytes) {
    try {
        return CachedHistory::read(bytes);
    } catch (const DecodingError&) {
        return std::nullopt;
    }
}

bool same(const CachedHistory& a, const CachedHistory& b) {
    return a.roomID == b.roomID && a.latest == b.latest && a.events == b.events &&
           a.cursors == b.cursors && a.previous == b.previous && a.exhausted == b.exhausted;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const auto a = generic(bytes);
    const auto b = direct(bytes);
    if (a.has_value() != b.has_value() || (a && !same(*a, *b)))
        __builtin_trap();
    return 0;
}
