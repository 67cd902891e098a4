#include "JSON/JSONValue.h"

#include "JSON/JSONElement.h"

#include <charconv>
#include <cmath>
#include <utility>
#include <vector>

DecodingError::DecodingError(const QString& description)
    : std::runtime_error(description.toStdString()), m_description(description) {}

JSONValue::JSONValue(JSONObject members)
    : m_storage(std::make_shared<JSONObject>(std::move(members))) {}

JSONValue::JSONValue(JSONArray elements)
    : m_storage(std::make_shared<JSONArray>(std::move(elements))) {}

namespace {

//! The values waiting to be taken apart by the outermost destruction on this thread.
thread_local std::vector<JSONValue>* t_pending = nullptr;

} // namespace

JSONValue::~JSONValue() {
    const auto kind = Kind(m_storage.index());
    if (kind != Kind::Object && kind != Kind::Array)
        return;
    if (t_pending) {
        // An outer destruction is draining: hand the nested values to it.
        takeApart(*t_pending);
        return;
    }
    std::vector<JSONValue> pending;
    t_pending = &pending;
    takeApart(pending);
    while (!pending.empty()) {
        JSONValue next = std::move(pending.back());
        pending.pop_back();
        next.takeApart(pending);
    }
    t_pending = nullptr;
}

void JSONValue::takeApart(std::vector<JSONValue>& pending) {
    if (auto* members = std::get_if<std::shared_ptr<JSONObject>>(&m_storage)) {
        if (members->use_count() == 1 && members->get()->isDetached()) {
            for (auto it = (*members)->begin(); it != (*members)->end(); ++it)
                if (it->kind() == Kind::Object || it->kind() == Kind::Array)
                    pending.push_back(std::move(*it));
        }
    } else if (auto* elements = std::get_if<std::shared_ptr<JSONArray>>(&m_storage)) {
        if (elements->use_count() == 1 && elements->get()->isDetached()) {
            for (auto& element : **elements)
                if (element.kind() == Kind::Object || element.kind() == Kind::Array)
                    pending.push_back(std::move(element));
        }
    }
    // What is left holds no nested containers of its own.
    m_storage = std::monostate{};
}

std::optional<QString> JSONValue::string() const {
    if (const auto* text = std::get_if<QString>(&m_storage))
        return *text;
    return std::nullopt;
}

const JSONObject* JSONValue::object() const {
    if (const auto* members = std::get_if<std::shared_ptr<JSONObject>>(&m_storage))
        return members->get();
    return nullptr;
}

const JSONArray* JSONValue::array() const {
    if (const auto* elements = std::get_if<std::shared_ptr<JSONArray>>(&m_storage))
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

// Never recursive: the pairs still to compare wait in a list, however deep the values nest.
bool operator==(const JSONValue& a, const JSONValue& b) {
    std::vector<std::pair<const JSONValue*, const JSONValue*>> pending{{&a, &b}};
    while (!pending.empty()) {
        const auto [x, y] = pending.back();
        pending.pop_back();
        if (x->kind() != y->kind())
            return false;
        switch (x->kind()) {
        case JSONValue::Kind::String:
            if (std::get<QString>(x->m_storage) != std::get<QString>(y->m_storage))
                return false;
            break;
        case JSONValue::Kind::Number:
            if (std::get<double>(x->m_storage) != std::get<double>(y->m_storage))
                return false;
            break;
        case JSONValue::Kind::Bool:
            if (std::get<bool>(x->m_storage) != std::get<bool>(y->m_storage))
                return false;
            break;
        case JSONValue::Kind::Object: {
            const JSONObject& p = *x->object();
            const JSONObject& q = *y->object();
            if (p.isSharedWith(q))
                break; // as the map's own equality has it
            if (p.size() != q.size())
                return false;
            for (auto i = p.cbegin(), j = q.cbegin(); i != p.cend(); ++i, ++j) {
                if (i.key() != j.key())
                    return false;
                pending.emplace_back(&i.value(), &j.value());
            }
            break;
        }
        case JSONValue::Kind::Array: {
            const JSONArray& p = *x->array();
            const JSONArray& q = *y->array();
            if (p.size() != q.size())
                return false;
            if (p.constData() == q.constData())
                break; // as the list's own equality has it
            for (qsizetype i = 0; i < p.size(); ++i)
                pending.emplace_back(&p[i], &q[i]);
            break;
        }
        case JSONValue::Kind::Null:
            break;
        }
    }
    return true;
}

// ---- Decoding ----

JSONValue JSONValue::decode(const QByteArray& json, EventSlotRule events) {
    JSONParserLease lease;
    JSONElementReader reader;
    return reader.value(parseJSON(lease.parser(), json, events));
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

void writeScalar(QByteArray& out, const JSONValue& value) {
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
    default:
        out.append("null");
        break;
    }
}

//! Never recursive: each open container waits in a list with its next member or element.
void write(QByteArray& out, const JSONValue& root) {
    struct Open {
        const JSONObject* object = nullptr;
        JSONObject::const_iterator member;
        const JSONArray* array = nullptr;
        qsizetype element = 0;
    };
    std::vector<Open> open;
    const JSONValue* next = &root;
    for (;;) {
        if (next) {
            if (const auto* members = next->object()) {
                out.append('{');
                open.push_back({members, members->cbegin()});
            } else if (const auto* elements = next->array()) {
                out.append('[');
                open.push_back({nullptr, {}, elements});
            } else {
                writeScalar(out, *next);
            }
            next = nullptr;
        }
        if (open.empty())
            return;
        Open& top = open.back();
        if (top.object) {
            if (top.member == top.object->cend()) {
                out.append('}');
                open.pop_back();
                continue;
            }
            if (top.member != top.object->cbegin())
                out.append(',');
            writeString(out, top.member.key());
            out.append(':');
            next = &top.member.value();
            ++top.member;
        } else {
            if (top.element == top.array->size()) {
                out.append(']');
                open.pop_back();
                continue;
            }
            if (top.element > 0)
                out.append(',');
            next = &top.array->at(top.element++);
        }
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
    write(out, JSONValue(object));
    return out;
}
