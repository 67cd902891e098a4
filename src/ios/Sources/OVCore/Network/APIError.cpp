/*
 * Describes failed requests in words: APIError covers bad addresses, unreadable replies and HTTP
 * statuses, TransportError covers network failures, and standardReasonPhrase names a status code.
 * Both error types make a std::string copy of their text while they are built, so the text is
 * fixed from then on.
 */
#include "Network/APIError.h"

#include <QHash>

// errorDescription runs here on an object still being built and reads the other three members.
// Members are initialised in the order of their declaration, so m_what must stay declared after
// them.
APIError::APIError(Kind kind, int status, QString serverText)
    : m_kind(kind), m_status(status), m_serverText(std::move(serverText)),
      m_what(errorDescription().toStdString()) {}

APIError APIError::http(int status, QString serverText) {
    return APIError(Kind::Http, status, std::move(serverText));
}

QString APIError::errorDescription() const {
    // Only Http goes on to the status switch; the other kinds return a fixed text and ignore the
    // status and the server's text.
    switch (m_kind) {
    case Kind::InvalidAddress:
        return QStringLiteral(
            "请输入完整的 http:// 或 https:// 服务地址，不要包含账号、密码或查询参数。");
    case Kind::InvalidResponse:
        return QStringLiteral("服务返回了无法识别的响应。");
    case Kind::Http:
        break;
    }
    // 401 and 413 leave out the server's text, while the other cases append it. Status 500 with
    // the text "x" gives "请求失败（500）：x".
    switch (m_status) {
    case 401:
        return QStringLiteral("登录已失效，请退出后重新登录。");
    case 403:
        return QStringLiteral("当前账号没有访问权限：") + m_serverText;
    case 404:
        return QStringLiteral("服务未提供此接口，请确认地址和 OV 版本。") + m_serverText;
    case 413:
        return QStringLiteral("文件超过服务器允许的大小，请选择较小的文件。");
    default:
        // The number is filled in before the server's text is added, so a "%1" inside that text
        // stays as it is.
        return QStringLiteral("请求失败（%1）：").arg(m_status) + m_serverText;
    }
}

// m_what is made from m_description because the parameter has already been moved from;
// m_description must therefore be declared first.
TransportError::TransportError(QNetworkReply::NetworkError code, QString description)
    : m_code(code), m_description(std::move(description)), m_what(m_description.toStdString()) {}

TransportError TransportError::cancelled() {
    // This is the code Qt reports for an aborted reply, so handlers can treat both kinds of
    // cancellation alike.
    return TransportError(QNetworkReply::OperationCanceledError,
                          QStringLiteral("Operation canceled"));
}

QString standardReasonPhrase(int status) {
    // Built once, on the first call, and shared by later ones.
    static const QHash<int, QString> phrases = {
        {100, "Continue"},
        {101, "Switching Protocols"},
        {200, "OK"},
        {201, "Created"},
        {202, "Accepted"},
        {203, "Non-Authoritative Information"},
        {204, "No Content"},
        {205, "Reset Content"},
        {206, "Partial Content"},
        {300, "Multiple Choices"},
        {301, "Moved Permanently"},
        {302, "Found"},
        {303, "See Other"},
        {304, "Not Modified"},
        {305, "Use Proxy"},
        {307, "Temporary Redirect"},
        {308, "Permanent Redirect"},
        {400, "Bad Request"},
        {401, "Unauthorized"},
        {402, "Payment Required"},
        {403, "Forbidden"},
        {404, "Not Found"},
        {405, "Method Not Allowed"},
        {406, "Not Acceptable"},
        {407, "Proxy Authentication Required"},
        {408, "Request Timeout"},
        {409, "Conflict"},
        {410, "Gone"},
        {411, "Length Required"},
        {412, "Precondition Failed"},
        {413, "Content Too Large"},
        {414, "URI Too Long"},
        {415, "Unsupported Media Type"},
        {416, "Range Not Satisfiable"},
        {417, "Expectation Failed"},
        {421, "Misdirected Request"},
        {422, "Unprocessable Content"},
        {425, "Too Early"},
        {426, "Upgrade Required"},
        {428, "Precondition Required"},
        {429, "Too Many Requests"},
        {431, "Request Header Fields Too Large"},
        {451, "Unavailable For Legal Reasons"},
        {500, "Internal Server Error"},
        {501, "Not Implemented"},
        {502, "Bad Gateway"},
        {503, "Service Unavailable"},
        {504, "Gateway Timeout"},
        {505, "HTTP Version Not Supported"},
        {511, "Network Authentication Required"},
    };
    if (auto it = phrases.constFind(status); it != phrases.cend())
        return *it;
    // A code missing from the table gets the name of its class: 418 gives "Client Error" and 299
    // gives "Success".
    if (status >= 100 && status < 200)
        return QStringLiteral("Informational");
    if (status >= 200 && status < 300)
        return QStringLiteral("Success");
    if (status >= 300 && status < 400)
        return QStringLiteral("Redirection");
    if (status >= 400 && status < 500)
        return QStringLiteral("Client Error");
    // Whatever is left ends here, not just the 5xx codes, so 599, 0 and 700 all give the same
    // phrase.
    return QStringLiteral("Server Error");
}
