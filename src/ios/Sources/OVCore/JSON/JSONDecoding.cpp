/*
 * Supplies the non-template half of strict decoding: errors that name a position, shared texts,
 * numbers and de-duplicated members. A JSONReader accepts only an object and keeps references to
 * its path and element reader, so both must outlive it. Each refusal here goes through
 * throwDecodingFailure, which formats the path chain at that moment.
 */
#include "JSON/JSONDecoding.h"

#include <unordered_map>

void throwDecodingFailure(const QString& path, const QString& expected) {
    throw DecodingError(QStringLiteral("服务返回的数据格式不正确：%1 %2。").arg(path, expected));
}

void throwDecodingFailure(const JSONPath& path, const QString& expected) {
    throwDecodingFailure(path.text(), expected);
}

QString JSONPath::text() const {
    QList<const JSONPath*> chain;
    // Parents are reached innermost first, so prepending restores document order: root "$", key
    // "rooms", index 3 give "$.rooms[3]".
    for (const JSONPath* node = this; node; node = node->m_parent)
        chain.prepend(node);
    QString text;
    for (const JSONPath* node : chain) {
        if (node->m_root)
            text += *node->m_root;
        else if (node->m_element)
            text += QLatin1Char('[') + QString::number(node->m_index) + QLatin1Char(']');
        else
            text += QLatin1Char('.') + jsonText(node->m_key);
    }
    return text;
}

JSONReader::JSONReader(JSONSource source, const JSONPath& path)
    : m_values(source.values), m_path(path) {
    if (source.element.type() != simdjson::dom::element_type::OBJECT)
        throwDecodingFailure(m_path, QStringLiteral("应为对象"));
    m_object = simdjson::dom::object(source.element);
}

std::optional<QString> JSONReader::optionalShared(const Found& found) const {
    if (!found.element)
        return std::nullopt;
    if (found.element->type() != simdjson::dom::element_type::STRING)
        throwDecodingFailure(JSONPath(m_path, found.key), QStringLiteral("应为文本"));
    return m_values.shared(std::string_view(*found.element));
}

QString JSONReader::requiredShared(const Found& found) const {
    if (!found.element)
        throwDecodingFailure(JSONPath(m_path, found.key), QStringLiteral("缺少必需的值"));
    // Dereferencing is sound because absence threw above and optionalShared throws on a wrong
    // type.
    return *optionalShared(found);
}

std::optional<double> jsonNumber(simdjson::dom::element element) {
    using simdjson::dom::element_type;
    switch (element.type()) {
    case element_type::INT64:
        // Integers beyond 2^53 may round: 9007199254740993 becomes 9007199254740992.
        return double(int64_t(element));
    case element_type::UINT64:
        return double(uint64_t(element));
    case element_type::DOUBLE:
        return double(element);
    default:
        return std::nullopt;
    }
}

// The returned keys are views into the parsed document, so use them before its parser is reused or
// freed.
std::vector<std::pair<std::string_view, simdjson::dom::element>>
lastMembers(simdjson::dom::object object) {
    std::vector<std::pair<std::string_view, simdjson::dom::element>> kept;
    kept.reserve(object.size());
    std::unordered_map<std::string_view, std::size_t> positions;
    for (const auto field : object) {
        // The map holds each key's index in kept, so a repeat overwrites in place: a:1, b:2, a:3
        // yields a:3, b:2.
        const auto [position, added] = positions.try_emplace(field.key, kept.size());
        if (added)
            kept.emplace_back(field.key, field.value);
        else
            kept[position->second].second = field.value;
    }
    return kept;
}
