/*
 * Makes a refused JSON text readable by overwriting bytes in a copy, so its length stays the same
 * and nothing in it moves. `run` reads the root with `value`, then calls `step` until the list of
 * open containers is empty. Each string, number and literal is checked where it stands; a bad one
 * ends the walk unless it lies in a slot, which is then marked and turned into spaces once its end
 * is reached. As nothing moves, recorded offsets and the key views in the frames stay good.
 * `jsonCutShort` is a separate, looser scan that follows only strings and depth.
 */
#include "JSON/JSONSalvage.h"

#include <simdjson.h>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

bool isSpace(char c) {
    return c == ' ' || c == '\n' || c == '\r' || c == '\t';
}

bool endsScalar(char c) {
    return isSpace(c) || c == '{' || c == '}' || c == '[' || c == ']' || c == ':' || c == ',' ||
           c == '"';
}

int hexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

//! The code unit of a "\uXXXX" escape at `at`, or -1.
int escapedUnit(std::string_view text, std::size_t at) {
    if (at + 6 > text.size() || text[at] != '\\' || text[at + 1] != 'u')
        return -1;
    int unit = 0;
    for (std::size_t i = at + 2; i < at + 6; ++i) {
        const int digit = hexValue(text[i]);
        if (digit < 0)
            return -1;
        unit = unit * 16 + digit;
    }
    return unit;
}

//! Whether the parser reads the text between a string's quotes.
bool readableString(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x20)
            return false;
        if (c != '\\') {
            ++i;
            continue;
        }
        if (i + 1 >= text.size())
            return false;
        // `strchr` also matches the terminating zero of its list, so a zero byte after the
        // backslash has to be excluded by hand.
        if (std::strchr("\"\\/bfnrt", text[i + 1]) && text[i + 1] != '\0') {
            i += 2;
            continue;
        }
        const int unit = escapedUnit(text, i);
        if (unit < 0 || (unit >= 0xDC00 && unit <= 0xDFFF))
            return false;
        // A high surrogate needs a low one right behind it: D83D followed by DE00 passes and moves
        // on 12 characters. Where no escape follows, `escapedUnit` gives -1, which is below 0xDC00
        // and fails the same test.
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            const int low = escapedUnit(text, i + 6);
            if (low < 0xDC00 || low > 0xDFFF)
                return false;
            i += 12;
        } else {
            i += 6;
        }
    }
    return simdjson::validate_utf8(text.data(), text.size());
}

//! The length of the number grammar's match at the start of `text`, and whether it is integral.
std::size_t numberLength(std::string_view text, bool& integral) {
    std::size_t i = 0;
    const auto digits = [&] {
        const std::size_t start = i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9')
            ++i;
        return i - start;
    };
    if (i < text.size() && text[i] == '-')
        ++i;
    const std::size_t whole = i;
    // Leading zeros are refused: `0` and `-0` pass, `01` matches nothing. A result of 0 cannot
    // equal the size of the non-empty text that `checkScalar` compares it with.
    if (digits() == 0 || (text[whole] == '0' && i - whole > 1))
        return 0;
    integral = true;
    if (i < text.size() && text[i] == '.') {
        ++i;
        integral = false;
        if (digits() == 0)
            return 0;
    }
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        integral = false;
        if (i < text.size() && (text[i] == '+' || text[i] == '-'))
            ++i;
        if (digits() == 0)
            return 0;
    }
    return i;
}

// Expects text that `numberLength` has matched whole as an integer. A minus sign selects the
// signed range, anything else the unsigned one, so 18446744073709551615 fits and
// 18446744073709551616 does not.
bool fitsInteger(std::string_view text) {
    if (text.front() == '-') {
        long long value = 0;
        return std::from_chars(text.data(), text.data() + text.size(), value).ec == std::errc();
    }
    unsigned long long value = 0;
    return std::from_chars(text.data(), text.data() + text.size(), value).ec == std::errc();
}

//! The shortest text that reads back as `value`, as digits and an exponent without a point:
//! never longer than the 20 or more digits of an integer beyond 64 bits.
std::string integerDigits(double value) {
    char buffer[32];
    const auto written =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    const std::string_view text(buffer, std::size_t(written.ptr - buffer));
    const std::size_t e = text.find('e');
    std::string digits;
    int fraction = 0;
    bool afterPoint = false;
    for (const char c : text.substr(0, e)) {
        if (c == '.')
            afterPoint = true;
        else
            digits += c;
        fraction += afterPoint && c != '.' ? 1 : 0;
    }
    // Taking out the point shifts the value by as many places as there were fraction digits. For
    // 18446744073709551616 the shortest form is 1.8446744073709552e+19, with 16 fraction digits,
    // so the result is `18446744073709552e3`: 19 characters in place of 20.
    const int exponent = std::atoi(std::string(text.substr(e + 1)).c_str()) - fraction;
    return digits + 'e' + std::to_string(exponent);
}

enum class Scalar { Readable, Rewritten, Unreadable };

//! Checks a literal or number in place; an integer beyond 64 bits becomes its nearest double,
//! which always fits in the digits it replaces.
Scalar checkScalar(char* data, std::size_t size) {
    const std::string_view text(data, size);
    if (text == "true" || text == "false" || text == "null")
        return Scalar::Readable;
    bool integral = false;
    if (numberLength(text, integral) != size)
        return Scalar::Unreadable;
    // `strtod` needs a terminated string, which a slice of the document is not. A number such as
    // 1e400 comes back as infinity and is refused just below.
    const double value = std::strtod(std::string(text).c_str(), nullptr);
    if (!std::isfinite(value))
        return Scalar::Unreadable;
    if (!integral || fitsInteger(text))
        return Scalar::Readable;
    const std::string shortest = integerDigits(value);
    if (shortest.size() > size)
        return Scalar::Unreadable;
    std::memcpy(data, shortest.data(), shortest.size());
    std::memset(data + shortest.size(), ' ', size - shortest.size());
    return Scalar::Rewritten;
}

struct Frame {
    bool array;
    std::string_view key;
    //! Whether an element of this container has been kept, so a dropped one takes the comma
    //! before it rather than after.
    bool kept = false;
    //! The comma after a dropped first element is still to be blanked.
    bool blankNextComma = false;
    std::size_t lastComma = 0;
    bool hasComma = false;
    bool sawElement = false;
};

class Salvage {
public:
    Salvage(QByteArray& text, EventSlotRule events)
        : m_data(text.data()), m_size(std::size_t(text.size())), m_slots(events) {}

    bool run() {
        skipSpace();
        if (!value())
            return false;
        while (!m_stack.empty()) {
            if (!step())
                return false;
        }
        skipSpace();
        return m_at == m_size;
    }

private:
    void skipSpace() {
        while (m_at < m_size && isSpace(m_data[m_at]))
            ++m_at;
    }

    //! A fault: inside an event it only drops the event; elsewhere salvage is impossible.
    bool fault() {
        if (!m_inSlot)
            return false;
        m_slotBad = true;
        return true;
    }

    std::vector<std::string_view> keys() const {
        std::vector<std::string_view> keys;
        keys.reserve(m_stack.size());
        for (const Frame& frame : m_stack)
            keys.push_back(frame.key);
        return keys;
    }

    // Slots do not nest: while one is open, everything inside belongs to it and the rule is not
    // asked again. The root sits in no container and so cannot be a slot.
    bool isSlot() const {
        if (m_inSlot || m_stack.empty() || !m_slots)
            return false;
        const auto path = keys();
        return m_slots(path, m_stack.back().array);
    }

    //! Begins an element of the innermost container (its key's start for an object member).
    void beginElement(std::size_t start) {
        if (!isSlot())
            return;
        m_inSlot = true;
        m_slotBad = false;
        m_slotStart = start;
        // The depth of the container around the slot, by which `endElement` tells the slot's own
        // end from the ends of values nested in it.
        m_slotDepth = m_stack.size();
    }

    //! Ends the element begun at depth `m_slotDepth`: a bad slot is blanked with one comma.
    void endElement() {
        if (m_stack.empty())
            return;
        Frame& parent = m_stack.back();
        // An ordinary element, or one nested inside a slot, just counts as kept in its container.
        // The verdict on a slot waits until the list is back at the slot's depth.
        if (!m_inSlot || m_stack.size() != m_slotDepth) {
            parent.kept = true;
            return;
        }
        m_inSlot = false;
        if (!m_slotBad) {
            parent.kept = true;
            return;
        }
        // After a kept element the comma in front goes too: `[1,X,2]` becomes `[1  ,2]`. With
        // nothing kept before it, the comma behind is left for `step` to blank: `[X,2]` becomes `[
        // 2]`. Neither a leading nor a doubled comma remains.
        std::size_t start = m_slotStart;
        if (parent.kept && parent.hasComma)
            start = parent.lastComma;
        else
            parent.blankNextComma = true;
        std::memset(m_data + start, ' ', m_at - start);
    }

    bool string(std::string_view& text) {
        const std::size_t begin = ++m_at;
        while (m_at < m_size && m_data[m_at] != '"')
            m_at += m_data[m_at] == '\\' ? 2 : 1;
        if (m_at >= m_size)
            return false;
        text = std::string_view(m_data + begin, m_at - begin);
        ++m_at;
        // The position is already past the closing quote, so the walk can go on after a faulty
        // string inside a slot. An unclosed string fails outright above, since the slot's end
        // could not be found.
        return readableString(text) || fault();
    }

    bool scalar() {
        const std::size_t begin = m_at;
        while (m_at < m_size && !endsScalar(m_data[m_at]))
            ++m_at;
        // An empty scalar means a delimiter stands where a value belongs, as after the comma in
        // `[1,]`. That breaks the structure, so even a slot cannot absorb it.
        if (m_at == begin)
            return false;
        return checkScalar(m_data + begin, m_at - begin) != Scalar::Unreadable || fault();
    }

    //! Reads one value; a container is opened and left to `step`.
    bool value() {
        if (m_at >= m_size)
            return false;
        const char c = m_data[m_at];
        if (c == '{' || c == '[') {
            ++m_at;
            m_stack.push_back({c == '[', m_pendingKey});
            // Inside a slot the fault does not stop the walk: the deep containers are still
            // followed to their closers, because that is how the slot's end is found.
            if (m_stack.size() > kJSONMaxDepth && !fault())
                return false;
            skipSpace();
            return true;
        }
        m_pendingKey = {};
        if (c == '"') {
            std::string_view text;
            if (!string(text))
                return false;
        } else if (!scalar()) {
            return false;
        }
        endElement();
        return true;
    }

    //! Reads the next member or element of the innermost container, or closes it.
    bool step() {
        skipSpace();
        if (m_at >= m_size)
            return false;
        // Good only until the list changes: the pop below ends it, and `element` is done with it
        // before `value` can push another frame.
        Frame& frame = m_stack.back();
        const char c = m_data[m_at];
        if (c == (frame.array ? ']' : '}')) {
            ++m_at;
            // The frame goes first, so that `endElement` sees the parent of which the closed
            // container is an element.
            m_stack.pop_back();
            m_pendingKey = {};
            endElement();
            return true;
        }
        if (frame.sawElement) {
            if (c != ',')
                return false;
            if (frame.blankNextComma) {
                m_data[m_at] = ' ';
                frame.blankNextComma = false;
            } else {
                frame.lastComma = m_at;
                frame.hasComma = true;
            }
            ++m_at;
            skipSpace();
        }
        frame.sawElement = true;
        return element(frame);
    }

    bool element(Frame& frame) {
        if (m_at >= m_size)
            return false;
        if (frame.array) {
            beginElement(m_at);
            m_pendingKey = {};
            return value();
        }
        if (m_data[m_at] != '"')
            return false;
        const std::size_t start = m_at;
        // The slot starts at the key's opening quote and before the key is read, so in a slot a
        // malformed key costs only its own member.
        beginElement(start);
        std::string_view key;
        if (!string(key))
            return false;
        skipSpace();
        if (m_at >= m_size || m_data[m_at] != ':')
            return false;
        ++m_at;
        skipSpace();
        m_pendingKey = key;
        return value();
    }

    char* m_data;
    std::size_t m_size;
    EventSlotRule m_slots;
    std::size_t m_at = 0;
    std::vector<Frame> m_stack;
    std::string_view m_pendingKey;
    bool m_inSlot = false;
    bool m_slotBad = false;
    std::size_t m_slotStart = 0;
    std::size_t m_slotDepth = 0;
};

} // namespace

std::optional<QByteArray> salvageJSON(const QByteArray& json, EventSlotRule events) {
    QByteArray copy = json;
    copy.detach();
    if (!Salvage(copy, events).run())
        return std::nullopt;
    return copy;
}

bool jsonCutShort(std::string_view json) {
    bool value = false;
    bool inString = false;
    std::size_t depth = 0;
    for (std::size_t i = 0; i < json.size(); ++i) {
        const char c = json[i];
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
            continue;
        }
        value = value || !isSpace(c);
        if (c == '"')
            inString = true;
        else if (c == '{' || c == '[')
            ++depth;
        else if ((c == '}' || c == ']') && depth > 0)
            --depth;
    }
    // Bracket kinds are not matched up and a stray closer at depth zero is ignored. So `]` or a
    // partial `tru` is malformed but not cut short, while `{"a":"x` ends inside a string and is.
    return !value || inString || depth > 0;
}
