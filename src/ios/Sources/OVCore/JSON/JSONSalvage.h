#pragma once

#include <QByteArray>

#include <optional>
#include <span>
#include <string_view>

//! The deepest nesting of objects and arrays that a document may have (the parser's own limit).
inline constexpr std::size_t kJSONMaxDepth = 1024;

//! Where a document holds events, each of which may be dropped alone. `keys` holds, for each
//! open container from the root inwards, the member key under which it sits (empty for the root
//! and for array elements); `array` tells whether the innermost one is an array. A member of an
//! object that is a slot is dropped with its key.
using EventSlotRule = bool (*)(std::span<const std::string_view> keys, bool array);

//! A copy of a document that the parser refused, made readable where that costs only whole
//! events: integers beyond the 64-bit range are rewritten as the nearest double, and every event
//! (per `events`) that holds anything the parser cannot read (nesting beyond `kJSONMaxDepth`, a
//! number beyond the double range, a malformed or unpaired escape, invalid UTF-8, a bad literal)
//! is blanked out with its comma. Absent when a fault lies outside every event or the document's
//! structure is broken. Never recurses: its stack is a list as deep as the document.
std::optional<QByteArray> salvageJSON(const QByteArray& json, EventSlotRule events);

//! Whether a document stops inside a string, an object or an array, or before any value: what a
//! body cut short leaves. A document that is merely malformed is not cut short.
bool jsonCutShort(std::string_view json);
