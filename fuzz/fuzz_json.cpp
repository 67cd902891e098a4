// Arbitrary bytes as JSON: decoding either fails cleanly or gives a value that survives its own
// compact encoding unchanged; an edited copy of a decoded object keeps its keys sorted and
// unique and leaves the decoded object as it was.
#include "JSON/JSONValue.h"

#include <cstddef>
#include <cstdint>

namespace {

void checkEdits(const JSONValue& value, const QString& key) {
    const JSONObject* members = value.object();
    if (!members)
        return;
    const QByteArray before = value.encode();
    JSONObject edited = *members;
    edited.insert(key, value);
    const QStringList keys = edited.keys();
    for (qsizetype i = 1; i < keys.size(); ++i) {
        if (!(keys[i - 1] < keys[i]))
            __builtin_trap();
    }
    if (!edited.contains(key) || !(edited.value(key) == value) || value.encode() != before)
        __builtin_trap();
    edited.remove(key);
    if (!members->contains(key) && !(edited == *members))
        __builtin_trap();
}

} // namespace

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
    checkEdits(value, QString::fromUtf8(bytes.left(8)));
    return 0;
}
