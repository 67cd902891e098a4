#pragma once

#include "JSON/JSONValue.h"

#include <QList>
#include <QMap>
#include <QString>

#include <cmath>
#include <concepts>
#include <limits>
#include <optional>
#include <type_traits>

//! Strict decoding of wire models from JSON.
//!
//! One rule for every model: a required member must be present, not null and of its type; an
//! optional member may be missing or null, but present with another type it fails too; unlisted
//! members are ignored. Any failure fails the whole document with one DecodingError naming where it
//! happened. A model joins in by providing `static T decode(const JSONReader&)`.

class JSONReader;

template <class T> struct JSONDecoder;

template <class T>
concept DecodableModel = requires(const JSONReader& reader) {
    { T::decode(reader) } -> std::same_as<T>;
};

[[noreturn]] void throwDecodingFailure(const QString& path, const QString& expected);

//! Decodes any decodable type from a value; `path` names the position for the error text.
template <class T>
T decodeValue(const JSONValue& value, const QString& path = QStringLiteral("$")) {
    return JSONDecoder<T>::decode(value, path);
}

//! Where the documents of a model hold events, any one of which is left out when it cannot be
//! read; none by default.
template <class T> struct JSONEventSlots { static constexpr EventSlotRule rule = nullptr; };

//! Decodes bytes into a model; throws DecodingError for bad JSON and for a wrong shape alike.
template <class T> T decodeJSON(const QByteArray& bytes) {
    return decodeValue<T>(JSONValue::decode(bytes, JSONEventSlots<T>::rule));
}

//! A view of one JSON object being decoded into a model.
class JSONReader {
public:
    JSONReader(const JSONValue& value, QString path);

    const JSONObject& object() const { return *m_object; }
    const QString& path() const { return m_path; }
    bool contains(const QString& key) const { return m_object->contains(key); }

    template <class T> T required(const QString& key) const {
        const auto it = m_object->constFind(key);
        if (it == m_object->cend() || it->isNull())
            throwDecodingFailure(memberPath(key), QStringLiteral("缺少必需的值"));
        return decodeValue<T>(*it, memberPath(key));
    }

    template <class T> std::optional<T> optional(const QString& key) const {
        const auto it = m_object->constFind(key);
        if (it == m_object->cend() || it->isNull())
            return std::nullopt;
        return decodeValue<T>(*it, memberPath(key));
    }

    //! An optional list whose elements that fail to decode are skipped instead of failing the
    //! document; a member that is not a list still fails.
    template <class T> std::optional<QList<T>> lossyList(const QString& key) const {
        const auto it = m_object->constFind(key);
        if (it == m_object->cend() || it->isNull())
            return std::nullopt;
        const auto* elements = it->array();
        if (!elements)
            throwDecodingFailure(memberPath(key), QStringLiteral("应为数组"));
        QList<T> result;
        result.reserve(elements->size());
        for (qsizetype i = 0; i < elements->size(); ++i) {
            try {
                result.append(decodeValue<T>(elements->at(i), elementPath(memberPath(key), i)));
            } catch (const DecodingError&) {
            }
        }
        return result;
    }

    QString memberPath(const QString& key) const { return m_path + QLatin1Char('.') + key; }
    static QString elementPath(const QString& path, qsizetype index) {
        return path + QLatin1Char('[') + QString::number(index) + QLatin1Char(']');
    }

private:
    const JSONObject* m_object;
    QString m_path;
};

template <> struct JSONDecoder<JSONValue> {
    static JSONValue decode(const JSONValue& value, const QString&) { return value; }
};

template <> struct JSONDecoder<QString> {
    static QString decode(const JSONValue& value, const QString& path) {
        if (auto text = value.string())
            return *text;
        throwDecodingFailure(path, QStringLiteral("应为文本"));
    }
};

template <> struct JSONDecoder<bool> {
    static bool decode(const JSONValue& value, const QString& path) {
        if (auto flag = value.boolean())
            return *flag;
        throwDecodingFailure(path, QStringLiteral("应为布尔值"));
    }
};

template <> struct JSONDecoder<double> {
    static double decode(const JSONValue& value, const QString& path) {
        if (auto number = value.number())
            return *number;
        throwDecodingFailure(path, QStringLiteral("应为数字"));
    }
};

//! Integers must be integral and within the range of their type.
template <std::integral T>
requires(!std::same_as<T, bool>) struct JSONDecoder<T> {
    static T decode(const JSONValue& value, const QString& path) {
        const auto number = value.number();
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
    static JSONObject decode(const JSONValue& value, const QString& path) {
        if (const auto* members = value.object())
            return *members;
        throwDecodingFailure(path, QStringLiteral("应为对象"));
    }
};

template <class T> struct JSONDecoder<QList<T>> {
    static QList<T> decode(const JSONValue& value, const QString& path) {
        const auto* elements = value.array();
        if (!elements)
            throwDecodingFailure(path, QStringLiteral("应为数组"));
        QList<T> result;
        result.reserve(elements->size());
        for (qsizetype i = 0; i < elements->size(); ++i)
            result.append(decodeValue<T>(elements->at(i), JSONReader::elementPath(path, i)));
        return result;
    }
};

template <class T> struct JSONDecoder<QMap<QString, T>> {
    static QMap<QString, T> decode(const JSONValue& value, const QString& path) {
        const auto* members = value.object();
        if (!members)
            throwDecodingFailure(path, QStringLiteral("应为对象"));
        QMap<QString, T> result;
        for (auto it = members->cbegin(); it != members->cend(); ++it)
            result.insert(it.key(), decodeValue<T>(it.value(), path + QLatin1Char('.') + it.key()));
        return result;
    }
};

template <DecodableModel T> struct JSONDecoder<T> {
    static T decode(const JSONValue& value, const QString& path) {
        return T::decode(JSONReader(value, path));
    }
};
