#pragma once

#include "JSON/JSONSalvage.h"
#include "JSON/JSONValue.h"

#include <simdjson.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

namespace jsonbytes {

template <class Word> Word load(const char* bytes) {
    Word value;
    std::memcpy(&value, bytes, sizeof value);
    return value;
}

} // namespace jsonbytes

//! Whether two texts hold the same bytes. The keys and ids of up to 32 bytes that most lookups
//! meet take a few overlapping word comparisons and no call.
inline bool sameBytes(std::string_view a, std::string_view b) {
    using jsonbytes::load;
    const std::size_t size = a.size();
    if (size != b.size())
        return false;
    const char* x = a.data();
    const char* y = b.data();
    if (size >= 8 && size <= 16)
        return load<std::uint64_t>(x) == load<std::uint64_t>(y) &&
               load<std::uint64_t>(x + size - 8) == load<std::uint64_t>(y + size - 8);
    if (size > 16 && size <= 32)
        return load<std::uint64_t>(x) == load<std::uint64_t>(y) &&
               load<std::uint64_t>(x + 8) == load<std::uint64_t>(y + 8) &&
               load<std::uint64_t>(x + size - 16) == load<std::uint64_t>(y + size - 16) &&
               load<std::uint64_t>(x + size - 8) == load<std::uint64_t>(y + size - 8);
    if (size >= 4 && size < 8)
        return load<std::uint32_t>(x) == load<std::uint32_t>(y) &&
               load<std::uint32_t>(x + size - 4) == load<std::uint32_t>(y + size - 4);
    if (size < 4) {
        for (std::size_t i = 0; i < size; ++i) {
            if (x[i] != y[i])
                return false;
        }
        return true;
    }
    return std::memcmp(x, y, size) == 0;
}

//! Builds values straight from a parsed simdjson document, for `JSONValue::decode` and for
//! decoders of a known shape on a hot path, which skip the generic tree for the parts they read
//! themselves. Within one document every key is one shared string however often it recurs, so a
//! document of many similar objects costs far fewer allocations to build and to free. Lives no
//! longer than the parse it reads: it keeps views into the parser's strings.
class JSONElementReader {
public:
    JSONElementReader();
    ~JSONElementReader();
    JSONElementReader(const JSONElementReader&) = delete;
    JSONElementReader& operator=(const JSONElementReader&) = delete;

    //! The text of a key, or of another string that recurs (event types, senders), shared with
    //! its earlier occurrences in the document.
    QString shared(std::string_view text) { return intern(text, false); }
    //! The text of a member name, shared as `shared` does.
    QString key(std::string_view text) { return intern(text, true); }
    //! The value `JSONValue::decode` gives for the element.
    JSONValue value(simdjson::dom::element element) {
        return container(element) ? tree(element) : scalar(element);
    }
    //! The members of an object, as `JSONValue::decode` gives them.
    JSONObject members(simdjson::dom::object object);

private:
    struct Open;

    static bool container(simdjson::dom::element element) {
        const auto type = element.type();
        return type == simdjson::dom::element_type::OBJECT ||
               type == simdjson::dom::element_type::ARRAY;
    }
    JSONValue scalar(simdjson::dom::element element);
    JSONValue tree(simdjson::dom::element root);

    //! An open-addressed table of the texts met so far, by their bytes in the parse: cheaper per
    //! lookup than a node-based map, and one allocation however many texts it holds.
    struct Slot {
        //! Null data for a free slot.
        std::string_view text;
        std::size_t hash = 0;
        QString shared;
    };
    //! Names of the wire formats among them are kept for the process, uncounted (see the source).
    const QString& intern(std::string_view text, bool key);
    //! The first occurrence of a text: out of the lookup's way, which most calls end in.
    const QString& add(std::string_view text, bool key, std::size_t hash);
    void grow();

    std::vector<Slot> m_slots;
    std::size_t m_mask = 0;
    std::size_t m_used = 0;
    //! The containers `tree` is building; kept between calls for its room.
    std::vector<Open> m_open;
};

//! The thread's own parser while no other parse on this thread holds it, else one of its own: a
//! decode that parses again inside a decode never overwrites the document it reads.
class JSONParserLease {
public:
    JSONParserLease();
    ~JSONParserLease();
    JSONParserLease(const JSONParserLease&) = delete;
    JSONParserLease& operator=(const JSONParserLease&) = delete;

    simdjson::dom::parser& parser() { return *m_parser; }

private:
    std::unique_ptr<simdjson::dom::parser> m_own;
    simdjson::dom::parser* m_parser;
};

//! The text of a JSON string.
QString jsonText(std::string_view text);
//! Parses `json` with `parser`; throws DecodingError for bytes that are not JSON. Integers beyond
//! 64 bits read as doubles; an event (per `events`) that the parser cannot read is left out.
simdjson::dom::element parseJSON(simdjson::dom::parser& parser, const QByteArray& json,
                                 EventSlotRule events = nullptr);
