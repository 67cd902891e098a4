#pragma once

#include "JSON/JSONValue.h"

#include <optional>

//! Loose readers of event contents: a member of an unexpected JSON type counts as absent.
namespace content {

inline std::optional<QString> string(const JSONObject& object, const QString& key) {
    const auto it = object.constFind(key);
    return it == object.cend() ? std::nullopt : it->string();
}

inline const JSONObject* object(const JSONObject& object, const QString& key) {
    const auto it = object.constFind(key);
    return it == object.cend() ? nullptr : it->object();
}

inline const JSONArray* array(const JSONObject& object, const QString& key) {
    const auto it = object.constFind(key);
    return it == object.cend() ? nullptr : it->array();
}

inline bool isTrue(const JSONObject& object, const QString& key) {
    const auto it = object.constFind(key);
    return it != object.cend() && it->boolean() == true;
}

//! The JSON number one in any notation; the string "1" is not.
inline bool isVersionOne(const JSONObject& object) {
    const auto it = object.constFind(QStringLiteral("version"));
    return it != object.cend() && it->number() == 1.0;
}

inline bool isNonEmptyObject(const JSONObject* object) {
    return object && !object->isEmpty();
}

inline bool hasText(const QString& text) {
    return !text.trimmed().isEmpty();
}

} // namespace content
