#include "JSON/JSONDecoding.h"

void throwDecodingFailure(const QString& path, const QString& expected) {
    throw DecodingError(QStringLiteral("服务返回的数据格式不正确：%1 %2。").arg(path, expected));
}

JSONReader::JSONReader(const JSONValue& value, QString path)
    : m_object(value.object()), m_path(std::move(path)) {
    if (!m_object)
        throwDecodingFailure(m_path, QStringLiteral("应为对象"));
}
