/*
 * Holds JSON as values of one tag and one payload: the tag carries the kind and a text's length,
 * the payload a number, a flag or a pointer to counted text, object or array storage. Copies share
 * that storage by its count, and objects get a node of their own before they change. `decode`
 * leases a parser and lets `JSONElementReader` build the values; `encode` walks them back into
 * text. Objects keep their members sorted by key without repeats, which lookup, insertion and
 * comparison rely on. Freeing, comparing and encoding use explicit lists in place of recursion.
 */
#include "JSON/JSONValue.h"

#include "JSON/JSONElement.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <memory>
#include <new>
#include <utility>
#include <vector>

// ---- Freeing ----

//! The node of an array value: the list behind its own count.
struct JSONValue::ArrayNode {
    std::atomic<int> ref{1};
    JSONArray list;
};

namespace {

//! A node whose last owner is gone, its kind in the low bit: an array when set.
using Released = std::uintptr_t;

//! The nodes waiting to be freed, last in first out: the few that freeing one event's content
//! meets fit without an allocation of their own.
class ReleaseList {
public:
    // `m_far` is used only while `m_near` is full, and `pop` empties it first, which keeps the
    // order last in, first out. With 32 near places, the 33rd waiting node is the first to go to
    // the vector.
    void push(Released node) {
        if (m_held < m_near.size())
            m_near[m_held++] = node;
        else
            m_far.push_back(node);
    }
    bool empty() const { return m_held == 0 && m_far.empty(); }
    Released pop() {
        if (!m_far.empty()) {
            const Released node = m_far.back();
            m_far.pop_back();
            return node;
        }
        return m_near[--m_held];
    }

private:
    std::array<Released, 32> m_near;
    std::size_t m_held = 0;
    std::vector<Released> m_far;
};

//! The nodes waiting to be freed by the outermost release on this thread.
thread_local ReleaseList* t_released = nullptr;

//! Drops one reference; true for the last. The only owner skips the locked instruction: while it
//! holds the one reference no other thread can take another.
bool releases(std::atomic<int>& ref) {
    return ref.load(std::memory_order_acquire) == 1 ||
           ref.fetch_sub(1, std::memory_order_acq_rel) == 1;
}

} // namespace

// Never recursive: a node freed while another is being freed waits in the outer one's list, so
// the stack stays flat however deep the values nest.
void JSONValue::release(std::uintptr_t node) {
    // A call made while the loop below is destroying something ends here at once. For an array
    // inside an array, the inner node is pushed while the outer one is deleted, and a later turn
    // of the loop frees it.
    if (t_released) {
        t_released->push(node);
        return;
    }
    ReleaseList released;
    t_released = &released;
    for (;;) {
        // Nodes are aligned for an atomic int, so the low bit of their address is free to say
        // which type to delete. It must be masked off before the address is used.
        if (node & 1) {
            delete reinterpret_cast<ArrayNode*>(node & ~Released(1));
        } else {
            auto* object = reinterpret_cast<JSONObject::Node*>(node);
            // An object's node and its members share one raw allocation, made in
            // `JSONObject::reserve`. Members, node and memory are therefore taken down by hand in
            // this order, with `size` read while the node still stands.
            std::destroy_n(object->members(), object->size);
            object->~Node();
            ::operator delete(object);
        }
        if (released.empty())
            break;
        node = released.pop();
    }
    // The list is local to this call, so the pointer must be cleared before it goes; the next
    // release then starts a list of its own.
    t_released = nullptr;
}

namespace {

using TextBlock = QTypedArrayData<char16_t>;

//! Where a counted block's characters start when nothing was cut from their front.
char16_t* blockStart(const TextBlock* block) {
    return TextBlock::dataStart(const_cast<TextBlock*>(block), alignof(TextBlock::AlignmentDummy));
}

} // namespace

void JSONValue::holdText(QString&& text) {
    // Characters cut from the front of a block would not be found again from the block alone.
    if (text.data_ptr().d_ptr() &&
        reinterpret_cast<const char16_t*>(text.constData()) != blockStart(text.data_ptr().d_ptr()))
        text = QString(text.constData(), text.size());
    QString::DataPointer& data = text.data_ptr();
    // Read before the reference moves out below, which leaves the string empty and its size gone.
    const auto length = std::uint64_t(text.size()) << kLengthShift;
    if (TextBlock* block = data.d_ptr()) {
        m_tag = tag(Kind::String) | length;
        m_payload.pointer = block;
        // The reference moves here: the string gives it up without counting down.
        new (&data) QString::DataPointer();
    } else {
        // Text without a counted block, such as a string made over raw data, is kept as a bare
        // pointer. Its characters must outlive this value and the strings that `string` makes from
        // it.
        m_tag = tag(Kind::String) | kUncounted | length;
        m_payload.pointer = data.data();
    }
}

QStringView JSONValue::textView() const {
    const auto length = qsizetype(m_tag >> kLengthShift);
    if (m_tag & kUncounted)
        return QStringView(static_cast<const char16_t*>(m_payload.pointer), length);
    return QStringView(blockStart(static_cast<const TextBlock*>(m_payload.pointer)), length);
}

// Adds one owner to the storage behind the payload. It must not be called for uncounted text,
// whose payload points at characters and not at a block; `string` tests the flag first. Relaxed
// order is enough, since the caller already holds a reference.
void JSONValue::share() const noexcept {
    switch (kind()) {
    case Kind::String:
        static_cast<TextBlock*>(m_payload.pointer)->ref();
        break;
    case Kind::Object:
        static_cast<JSONObject::Node*>(m_payload.pointer)
            ->ref.fetch_add(1, std::memory_order_relaxed);
        break;
    case Kind::Array:
        static_cast<ArrayNode*>(m_payload.pointer)->ref.fetch_add(1, std::memory_order_relaxed);
        break;
    default:
        break;
    }
}

// Gives up this value's reference and leaves it null, so a second call does nothing. As with
// `share`, uncounted text must not get here: it has no block to count down.
void JSONValue::drop() noexcept {
    switch (kind()) {
    case Kind::String: {
        auto* block = static_cast<TextBlock*>(m_payload.pointer);
        // As for nodes, the only owner frees without a locked instruction; the fence orders the
        // other owners' last reads before the free.
        if (!block->isShared())
            std::atomic_thread_fence(std::memory_order_acquire);
        else if (block->deref())
            break;
        TextBlock::deallocate(block);
        break;
    }
    case Kind::Object: {
        auto* node = static_cast<JSONObject::Node*>(m_payload.pointer);
        if (releases(node->ref))
            release(reinterpret_cast<Released>(node));
        break;
    }
    case Kind::Array: {
        auto* node = static_cast<ArrayNode*>(m_payload.pointer);
        if (releases(node->ref))
            release(reinterpret_cast<Released>(node) | 1);
        break;
    }
    default:
        break;
    }
    m_tag = tag(Kind::Null);
}

JSONValue::JSONValue(JSONObject members) : m_tag(tag(Kind::Object)) {
    // Only a node can show itself to `object()`.
    if (!members.d)
        members.reserve(0);
    // Takes over the object's reference, so the count stays as it is and the emptied argument has
    // nothing left to give up.
    m_payload.pointer = std::exchange(members.d, nullptr);
}

JSONValue::JSONValue(JSONArray elements) : m_tag(tag(Kind::Array)) {
    m_payload.pointer = new ArrayNode{{1}, std::move(elements)};
}

// ---- Objects ----

JSONObject::JSONObject(const JSONObject& other) noexcept : d(other.d) {
    if (d)
        d->ref.fetch_add(1, std::memory_order_relaxed);
}

// The new reference is taken before the old one is given up, so assigning an object to itself
// keeps its members. The old ones go with `copy` at the end.
JSONObject& JSONObject::operator=(const JSONObject& other) noexcept {
    JSONObject copy(other);
    swap(copy);
    return *this;
}

JSONObject& JSONObject::operator=(JSONObject&& other) noexcept {
    JSONObject taken(std::move(other));
    swap(taken);
    return *this;
}

JSONObject::~JSONObject() {
    if (d && releases(d->ref))
        JSONValue::release(reinterpret_cast<std::uintptr_t>(d));
}

void JSONObject::clear() {
    JSONObject().swap(*this);
}

// Also the way to get a node of one's own: it returns early only for an unshared node with enough
// room, and otherwise changes to a fresh one. A capacity below the present size is raised to it,
// so no member is lost.
void JSONObject::reserve(qsizetype capacity) {
    if (d && isDetached() && d->capacity >= capacity)
        return;
    const qsizetype room = std::max(capacity, size());
    auto* fresh =
        new (::operator new(sizeof(Node) + std::size_t(room) * sizeof(JSONMember))) Node(room);
    JSONObject grown(fresh);
    JSONMember* from = data();
    JSONMember* to = fresh->members();
    // A sole owner may move its members, but those of a shared node must be copied, since others
    // still read them. After the swap `grown` holds the old node and gives it up on return.
    if (isDetached())
        std::uninitialized_move_n(from, size(), to);
    else
        std::uninitialized_copy_n(from, size(), to);
    fresh->size = size();
    swap(grown);
}

namespace {

//! The order of `QString`'s `<` (by UTF-16 code units, then length) without its call: keys mostly
//! differ in their first few characters.
bool keyBelow(const QString& a, const QString& b) {
    // `type` and `typed` agree in four characters, so the shorter one is below. `finish` sorts by
    // this order and `lowerBound` searches by it, so a change here has to suit both.
    const auto* x = reinterpret_cast<const char16_t*>(a.constData());
    const auto* y = reinterpret_cast<const char16_t*>(b.constData());
    const qsizetype common = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < common; ++i) {
        if (x[i] != y[i])
            return x[i] < y[i];
    }
    return a.size() < b.size();
}

//! Whether two keys hold the same characters: at once for copies of one string (a kept name's),
//! else by size and then by words, with no call for the short keys of most lookups.
[[gnu::always_inline]] inline bool sameKey(const QString& a, const QString& b) {
    if (a.size() != b.size())
        return false;
    const auto* x = reinterpret_cast<const char*>(a.constData());
    const auto* y = reinterpret_cast<const char*>(b.constData());
    const auto bytes = std::size_t(a.size()) * sizeof(char16_t);
    return x == y || sameBytes(std::string_view(x, bytes), std::string_view(y, bytes));
}

} // namespace

JSONObject::Builder::Builder(qsizetype capacity) {
    // Even a capacity of 0 creates a node here, which lets `add` and `finish` use it without a
    // null test.
    m_object.reserve(capacity);
}

// Members are laid down in order of arrival, unsorted and perhaps repeated, until `finish` puts
// them right. Starting from no room, the capacity grows to 4, 8, 16 and so on. The node must be
// read again after `reserve`, which replaces it.
void JSONObject::Builder::add(QString key, JSONValue value) {
    Node* node = m_object.d;
    if (node->size == node->capacity) {
        m_object.reserve(std::max<qsizetype>(4, node->capacity * 2));
        node = m_object.d;
    }
    new (node->members() + node->size) JSONMember{std::move(key), std::move(value)};
    ++node->size;
}

// Turns the arrivals into the sorted form without repeats. Members b=1, a=2, b=3 are sorted stably
// to a=2, b=1, b=3; b=1 is passed over, b=3 moves down onto it, and the size falls to 2. The node
// is handed out, so the builder must not be used afterwards.
JSONObject JSONObject::Builder::finish() && {
    Node* node = m_object.d;
    JSONMember* first = node->members();
    JSONMember* last = first + node->size;
    const auto below = [](const JSONMember& a, const JSONMember& b) {
        return keyBelow(a.key, b.key);
    };
    // Members that arrive in strictly rising order (most do) are sorted and unique already.
    const auto notAbove = [&](const JSONMember& a, const JSONMember& b) { return !below(a, b); };
    if (std::adjacent_find(first, last, notAbove) == last)
        return std::move(m_object);
    if (!std::is_sorted(first, last, below))
        std::stable_sort(first, last, below);
    // Of equal keys, now adjacent in their order of arrival, the last one stays.
    const auto same = [](const JSONMember& a, const JSONMember& b) {
        return sameKey(a.key, b.key);
    };
    if (std::adjacent_find(first, last, same) != last) {
        JSONMember* kept = first;
        for (JSONMember* at = first; at != last; ++at) {
            if (at + 1 != last && same(*at, at[1]))
                continue;
            if (kept != at)
                *kept = std::move(*at);
            ++kept;
        }
        // The places from `kept` on still hold objects, moved from or passed over, and must be
        // destroyed before the smaller size hides them.
        std::destroy(kept, last);
        node->size = kept - first;
    }
    return std::move(m_object);
}

JSONObject::JSONObject(std::initializer_list<std::pair<QString, JSONValue>> members) {
    Builder builder(qsizetype(members.size()));
    for (const auto& [key, value] : members)
        builder.add(key, value);
    *this = std::move(builder).finish();
}

JSONObject JSONObject::fromMembers(QList<JSONMember> members) {
    Builder builder(members.size());
    const bool owned = members.isDetached();
    for (auto& member : members) {
        if (owned)
            builder.add(std::move(member.key), std::move(member.value));
        else
            builder.add(member.key, member.value);
    }
    return std::move(builder).finish();
}

// The index of the first member whose key is not below `key`, or `size()` when there is none. With
// keys a and c, looking for b gives 1, which is also the place to insert it.
qsizetype JSONObject::lowerBound(const QString& key) const {
    const JSONMember* first = data();
    const JSONMember* at =
        std::lower_bound(first, first + size(), key,
                         [](const JSONMember& m, const QString& k) { return keyBelow(m.key, k); });
    return at - first;
}

namespace {

//! Below this many members a scan for an equal key, which mostly compares lengths only, beats
//! the ordered search's full comparisons.
constexpr qsizetype kScannedMembers = 12;

} // namespace

JSONObject::const_iterator JSONObject::constFind(const QString& key) const {
    if (size() <= kScannedMembers) {
        for (auto it = cbegin(); it != cend(); ++it) {
            if (sameKey(it.key(), key))
                return it;
        }
        return cend();
    }
    const qsizetype at = lowerBound(key);
    return at < size() && sameKey(data()[at].key, key) ? cbegin() + at : cend();
}

JSONObject::iterator JSONObject::find(const QString& key) {
    const qsizetype at = constFind(key) - cbegin();
    return begin() + at;
}

// A missing key and a member that is null look the same here. The overload with a fallback tells
// them apart: it returns the fallback only for a missing key.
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

// Adds a null member when the key is missing, so even a plain read through this overload can
// change the object. The reference must not be kept across later insertions or removals, which
// move members.
JSONValue& JSONObject::operator[](const QString& key) {
    const qsizetype at = lowerBound(key);
    if (at == size() || data()[at].key != key)
        return insert(key, JSONValue()).value();
    return (begin() + at).value();
}

QStringList JSONObject::keys() const {
    QStringList keys;
    keys.reserve(size());
    for (auto it = cbegin(); it != cend(); ++it)
        keys.append(it.key());
    return keys;
}

QList<JSONValue> JSONObject::values() const {
    QList<JSONValue> values;
    values.reserve(size());
    for (const auto& value : *this)
        values.append(value);
    return values;
}

JSONObject::iterator JSONObject::insert(const QString& key, JSONValue value) {
    const qsizetype at = lowerBound(key);
    if (at < size() && data()[at].key == key) {
        const iterator found = begin() + at;
        found.value() = std::move(value);
        return found;
    }
    const qsizetype room = d ? d->capacity : 0;
    // With room left, this asks for the present capacity, which does nothing for an unshared node
    // and gives a shared one a copy of its own. A full node doubles, to 4 at least. `at` is an
    // index and so stays right when the members move.
    reserve(size() < room ? room : std::max<qsizetype>(4, size() * 2));
    JSONMember* members = data();
    const qsizetype count = size();
    // Open a gap at `at`: the last member moves into fresh room, the others shift up by one.
    if (at == count) {
        new (members + count) JSONMember{key, std::move(value)};
    } else {
        // Only the place at `count` is raw memory and needs construction; the others hold objects
        // and are assigned. Inserting b between a and c builds c in place 2, then assigns b to
        // place 1.
        new (members + count) JSONMember(std::move(members[count - 1]));
        std::move_backward(members + at, members + count - 1, members + count);
        members[at] = JSONMember{key, std::move(value)};
    }
    ++d->size;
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
    // Turned into an index first, since `detach` may put the members in another node. `position`
    // must name a member and not be the end, because the steps below take exactly one away.
    const qsizetype at = position - cbegin();
    detach();
    JSONMember* members = data();
    std::move(members + at + 1, members + size(), members + at);
    std::destroy_at(members + size() - 1);
    --d->size;
    return begin() + at;
}

bool operator==(const JSONObject& a, const JSONObject& b) {
    // Objects that share a node are equal without a look inside, even if it holds a NaN, which
    // does not equal itself. Wrapping the two as values shares their nodes and copies no members.
    if (a.isSharedWith(b) || (a.isEmpty() && b.isEmpty()))
        return true;
    return JSONValue(a) == JSONValue(b);
}

std::optional<QString> JSONValue::string() const {
    if (kind() != Kind::String)
        return std::nullopt;
    if (m_tag & kUncounted)
        return QString(QString::DataPointer(nullptr, static_cast<char16_t*>(m_payload.pointer),
                                            qsizetype(m_tag >> kLengthShift)));
    // The string built below takes over one reference without counting it, so that reference has
    // to be added beforehand.
    share();
    auto* block = static_cast<TextBlock*>(m_payload.pointer);
    return QString(
        QString::DataPointer(block, blockStart(block), qsizetype(m_tag >> kLengthShift)));
}

// The pointer leads into the node and adds no owner, so it must not be used once the last owner of
// the node is gone.
const JSONObject* JSONValue::object() const {
    if (kind() != Kind::Object)
        return nullptr;
    return &static_cast<const JSONObject::Node*>(m_payload.pointer)->self;
}

const JSONArray* JSONValue::array() const {
    if (kind() != Kind::Array)
        return nullptr;
    return &static_cast<const ArrayNode*>(m_payload.pointer)->list;
}

std::optional<double> JSONValue::number() const {
    if (kind() != Kind::Number)
        return std::nullopt;
    return m_payload.number;
}

std::optional<bool> JSONValue::boolean() const {
    if (kind() != Kind::Bool)
        return std::nullopt;
    return m_payload.flag;
}

// Elements that are not strings are left out, so `["a",1,"b"]` gives a and b. A value that is not
// an array gives an empty list.
QStringList JSONValue::strings() const {
    QStringList texts;
    if (const auto* elements = array()) {
        for (const auto& element : *elements) {
            if (auto text = element.string())
                texts.append(std::move(*text));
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
            if (x->textView() != y->textView())
                return false;
            break;
        case JSONValue::Kind::Number:
            if (x->m_payload.number != y->m_payload.number)
                return false;
            break;
        case JSONValue::Kind::Bool:
            if (x->m_payload.flag != y->m_payload.flag)
                return false;
            break;
        case JSONValue::Kind::Object: {
            const JSONObject& p = *x->object();
            const JSONObject& q = *y->object();
            if (p.isSharedWith(q))
                break; // as the map's own equality has it
            if (p.size() != q.size())
                return false;
            // Both sides are sorted by key, so walking them in step pairs equal keys whatever
            // order the members were added in.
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
    // Declared before the reader so that it is destroyed after it: the reader keeps views into
    // this parser's strings.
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
        // Unsigned, because the UTF-8 bytes of characters beyond ASCII are 0x80 and above. Where
        // `char` is signed they would be negative and pass for control characters below. They are
        // copied as they are, while byte 0x01 is written as a backslash and u0001.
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
    // JSON has no spelling for infinity or NaN, so one such number makes the whole encoding fail.
    if (!std::isfinite(number))
        throw EncodingError();
    char buffer[32];
    // Integral values within the exact range print without a fraction: 50, not 50.0.
    if (number == std::trunc(number) && std::fabs(number) < 9.007199254740992e15) {
        auto result = std::to_chars(buffer, buffer + sizeof buffer, static_cast<long long>(number));
        out.append(buffer, int(result.ptr - buffer));
        return;
    }
    // Without a format or precision, `to_chars` gives the shortest text that reads back as the
    // same double, so 0.1 stays `0.1`.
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
    // Each turn prints `next`, if there is one, and then moves the innermost open container on by
    // one step. For `{"a":[1]}` the turns print `{"a":`, then `[`, then `1]`, then `}`, and the
    // following one finds the list empty and returns.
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
        // Good for this turn only: opening a container in the next one may move the list's
        // storage.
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

namespace {

QJsonValue toQt(const JSONValue& value) {
    switch (value.kind()) {
    case JSONValue::Kind::String:
        return *value.string();
    case JSONValue::Kind::Number:
        return *value.number();
    case JSONValue::Kind::Bool:
        return *value.boolean();
    case JSONValue::Kind::Object: {
        QJsonObject object;
        for (auto it = value.object()->cbegin(); it != value.object()->cend(); ++it)
            object.insert(it.key(), toQt(it.value()));
        return object;
    }
    case JSONValue::Kind::Array: {
        QJsonArray array;
        for (const auto& element : *value.array())
            array.append(toQt(element));
        return array;
    }
    case JSONValue::Kind::Null:
        break;
    }
    return QJsonValue::Null;
}

} // namespace

QString JSONValue::display() const {
    // A string is shown bare, without quotes or escapes. Other scalars look as they do when
    // encoded, and a number that is not finite gives empty text. Only objects and arrays go
    // through Qt's types, for the indented layout.
    if (const auto text = string())
        return *text;
    if (kind() != Kind::Object && kind() != Kind::Array) {
        try {
            return QString::fromUtf8(encode());
        } catch (const EncodingError&) {
            return QString();
        }
    }
    const QJsonValue qt = toQt(*this);
    const QJsonDocument document =
        qt.isObject() ? QJsonDocument(qt.toObject()) : QJsonDocument(qt.toArray());
    // The indented form ends with a line break, which the trimming takes off.
    return QString::fromUtf8(document.toJson(QJsonDocument::Indented)).trimmed();
}
