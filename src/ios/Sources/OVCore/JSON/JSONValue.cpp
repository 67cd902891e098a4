#include "JSON/JSONValue.h"

#include "JSON/JSONElement.h"

#include <algorithm>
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

// ---- Objects ----

JSONObject::JSONObject(std::initializer_list<std::pair<QString, JSONValue>> members) {
    QList<JSONMember> list;
    list.reserve(qsizetype(members.size()));
    for (const auto& [key, value] : members)
        list.append({key, value});
    *this = fromMembers(std::move(list));
}

JSONObject JSONObject::fromMembers(QList<JSONMember> members) {
    const auto below = [](const JSONMember& a, const JSONMember& b) { return a.key < b.key; };
    JSONObject object;
    if (!std::is_sorted(members.cbegin(), members.cend(), below))
        std::stable_sort(members.begin(), members.end(), below);
    // Of equal keys, now adjacent in their order of arrival, the last one stays.
    const auto same =
        std::adjacent_find(members.cbegin(), members.cend(),
                           [](const auto& a, const auto& b) { return a.key == b.key; });
    if (same != members.cend()) {
        qsizetype kept = 0;
        for (qsizetype i = 0; i < members.size(); ++i) {
            if (i + 1 < members.size() && members[i].key == members[i + 1].key)
                continue;
            if (kept != i)
                members[kept] = std::move(members[i]);
            ++kept;
        }
        members.resize(kept);
    }
    object.m_members = std::move(members);
    return object;
}

qsizetype JSONObject::lowerBound(const QString& key) const {
    const auto found =
        std::lower_bound(m_members.cbegin(), m_members.cend(), key,
                         [](const JSONMember& m, const QString& k) { return m.key < k; });
    return found - m_members.cbegin();
}

namespace {

//! Below this many members a scan for an equal key, which mostly compares lengths only, beats
//! the ordered search's full comparisons.
constexpr qsizetype kScannedMembers = 12;

} // namespace

JSONObject::const_iterator JSONObject::constFind(const QString& key) const {
    if (size() <= kScannedMembers) {
        for (auto it = cbegin(); it != cend(); ++it) {
            if (it.key() == key)
                return it;
        }
        return cend();
    }
    const qsizetype at = lowerBound(key);
    return at < size() && m_members.at(at).key == key ? cbegin() + at : cend();
}

JSONObject::iterator JSONObject::find(const QString& key) {
    const qsizetype at = constFind(key) - cbegin();
    return begin() + at;
}

JSONValue JSONObject::value(const QString& key) const {
    const auto found = constFind(key);
    return found == cend() ? JSONValue() : found.value();
}

JSONValue JSONObject::value(const QString& key, const JSONValue& fallback) const {
    const auto found = constFind(key);
    return found == cend() ? fallback : found.value();
}

JSONValue JSONObject::operator[](const QString& key) const {
    return value(key);
}

JSONValue& JSONObject::operator[](const QString& key) {
    const qsizetype at = lowerBound(key);
    if (at == size() || m_members.at(at).key != key)
        m_members.insert(at, {key, JSONValue()});
    return m_members[at].value;
}

QStringList JSONObject::keys() const {
    QStringList keys;
    keys.reserve(size());
    for (const auto& member : m_members)
        keys.append(member.key);
    return keys;
}

QList<JSONValue> JSONObject::values() const {
    QList<JSONValue> values;
    values.reserve(size());
    for (const auto& member : m_members)
        values.append(member.value);
    return values;
}

JSONObject::iterator JSONObject::insert(const QString& key, JSONValue value) {
    const qsizetype at = lowerBound(key);
    if (at < size() && m_members.at(at).key == key)
        m_members[at].value = std::move(value);
    else
        m_members.insert(at, {key, std::move(value)});
    return begin() + at;
}

qsizetype JSONObject::remove(const QString& key) {
    const auto found = constFind(key);
    if (found == cend())
        return 0;
    erase(found);
    return 1;
}

JSONValue JSONObject::take(const QString& key) {
    const auto found = find(key);
    if (found == end())
        return JSONValue();
    JSONValue taken = std::move(found.value());
    erase(found);
    return taken;
}

JSONObject::iterator JSONObject::erase(const_iterator position) {
    const qsizetype at = position - cbegin();
    m_members.removeAt(at);
    return begin() + at;
}

bool operator==(const JSONObject& a, const JSONObject& b) {
    return a.isSharedWith(b) || JSONValue(a) == JSONValue(b);
}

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
    const auto hand = [&pending](JSONValue& value) {
        if (value.kind() == Kind::Object || value.kind() == Kind::Array)
            pending.push_back(std::move(value));
    };
    // The last owner of a container may empty it: no one else can see it any more.
    if (auto* members = std::get_if<std::shared_ptr<JSONObject>>(&m_storage)) {
        if (members->use_count() == 1 && (*members)->isDetached()) {
            for (auto& member : (*members)->m_members)
                hand(member.value);
        }
    } else if (auto* elements = std::get_if<std::shared_ptr<JSONArray>>(&m_storage)) {
        if (elements->use_count() == 1 && (*elements)->isDetached()) {
            for (auto& element : **elements)
                hand(element);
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
    const auto* members = std::get_if<std::shared_ptr<JSONObject>>(&m_storage);
    return members ? members->get() : nullptr;
}

const JSONArray* JSONValue::array() const {
    const auto* elements = std::get_if<std::shared_ptr<JSONArray>>(&m_storage);
    return elements ? elements->get() : nullptr;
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
