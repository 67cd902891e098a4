#pragma once

#include "JSON/JSONSalvage.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <stdexcept>
#include <variant>
#include <vector>

class JSONValue;

//! A JSON object: text keys to values, keys unique, order not significant.
using JSONObject = QMap<QString, JSONValue>;
using JSONArray = QList<JSONValue>;

//! Every decoding failure: bytes that are not JSON, or a document of the wrong shape.
class DecodingError : public std::runtime_error {
public:
    explicit DecodingError(const QString& description);
    QString description() const { return m_description; }

private:
    QString m_description;
};

//! A value that cannot be written as JSON (a NaN or infinite number).
class EncodingError : public std::runtime_error {
public:
    EncodingError() : std::runtime_error("number cannot be written as JSON") {}
    QString description() const { return QStringLiteral("数据无法编码为 JSON。"); }
};

//! The one free-form JSON value: event contents, request bodies, documents whose shape is not
//! modelled. There is no integer case: every number is a double, so integers beyond 2^53 lose
//! precision. Containers are held immutably behind shared pointers, so copies are cheap and never
//! alias changes.
class JSONValue {
public:
    enum class Kind { String, Number, Bool, Object, Array, Null };

    JSONValue() = default; // null
    JSONValue(std::nullptr_t) {}
    JSONValue(const QString& text) : m_storage(text) {}
    JSONValue(const char* text) : m_storage(QString::fromUtf8(text)) {}
    JSONValue(double number) : m_storage(number) {}
    JSONValue(int number) : m_storage(double(number)) {}
    JSONValue(qint64 number) : m_storage(double(number)) {}
    JSONValue(bool flag) : m_storage(flag) {}
    JSONValue(JSONObject members);
    JSONValue(JSONArray elements);
    JSONValue(const JSONValue&) = default;
    JSONValue(JSONValue&&) noexcept = default;
    JSONValue& operator=(const JSONValue&) = default;
    JSONValue& operator=(JSONValue&&) noexcept = default;
    //! Never recursive: the last owner of a container takes its nested values apart in a list.
    ~JSONValue();

    Kind kind() const { return Kind(m_storage.index()); }
    bool isNull() const { return kind() == Kind::Null; }

    //! The text of a string value; absent for every other kind.
    std::optional<QString> string() const;
    //! The members of an object value; null for every other kind.
    //! Trap: the pointer lives only as long as this value, so never call it on a temporary.
    const JSONObject* object() const;
    //! The elements of an array value; null for every other kind.
    const JSONArray* array() const;
    std::optional<double> number() const;
    std::optional<bool> boolean() const;
    //! The texts of the string elements of an array, others skipped; empty for other kinds.
    QStringList strings() const;

    //! Decodes one JSON text; top-level scalars are accepted. Throws DecodingError. Events at
    //! `events` that cannot be read are left out (see `salvageJSON`).
    static JSONValue decode(const QByteArray& json, EventSlotRule events = nullptr);
    //! Compact JSON text; integral numbers are written without a fraction. Throws EncodingError.
    QByteArray encode() const;
    //! Readable text for run and trace views: a string unchanged, anything else as indented JSON
    //! with sorted keys and unescaped slashes; empty when it cannot be written.
    QString display() const;

    friend bool operator==(const JSONValue& a, const JSONValue& b);

private:
    //! The containers are never changed once made, but their last owner empties them on its
    //! way out.
    using Storage = std::variant<QString, double, bool, std::shared_ptr<JSONObject>,
                                 std::shared_ptr<JSONArray>, std::monostate>;

    //! Moves the nested values of a container this value alone owns into `pending`.
    void takeApart(std::vector<JSONValue>& pending);
    Storage m_storage{std::monostate{}};
};

//! Compact JSON text of an object, as sent in request bodies. Throws EncodingError.
QByteArray encodeJSON(const JSONObject& object);
