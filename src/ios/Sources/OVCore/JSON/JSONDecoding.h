#pragma once

#include "JSON/JSONElement.h"
#include "JSON/JSONValue.h"

#include <QList>
#include <QMap>
#include <QString>

#include <array>
#include <cmath>
#include <concepts>
#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

//! Strict decoding of wire models from JSON, straight from the parser's document: no
//! intermediate tree is built, only the free-form members (`JSONValue`, `JSONObject`) become
//! values.
//!
//! One rule for every model: a required member must be present, not null and of its type; an
//! optional member may be missing or null, but present with another type it fails too; unlisted
//! members are ignored; of a repeated key only the last value counts. Any failure fails the whole
//! document with one DecodingError naming where it happened. A model joins in by providing
//! `static T decode(const JSONReader&)`.

class JSONReader;

template <class T> struct JSONDecoder;

//! A position in a document being decoded: a chain of members and elements up to its root,
//! written out only when an error names it, so decoding that succeeds formats no path. Lives on
//! the stack of the decoding calls; a node never outlives its parent or its key.
class JSONPath {
public:
    explicit JSONPath(const QString& root) : m_root(&root) {}
    JSONPath(const JSONPath& parent, std::string_view key) : m_parent(&parent), m_key(key) {}
    JSONPath(const JSONPath& parent, qsizetype index)
        : m_parent(&parent), m_index(index), m_element(true) {}

    //! "$.rooms.join.!r:x.timeline.events[3]"; never recursive.
    QString text() const;

private:
    const JSONPath* m_parent = nullptr;
    const QString* m_root = nullptr;
    std::string_view m_key;
    qsizetype m_index = 0;
    bool m_element = false;
};

template <class T>
concept DecodableModel = requires(const JSONReader& reader) {
    { T::decode(reader) } -> std::same_as<T>;
};

[[noreturn]] void throwDecodingFailure(const QString& path, const QString& expected);
[[noreturn]] void throwDecodingFailure(const JSONPath& path, const QString& expected);

//! What a decoder reads: one element of a parse, and the reader that turns free-form members
//! into values sharing their keys.
struct JSONSource {
    simdjson::dom::element element;
    JSONElementReader& values;
};

//! Where the documents of a model hold events, any one of which is left out when it cannot be
//! read; none by default.
template <class T> struct JSONEventSlots { static constexpr EventSlotRule rule = nullptr; };

//! Decodes bytes into a model; throws DecodingError for bad JSON and for a wrong shape alike.
template <class T> T decodeJSON(const QByteArray& bytes) {
    JSONParserLease lease;
    JSONElementReader values;
    const QString root = QStringLiteral("$");
    return JSONDecoder<T>::decode(
        {parseJSON(lease.parser(), bytes, JSONEventSlots<T>::rule), values}, JSONPath(root));
}

//! Decodes any decodable type from a value (through its JSON text); `path` names the position
//! for the error text.
template <class T>
T decodeValue(const JSONValue& value, const QString& path = QStringLiteral("$")) {
    JSONParserLease lease;
    JSONElementReader values;
    return JSONDecoder<T>::decode({parseJSON(lease.parser(), value.encode()), values},
                                  JSONPath(path));
}

//! A view of one JSON object being decoded into a model.
class JSONReader {
public:
    //! Throws DecodingError when the element is not an object.
    JSONReader(JSONSource source, const JSONPath& path);

    //! A member looked up by `find`: its key and last value, absent when missing or null.
    struct Found {
        std::string_view key;
        std::optional<simdjson::dom::element> element;
    };

    //! The members named by `keys`, all found in one pass over the object.
    template <class... Keys> std::array<Found, sizeof...(Keys)> find(Keys... keys) const {
        std::array<Found, sizeof...(Keys)> found{Found{std::string_view(keys), std::nullopt}...};
        // Names mostly differ in size, and `sameBytes` compares sizes first: only a name of the
        // key's size has its bytes compared.
        for (const auto field : m_object) {
            const std::string_view key = field.key;
            for (auto& slot : found) {
                if (sameBytes(slot.key, key)) {
                    // A later null hides an earlier value, as a missing member would.
                    if (field.value.is_null())
                        slot.element.reset();
                    else
                        slot.element = field.value;
                    break;
                }
            }
        }
        return found;
    }

    template <class T> T required(const Found& found) const {
        const JSONPath at(m_path, found.key);
        if (!found.element)
            throwDecodingFailure(at, QStringLiteral("缺少必需的值"));
        return JSONDecoder<T>::decode({*found.element, m_values}, at);
    }
    template <class T> T required(std::string_view key) const { return required<T>(find(key)[0]); }
    template <class T> T required(const char* key) const {
        return required<T>(std::string_view(key));
    }
    template <class T> T required(const QString& key) const {
        const QByteArray utf8 = key.toUtf8();
        return required<T>(std::string_view(utf8.constData(), size_t(utf8.size())));
    }

    template <class T> std::optional<T> optional(const Found& found) const {
        if (!found.element)
            return std::nullopt;
        return JSONDecoder<T>::decode({*found.element, m_values}, JSONPath(m_path, found.key));
    }
    template <class T> std::optional<T> optional(std::string_view key) const {
        return optional<T>(find(key)[0]);
    }
    template <class T> std::optional<T> optional(const char* key) const {
        return optional<T>(std::string_view(key));
    }
    template <class T> std::optional<T> optional(const QString& key) const {
        const QByteArray utf8 = key.toUtf8();
        return optional<T>(std::string_view(utf8.constData(), size_t(utf8.size())));
    }

    //! A text member as `optional<QString>` reads it, one shared string for each text that recurs
    //! in the document (senders, event types).
    std::optional<QString> optionalShared(const Found& found) const;
    QString requiredShared(const Found& found) const;

    //! An optional list whose elements that fail to decode are skipped instead of failing the
    //! document; a member that is not a list still fails.
    template <class T> std::optional<QList<T>> lossyList(const Found& found) const {
        if (!found.element)
            return std::nullopt;
        const JSONPath list(m_path, found.key);
        if (found.element->type() != simdjson::dom::element_type::ARRAY)
            throwDecodingFailure(list, QStringLiteral("应为数组"));
        const simdjson::dom::array elements(*found.element);
        QList<T> result;
        result.reserve(qsizetype(elements.size()));
        qsizetype i = 0;
        for (const auto element : elements) {
            try {
                result.append(JSONDecoder<T>::decode({element, m_values}, JSONPath(list, i)));
            } catch (const DecodingError&) {
            }
            ++i;
        }
        return result;
    }
    template <class T> std::optional<QList<T>> lossyList(const char* key) const {
        return lossyList<T>(find(key)[0]);
    }

    QString memberPath(const QString& key) const {
        const QByteArray utf8 = key.toUtf8();
        return JSONPath(m_path, std::string_view(utf8.constData(), size_t(utf8.size()))).text();
    }

private:
    simdjson::dom::object m_object;
    JSONElementReader& m_values;
    const JSONPath& m_path;
};

template <> struct JSONDecoder<JSONValue> {
    static JSONValue decode(JSONSource source, const JSONPath&) {
        return source.values.value(source.element);
    }
};

template <> struct JSONDecoder<QString> {
    static QString decode(JSONSource source, const JSONPath& path) {
        if (source.element.type() != simdjson::dom::element_type::STRING)
            throwDecodingFailure(path, QStringLiteral("应为文本"));
        return jsonText(std::string_view(source.element));
    }
};

template <> struct JSONDecoder<bool> {
    static bool decode(JSONSource source, const JSONPath& path) {
        if (source.element.type() != simdjson::dom::element_type::BOOL)
            throwDecodingFailure(path, QStringLiteral("应为布尔值"));
        return bool(source.element);
    }
};

//! The number of a JSON number element, absent for every other kind.
std::optional<double> jsonNumber(simdjson::dom::element element);

template <> struct JSONDecoder<double> {
    static double decode(JSONSource source, const JSONPath& path) {
        if (const auto number = jsonNumber(source.element))
            return *number;
        throwDecodingFailure(path, QStringLiteral("应为数字"));
    }
};

//! Integers must be integral and within the range of their type; every number is read as a
//! double first, as the value type holds it.
template <std::integral T>
requires(!std::same_as<T, bool>) struct JSONDecoder<T> {
    static T decode(JSONSource source, const JSONPath& path) {
        const auto number = jsonNumber(source.element);
        if (!number || *number != std::trunc(*number))
            throwDecodingFailure(path, QStringLiteral("应为整数"));
        // The upper bound is exclusive: 2^63 itself is out of range for a 64-bit integer.
        if (*number < double(std::numeric_limits<T>::min()) ||
            *number >= std::ldexp(1.0, std::numeric_limits<T>::digits))
            throwDecodingFailure(path, QStringLiteral("整数超出范围"));
        return static_cast<T>(*number);
    }
};

template <> struct JSONDecoder<JSONObject> {
    static JSONObject decode(JSONSource source, const JSONPath& path) {
        if (source.element.type() != simdjson::dom::element_type::OBJECT)
            throwDecodingFailure(path, QStringLiteral("应为对象"));
        return source.values.members(simdjson::dom::object(source.element));
    }
};

template <class T> struct JSONDecoder<QList<T>> {
    static QList<T> decode(JSONSource source, const JSONPath& path) {
        if (source.element.type() != simdjson::dom::element_type::ARRAY)
            throwDecodingFailure(path, QStringLiteral("应为数组"));
        const simdjson::dom::array elements(source.element);
        QList<T> result;
        result.reserve(qsizetype(elements.size()));
        qsizetype i = 0;
        for (const auto element : elements)
            result.append(JSONDecoder<T>::decode({element, source.values}, JSONPath(path, i++)));
        return result;
    }
};

//! The members of an object with a repeated key's last value only.
std::vector<std::pair<std::string_view, simdjson::dom::element>>
lastMembers(simdjson::dom::object object);

template <class T> struct JSONDecoder<QMap<QString, T>> {
    static QMap<QString, T> decode(JSONSource source, const JSONPath& path) {
        if (source.element.type() != simdjson::dom::element_type::OBJECT)
            throwDecodingFailure(path, QStringLiteral("应为对象"));
        QMap<QString, T> result;
        for (const auto& [key, value] : lastMembers(simdjson::dom::object(source.element)))
            result.insert(jsonText(key),
                          JSONDecoder<T>::decode({value, source.values}, JSONPath(path, key)));
        return result;
    }
};

template <DecodableModel T> struct JSONDecoder<T> {
    static T decode(JSONSource source, const JSONPath& path) {
        return T::decode(JSONReader(source, path));
    }
};
