#include "JSON/JSONElement.h"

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
    return parser.parse(json.constData(), size_t(json.size())).get(root);
}

} // namespace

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
