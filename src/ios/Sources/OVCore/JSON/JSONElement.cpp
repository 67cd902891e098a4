#include "JSON/JSONElement.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

QString jsonText(std::string_view text) {
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

namespace {

//! The parser's own messages are English: a person reads ours.
QString parseFailure(simdjson::error_code error) {
    switch (error) {
    case simdjson::DEPTH_ERROR:
        return QStringLiteral("嵌套层级过深");
    case simdjson::NUMBER_ERROR:
    case simdjson::NUMBER_OUT_OF_RANGE:
        return QStringLiteral("含有无法读取的数字");
    case simdjson::STRING_ERROR:
    case simdjson::UNESCAPED_CHARS:
    case simdjson::UNCLOSED_STRING:
        return QStringLiteral("含有无法读取的文本");
    case simdjson::UTF8_ERROR:
        return QStringLiteral("含有无效的 UTF-8 字符");
    case simdjson::EMPTY:
        return QStringLiteral("内容为空");
    case simdjson::CAPACITY:
    case simdjson::MEMALLOC:
        return QStringLiteral("内容过大");
    default:
        return QStringLiteral("结构不完整或有误");
    }
}

simdjson::error_code parseInto(simdjson::dom::parser& parser, const QByteArray& json,
                               simdjson::dom::element& root) {
    // Bytes whose buffer has the parser's padding to spare are read in place, not copied first;
    // what lies in the spare bytes does not matter.
    const bool padded = json.capacity() - json.size() >= qsizetype(simdjson::SIMDJSON_PADDING);
    return parser.parse(json.constData(), size_t(json.size()), !padded).get(root);
}

} // namespace

namespace {

thread_local simdjson::dom::parser t_parser;
thread_local bool t_leased = false;
//! A thread keeps its parser's buffers between documents up to this size; a larger reply's are
//! freed as soon as it is decoded, so they never add to what applying it holds.
constexpr size_t kKeptCapacity = 1024 * 1024;

} // namespace

JSONParserLease::JSONParserLease() {
    if (t_leased) {
        m_own = std::make_unique<simdjson::dom::parser>();
        m_parser = m_own.get();
    } else {
        t_leased = true;
        m_parser = &t_parser;
    }
}

JSONParserLease::~JSONParserLease() {
    if (m_own)
        return;
    if (t_parser.capacity() > kKeptCapacity)
        t_parser = simdjson::dom::parser();
    t_leased = false;
}

simdjson::dom::element parseJSON(simdjson::dom::parser& parser, const QByteArray& json,
                                 EventSlotRule events) {
    simdjson::dom::element root;
    const auto error = parseInto(parser, json, root);
    if (!error)
        return root;
    // A refused document may still be readable without the events the parser cannot read.
    if (const auto salvaged = salvageJSON(json, events);
        salvaged && !parseInto(parser, *salvaged, root))
        return root;
    throw DecodingError(QStringLiteral("数据不是有效的 JSON（%1）。").arg(parseFailure(error)));
}

namespace {

std::uint64_t word(const char* bytes) {
    return jsonbytes::load<std::uint64_t>(bytes);
}

//! Folds two words into one through a full 64 × 64-bit product.
std::uint64_t mix(std::uint64_t a, std::uint64_t b) {
    const auto product =
        static_cast<unsigned __int128>(a ^ 0x9E3779B97F4A7C15ull) * (b ^ 0xBF58476D1CE4E5B9ull);
    return std::uint64_t(product) ^ std::uint64_t(product >> 64);
}

//! A quick hash of the text's bytes: two (overlapping) loads for the short keys and ids that
//! make up most lookups, sixteen bytes a round beyond.
std::size_t textHash(std::string_view text) {
    const char* bytes = text.data();
    std::size_t left = text.size();
    std::uint64_t a = 0, b = 0;
    if (left > 16) {
        std::uint64_t state = left;
        for (; left > 16; bytes += 16, left -= 16)
            state = mix(word(bytes) ^ state, word(bytes + 8));
        a = word(bytes + left - 16) ^ state;
        b = word(bytes + left - 8);
    } else if (left >= 8) {
        a = word(bytes);
        b = word(bytes + left - 8);
    } else if (left >= 4) {
        a = jsonbytes::load<std::uint32_t>(bytes);
        b = jsonbytes::load<std::uint32_t>(bytes + left - 4);
    } else if (left > 0) {
        a = std::uint64_t(std::uint8_t(bytes[0])) << 16 |
            std::uint64_t(std::uint8_t(bytes[left / 2])) << 8 | std::uint8_t(bytes[left - 1]);
    }
    return std::size_t(mix(a ^ text.size(), b));
}

//! Names of the wire formats' vocabulary (member names, event types, message types) that any
//! document may hold, kept for the life of the process as strings that count no references, so
//! that copying and freeing them costs no locked instruction. Bounded: once full, further texts
//! are shared within their document only. Read without a lock; added under one.
class LastingTexts {
public:
    static LastingTexts& instance() {
        // Never freed: its strings outlive every copy of them.
        static auto* texts = new LastingTexts;
        return *texts;
    }

    //! The kept string of `text`, kept now if there is room; null when full.
    const QString* find(std::string_view text, std::size_t hash) {
        if (const QString* kept = lookUp(text, hash, std::memory_order_acquire))
            return kept;
        const std::lock_guard lock(m_adding);
        if (const QString* kept = lookUp(text, hash, std::memory_order_relaxed))
            return kept;
        if (m_kept == kMaxKept)
            return nullptr;
        auto* entry = new Entry{hash, text, {}};
        auto* bytes = new char[text.size()];
        std::memcpy(bytes, text.data(), text.size());
        entry->text = std::string_view(bytes, text.size());
        const QString converted = jsonText(text);
        auto* units = new QChar[std::size_t(converted.size()) + 1];
        std::copy_n(converted.constData(), converted.size() + 1, units);
        entry->string = QString::fromRawData(units, converted.size());
        std::size_t i = hash & kMask;
        while (m_slots[i].load(std::memory_order_relaxed))
            i = (i + 1) & kMask;
        m_slots[i].store(entry, std::memory_order_release);
        ++m_kept;
        return &entry->string;
    }

private:
    struct Entry {
        std::size_t hash;
        std::string_view text;
        QString string;
    };
    // At most half full, so a probe always ends at a free slot.
    static constexpr std::size_t kSlots = 4096;
    static constexpr std::size_t kMask = kSlots - 1;
    static constexpr std::size_t kMaxKept = kSlots / 2;

    const QString* lookUp(std::string_view text, std::size_t hash, std::memory_order order) const {
        for (std::size_t i = hash & kMask;; i = (i + 1) & kMask) {
            const Entry* entry = m_slots[i].load(order);
            if (!entry)
                return nullptr;
            if (entry->hash == hash && sameBytes(entry->text, text))
                return &entry->string;
        }
    }

    std::array<std::atomic<const Entry*>, kSlots> m_slots{};
    std::mutex m_adding;
    std::size_t m_kept = 0;
};

//! Whether a text looks like a name of the wire formats: letters, digits, dots, underscores and
//! dashes only, a few bytes long, and for a value (not a key) namespaced with a dot or an
//! underscore. Ids (with their sigils and servers), tokens and human text never qualify.
bool vocabulary(std::string_view text, bool key) {
    if (text.empty() || text.size() > 32)
        return false;
    bool namespaced = false;
    for (const char c : text) {
        namespaced |= c == '.' || c == '_';
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
              c == '.' || c == '_' || c == '-'))
            return false;
    }
    return key || namespaced;
}

} // namespace

const QString& JSONElementReader::intern(std::string_view text, bool key) {
    const std::size_t hash = textHash(text);
    for (std::size_t i = hash & m_mask;; i = (i + 1) & m_mask) {
        const Slot& slot = m_slots[i];
        if (!slot.text.data())
            return add(text, key, hash);
        if (slot.hash == hash && sameBytes(slot.text, text))
            return slot.shared;
    }
}

// The first time a document meets a text decides how it is shared for the rest of the document:
// a name of the wire formats is kept for the process, anything else converted once here.
[[gnu::noinline]] const QString& JSONElementReader::add(std::string_view text, bool key,
                                                        std::size_t hash) {
    // At most half full, so a probe always ends at a free slot.
    if ((m_used + 1) * 2 > m_slots.size())
        grow();
    std::size_t i = hash & m_mask;
    while (m_slots[i].text.data())
        i = (i + 1) & m_mask;
    const QString* kept =
        vocabulary(text, key) ? LastingTexts::instance().find(text, hash) : nullptr;
    // A view without data marks a free slot, so an empty one is kept as a literal's.
    m_slots[i] = {text.data() ? text : std::string_view(""), hash, kept ? *kept : jsonText(text)};
    ++m_used;
    return m_slots[i].shared;
}

void JSONElementReader::grow() {
    // Four times larger each time: a large document rehashes its texts fewer times.
    std::vector<Slot> old(m_slots.size() * 4);
    old.swap(m_slots);
    m_mask = m_slots.size() - 1;
    for (auto& slot : old) {
        if (!slot.text.data())
            continue;
        std::size_t i = slot.hash & m_mask;
        while (m_slots[i].text.data())
            i = (i + 1) & m_mask;
        m_slots[i] = std::move(slot);
    }
}

using simdjson::dom::element;
using simdjson::dom::element_type;

namespace {

//! Texts this short mostly recur (message types, memberships, relation kinds, and the ids of
//! senders, events and rooms that events name again and again): one string each.
constexpr std::size_t kSharedTextBytes = 64;

} // namespace

JSONValue JSONElementReader::scalar(element value) {
    switch (value.type()) {
    case element_type::STRING: {
        const std::string_view text(value);
        return JSONValue(text.size() <= kSharedTextBytes ? shared(text) : jsonText(text));
    }
    case element_type::BOOL:
        return JSONValue(bool(value));
    case element_type::INT64:
        return JSONValue(double(int64_t(value)));
    case element_type::UINT64:
        return JSONValue(double(uint64_t(value)));
    case element_type::DOUBLE:
        return JSONValue(double(value));
    default:
        return JSONValue();
    }
}

//! A container being built, with the members or elements still to read.
struct JSONElementReader::Open {
    explicit Open(element value, QString key = {}) : key(std::move(key)) {
        if (value.type() == element_type::OBJECT) {
            const simdjson::dom::object object(value);
            field = object.begin();
            fieldEnd = object.end();
            members.emplace(qsizetype(object.size()));
        } else {
            const simdjson::dom::array items(value);
            array = true;
            item = items.begin();
            itemEnd = items.end();
            elements.reserve(qsizetype(items.size()));
        }
    }

    bool array = false;
    simdjson::dom::object::iterator field, fieldEnd;
    simdjson::dom::array::iterator item, itemEnd;
    std::optional<JSONObject::Builder> members;
    JSONArray elements;
    //! Its key in the enclosing object.
    QString key;

    void add(QString name, JSONValue value) {
        if (array)
            elements.append(std::move(value));
        else
            members->add(std::move(name), std::move(value));
    }

    JSONValue close() {
        return array ? JSONValue(std::move(elements)) : JSONValue(std::move(*members).finish());
    }
};

JSONElementReader::JSONElementReader() : m_slots(64), m_mask(63) {}

JSONElementReader::~JSONElementReader() = default;

JSONObject JSONElementReader::members(simdjson::dom::object object) {
    JSONObject::Builder members(qsizetype(object.size()));
    for (const auto field : object)
        members.add(key(field.key), value(field.value));
    return std::move(members).finish();
}

// Never recursive: the containers being built wait in a list, however deep they nest.
JSONValue JSONElementReader::tree(element root) {
    std::vector<Open>& open = m_open;
    // Nothing a failed build left behind stays.
    open.clear();
    open.emplace_back(root);
    for (;;) {
        Open& top = open.back();
        const bool more = top.array ? top.item != top.itemEnd : top.field != top.fieldEnd;
        if (more) {
            QString name;
            element child;
            if (top.array) {
                child = *top.item;
                ++top.item;
            } else {
                name = key(top.field.key());
                child = top.field.value();
                ++top.field;
            }
            if (container(child))
                open.emplace_back(child, std::move(name));
            else
                top.add(std::move(name), scalar(child));
            continue;
        }
        JSONValue done = top.close();
        QString name = std::move(top.key);
        open.pop_back();
        if (open.empty())
            return done;
        open.back().add(std::move(name), std::move(done));
    }
}
