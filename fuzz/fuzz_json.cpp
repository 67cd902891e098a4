// Arbitrary bytes as JSON: decoding either fails cleanly or gives a value that survives its own
// compact encoding unchanged.
#include "JSON/JSONValue.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    JSONValue value;
    try {
        value = JSONValue::decode(bytes);
    } catch (const DecodingError&) {
        return 0;
    }
    if (!(JSONValue::decode(value.encode()) == value))
        __builtin_trap();
    return 0;
}
