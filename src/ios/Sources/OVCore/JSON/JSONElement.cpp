#include "JSON/JSONElement.h"

QString jsonText(std::string_view text) {
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

simdjson::dom::element parseJSON(simdjson::dom::parser& parser, const QByteArray& json) {
    simdjson::dom::element root;
    const auto error = parser.parse(json.constData(), size_t(json.size())).get(root);
    // The parser's own message is English and says nothing a person could act on.
    if (error)
        throw DecodingError(QStringLiteral("数据不是有效的 JSON。"));
    return root;
}

QString JSONElementReader::shared(std::string_view text) {
    const auto it = m_shared.find(text);
    if (it != m_shared.end())
        return it->second;
    return m_shared.emplace(text, jsonText(text)).first->second;
}

JSONObject JSONElementReader::members(simdjson::dom::object object) {
    JSONObject members;
    // A repeated key keeps its last value.
    for (const auto field : object)
        members.insert(shared(field.key), value(field.value));
    return members;
}

JSONValue JSONElementReader::value(simdjson::dom::element element) {
    using simdjson::dom::element_type;
    switch (element.type()) {
    case element_type::NULL_VALUE:
        return JSONValue();
    case element_type::STRING:
        return JSONValue(jsonText(std::string_view(element)));
    case element_type::BOOL:
        return JSONValue(bool(element));
    case element_type::INT64:
        return JSONValue(double(int64_t(element)));
    case element_type::UINT64:
        return JSONValue(double(uint64_t(element)));
    case element_type::DOUBLE:
        return JSONValue(double(element));
    case element_type::OBJECT:
        return JSONValue(members(simdjson::dom::object(element)));
    case element_type::ARRAY: {
        simdjson::dom::array items(element);
        JSONArray elements;
        elements.reserve(qsizetype(items.size()));
        for (const auto item : items)
            elements.append(value(item));
        return JSONValue(std::move(elements));
    }
    }
    return JSONValue();
}
