#include "JSON/JSONValue.h"

#include "JSON/JSONElement.h"

#include <charconv>
#include <cmath>

DecodingError::DecodingError(const QString& description)
    : std::runtime_error(description.toStdString()), m_description(description) {}

JSONValue::JSONValue(JSONObject members)
    : m_storage(std::make_shared<const JSONObject>(std::move(members))) {}

JSONValue::JSONValue(JSONArray elements)
    : m_storage(std::make_shared<const JSONArray>(std::move(elements))) {}

std::optional<QString> JSONValue::string() const {
    if (const auto* text = std::get_if<QString>(&m_storage))
        return *text;
    return std::nullopt;
}

const JSONObject* JSONValue::object() const {
    if (const auto* members = std::get_if<std::shared_ptr<const JSONObject>>(&m_storage))
        return members->get();
    return nullptr;
}

const JSONArray* JSONValue::array() const {
    if (const auto* elements = std::get_if<std::shared_ptr<const JSONArray>>(&m_storage))
        return elements->get();
    return nullptr;
}

std::optional<double> JSONValue::number() const {
    if (const auto* value = std::get_if<double>(&m_storage))
        return *value;
    return std::nullopt;
}

std::optional<bool> JSONValue::boolean() const {
    if (const auto* value = std::get_if<bool>(&m_storage))
        return *value;
    return std::nullopt;
}

QStringList JSONValue::strings() const {
    QStringList texts;
    if (const auto* elements = array()) {
        for (const auto& element : *elements) {
            if (const auto* text = std::get_if<QString>(&element.m_storage))
                texts.append(*text);
        }
    }
    return texts;
}

bool operator==(const JSONValue& a, const JSONValue& b) {
    if (a.kind() != b.kind())
        return false;
    switch (a.kind()) {
    case JSONValue::Kind::String:
        return std::get<QString>(a.m_storage) == std::get<QString>(b.m_storage);
    case JSONValue::Kind::Number:
        return std::get<double>(a.m_storage) == std::get<double>(b.m_storage);
    case JSONValue::Kind::Bool:
        return std::get<bool>(a.m_storage) == std::get<bool>(b.m_storage);
    case JSONValue::Kind::Object:
        return *a.object() == *b.object();
    case JSONValue::Kind::Array:
        return *a.array() == *b.array();
    case JSONValue::Kind::Null:
        return true;
    }
    return false;
}

// ---- Decoding ----

namespace {

simdjson::dom::parser& threadParser() {
    // One parser per thread keeps its buffers between documents.
    thread_local simdjson::dom::parser parser;
    return parser;
}

} // namespace

JSONValue JSONValue::decode(const QByteArray& json, EventSlotRule events) {
    JSONElementReader reader;
    return reader.value(parseJSON(threadParser(), json, events));
}

// ---- Encoding ----

namespace {

void writeString(QByteArray& out, const QString& text) {
    out.append('"');
    const QByteArray utf8 = text.toUtf8();
    for (char c : utf8) {
        const auto byte = static_cast<unsigned char>(c);
        switch (c) {
        case '"':
            out.append("\\\"");
            break;
        case '\\':
            out.append("\\\\");
            break;
        case '\n':
            out.append("\\n");
            break;
        case '\r':
            out.append("\\r");
            break;
        case '\t':
            out.append("\\t");
            break;
        case '\b':
            out.append("\\b");
            break;
        case '\f':
            out.append("\\f");
            break;
        default:
            if (byte < 0x20) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
                out.append(escaped);
            } else {
                out.append(c);
            }
        }
    }
    out.append('"');
}

void writeNumber(QByteArray& out, double number) {
    if (!std::isfinite(number))
        throw EncodingError();
    char buffer[32];
    // Integral values within the exact range print without a fraction: 50, not 50.0.
    if (number == std::trunc(number) && std::fabs(number) < 9.007199254740992e15) {
        auto result = std::to_chars(buffer, buffer + sizeof buffer, static_cast<long long>(number));
        out.append(buffer, int(result.ptr - buffer));
        return;
    }
    auto result = std::to_chars(buffer, buffer + sizeof buffer, number);
    out.append(buffer, int(result.ptr - buffer));
}

void write(QByteArray& out, const JSONValue& value);

void writeObject(QByteArray& out, const JSONObject& members) {
    out.append('{');
    bool first = true;
    for (auto it = members.cbegin(); it != members.cend(); ++it) {
        if (!first)
            out.append(',');
        first = false;
        writeString(out, it.key());
        out.append(':');
        write(out, it.value());
    }
    out.append('}');
}

void write(QByteArray& out, const JSONValue& value) {
    switch (value.kind()) {
    case JSONValue::Kind::String:
        writeString(out, *value.string());
        break;
    case JSONValue::Kind::Number:
        writeNumber(out, *value.number());
        break;
    case JSONValue::Kind::Bool:
        out.append(*value.boolean() ? "true" : "false");
        break;
    case JSONValue::Kind::Object:
        writeObject(out, *value.object());
        break;
    case JSONValue::Kind::Array: {
        out.append('[');
        bool first = true;
        for (const auto& element : *value.array()) {
            if (!first)
                out.append(',');
            first = false;
            write(out, element);
        }
        out.append(']');
        break;
    }
    case JSONValue::Kind::Null:
        out.append("null");
        break;
    }
}

} // namespace

QByteArray JSONValue::encode() const {
    QByteArray out;
    write(out, *this);
    return out;
}

QByteArray encodeJSON(const JSONObject& object) {
    QByteArray out;
    writeObject(out, object);
    return out;
}
