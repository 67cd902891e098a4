#pragma once

#include "Errors/ReadableError.h"
#include "JSON/JSONSalvage.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <atomic>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <new>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

class JSONValue;
struct JSONMember;

//! A JSON object: text keys to values, keys unique, order not significant. Its members lie in one
//! flat block sorted by key (iteration runs in key order) behind a counted header, shared on copy
//! until one side changes: one allocation per object, whatever its size. The interface is the
//! map's that callers use.
class JSONObject {
    struct Node;

public:
    template <bool Const> class Iterator {
    public:
        using Member = std::conditional_t<Const, const JSONMember, JSONMember>;
        using Value = std::conditional_t<Const, const JSONValue, JSONValue>;
        using iterator_category = std::random_access_iterator_tag;
        using value_type = JSONValue;
        using difference_type = qsizetype;
        using pointer = Value*;
        using reference = Value&;

        Iterator() = default;
        explicit Iterator(Member* member) : m_member(member) {}
        operator Iterator<true>() const { return Iterator<true>(m_member); }

        const QString& key() const;
        Value& value() const;
        Value& operator*() const { return value(); }
        Value* operator->() const { return &value(); }
        Member* member() const { return m_member; }

        Iterator& operator++() { return ++m_member, *this; }
        Iterator operator++(int) { return Iterator(m_member++); }
        Iterator& operator--() { return --m_member, *this; }
        Iterator operator--(int) { return Iterator(m_member--); }
        Iterator operator+(qsizetype n) const { return Iterator(m_member + n); }
        Iterator operator-(qsizetype n) const { return Iterator(m_member - n); }
        qsizetype operator-(Iterator other) const { return m_member - other.m_member; }
        friend bool operator==(Iterator a, Iterator b) { return a.m_member == b.m_member; }

    private:
        Member* m_member = nullptr;
    };
    using iterator = Iterator<false>;
    using const_iterator = Iterator<true>;
    using key_type = QString;
    using mapped_type = JSONValue;
    using size_type = qsizetype;

    class Builder;

    JSONObject() = default;
    JSONObject(std::initializer_list<std::pair<QString, JSONValue>> members);
    JSONObject(const JSONObject& other) noexcept;
    JSONObject(JSONObject&& other) noexcept : d(std::exchange(other.d, nullptr)) {}
    JSONObject& operator=(const JSONObject& other) noexcept;
    JSONObject& operator=(JSONObject&& other) noexcept;
    //! Never recursive, however deep the members nest.
    ~JSONObject();

    qsizetype size() const;
    qsizetype count() const { return size(); }
    bool isEmpty() const { return size() == 0; }
    bool empty() const { return size() == 0; }
    bool contains(const QString& key) const { return constFind(key) != cend(); }
    //! The member's value, or `fallback` (null unless given) when there is none.
    JSONValue value(const QString& key) const;
    JSONValue value(const QString& key, const JSONValue& fallback) const;
    JSONValue operator[](const QString& key) const;
    //! The member's value, made null first when there was none.
    JSONValue& operator[](const QString& key);
    QStringList keys() const;
    QList<JSONValue> values() const;

    iterator insert(const QString& key, JSONValue value);
    qsizetype remove(const QString& key);
    JSONValue take(const QString& key);
    iterator erase(const_iterator position);
    void clear();
    void swap(JSONObject& other) noexcept { std::swap(d, other.d); }

    const_iterator constFind(const QString& key) const;
    const_iterator find(const QString& key) const { return constFind(key); }
    iterator find(const QString& key);

    const_iterator cbegin() const;
    const_iterator cend() const { return cbegin() + size(); }
    const_iterator constBegin() const { return cbegin(); }
    const_iterator constEnd() const { return cend(); }
    const_iterator begin() const { return cbegin(); }
    const_iterator end() const { return cend(); }
    iterator begin();
    iterator end() { return begin() + size(); }

    bool isDetached() const;
    bool isSharedWith(const JSONObject& other) const { return d == other.d; }

    //! Members in any order; of a repeated key the last one counts.
    static JSONObject fromMembers(QList<JSONMember> members);

    friend bool operator==(const JSONObject& a, const JSONObject& b);

private:
    friend class JSONValue;
    //! Adopts `node`'s count of one (or, for a node's view of itself, counts nothing).
    explicit JSONObject(Node* node) : d(node) {}
    //! The first member whose key is not below `key`.
    qsizetype lowerBound(const QString& key) const;
    JSONMember* data() const;
    //! Makes this the only owner of room for `capacity` members.
    void reserve(qsizetype capacity);
    void detach() {
        if (!isDetached())
            reserve(size());
    }

    Node* d = nullptr;
};

//! Collects the members of a new object in any order; of a repeated key the last one counts.
//! Room for `capacity` members is taken at once.
class JSONObject::Builder {
public:
    explicit Builder(qsizetype capacity);
    void add(QString key, JSONValue value);
    JSONObject finish() &&;

private:
    JSONObject m_object;
};
using JSONArray = QList<JSONValue>;

//! Every decoding failure: bytes that are not JSON, or a document of the wrong shape.
class DecodingError : public ReadableError {
public:
    using ReadableError::ReadableError;
};

//! A value that cannot be written as JSON (a NaN or infinite number).
class EncodingError : public ReadableError {
public:
    EncodingError() : ReadableError(QStringLiteral("数据无法编码为 JSON。")) {}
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
    JSONValue(const QString& text) { holdText(QString(text)); }
    JSONValue(const char* text) { holdText(QString::fromUtf8(text)); }
    JSONValue(double number) : m_tag(tag(Kind::Number)) { m_payload.number = number; }
    JSONValue(int number) : JSONValue(double(number)) {}
    JSONValue(qint64 number) : JSONValue(double(number)) {}
    JSONValue(bool flag) : m_tag(tag(Kind::Bool)) { m_payload.flag = flag; }
    JSONValue(JSONObject members);
    JSONValue(JSONArray elements);
    JSONValue(QString&& text) { holdText(std::move(text)); }
    JSONValue(const JSONValue& other) noexcept : m_tag(other.m_tag), m_payload(other.m_payload) {
        if (counted())
            share();
    }
    JSONValue(JSONValue&& other) noexcept
        : m_tag(std::exchange(other.m_tag, tag(Kind::Null))), m_payload(other.m_payload) {}
    JSONValue& operator=(const JSONValue& other) noexcept {
        JSONValue copy(other);
        swap(copy);
        return *this;
    }
    JSONValue& operator=(JSONValue&& other) noexcept {
        JSONValue taken(std::move(other));
        swap(taken);
        return *this;
    }
    //! Never recursive: the last owner of a container hands its nested ones to a list.
    ~JSONValue() {
        if (counted())
            drop();
    }

    Kind kind() const { return Kind(m_tag & kKindBits); }
    bool isNull() const { return kind() == Kind::Null; }

    //! The text of a string value; absent for every other kind.
    std::optional<QString> string() const;
    //! The members of an object value; null for every other kind. The pointer is the container's
    //! own and lives while any value holding that container lives: a temporary copy of a value
    //! that stays is fine, but a temporary that is the only holder (a fresh `decode`) leaves it
    //! dangling at the end of the statement.
    const JSONObject* object() const;
    //! The elements of an array value; null for every other kind. Lives as `object()`'s does.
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
    friend class JSONObject;
    struct ArrayNode;
    //! Frees a node (an object's, or with the low bit set an array's) whose last owner is gone.
    static void release(std::uintptr_t node);
    //! Sixteen bytes: the kind, a flag and a text's length in one word, and the payload: a
    //! number, a flag, a text's counted block (its characters right after the block's header) or
    //! its uncounted characters, or the counted node of a container, which stays put while any
    //! copy of it lives; containers are never changed once made.
    static constexpr std::uint64_t kKindBits = 7;
    //! Set for a text whose characters are no counted block's (a literal's, a kept name's).
    static constexpr std::uint64_t kUncounted = 8;
    static constexpr int kLengthShift = 8;
    static constexpr std::uint64_t tag(Kind kind) { return std::uint64_t(kind); }

    bool counted() const {
        const Kind k = kind();
        return k == Kind::Object || k == Kind::Array ||
               (k == Kind::String && !(m_tag & kUncounted));
    }
    void swap(JSONValue& other) noexcept {
        std::swap(m_tag, other.m_tag);
        std::swap(m_payload, other.m_payload);
    }
    void holdText(QString&& text);
    //! A view of a string value's characters.
    QStringView textView() const;
    //! Takes one more reference to what a counted value points at; `drop` gives one up.
    void share() const noexcept;
    void drop() noexcept;

    std::uint64_t m_tag = tag(Kind::Null);
    union Payload {
        double number;
        bool flag;
        void* pointer;
    } m_payload{};
};

struct JSONMember {
    QString key;
    JSONValue value;
};

//! The counted header in front of an object's members. `self` is the node's view of itself that
//! `JSONValue::object()` hands out: it counts nothing and is never destroyed.
struct JSONObject::Node {
    std::atomic<int> ref{1};
    qsizetype size = 0;
    qsizetype capacity = 0;
    union {
        JSONObject self;
    };

    explicit Node(qsizetype room) : capacity(room) { new (&self) JSONObject(this); }
    ~Node() {}
    JSONMember* members() { return reinterpret_cast<JSONMember*>(this + 1); }
};

inline qsizetype JSONObject::size() const {
    return d ? d->size : 0;
}

inline JSONMember* JSONObject::data() const {
    return d ? d->members() : nullptr;
}

inline JSONObject::const_iterator JSONObject::cbegin() const {
    return const_iterator(data());
}

inline JSONObject::iterator JSONObject::begin() {
    detach();
    return iterator(data());
}

inline bool JSONObject::isDetached() const {
    return !d || d->ref.load(std::memory_order_acquire) == 1;
}

template <bool Const> const QString& JSONObject::Iterator<Const>::key() const {
    return m_member->key;
}

template <bool Const>
typename JSONObject::Iterator<Const>::Value& JSONObject::Iterator<Const>::value() const {
    return m_member->value;
}

//! Compact JSON text of an object, as sent in request bodies. Throws EncodingError.
QByteArray encodeJSON(const JSONObject& object);
