/*
 * Builds the errors of the service and transport layers and gives each its Chinese text. The
 * wording is chosen while the error is being constructed, from its kind, HTTP status or Qt network
 * code, and handed to the ReadableError base. Further helpers sort Qt codes into transport
 * failures and other outcomes, recognize a cancellation inside a held error, and name HTTP
 * statuses.
 */
#include "JSON/APIError.h"

#include <QHash>

namespace {

// Only Kind::Http looks at the status and server text, and only InvalidAddress looks at
// `fileName`, which separates a bad file name from a bad service address.
QString describe(APIError::Kind kind, int status, const QString& serverText, bool fileName) {
    using Kind = APIError::Kind;
    switch (kind) {
    case Kind::InvalidAddress:
        if (fileName)
            return QStringLiteral("文件名不安全（含有路径、反斜杠或控制字符），无法使用此文件。");
        return QStringLiteral(
            "请输入完整的 http:// 或 https:// 服务地址，不要包含账号、密码或查询参数。");
    case Kind::InvalidResponse:
        return QStringLiteral("服务返回了无法识别的响应。");
    case Kind::TooLarge:
        return QStringLiteral("服务返回的数据超过了允许的大小，已停止接收。");
    case Kind::Http:
        break;
    }
    // The texts for 401 and 413 stand alone and leave the server's words out; the others append
    // them. http(400, "x") reads "请求失败（400）：x".
    switch (status) {
    case 401:
        return QStringLiteral("登录已失效，请退出后重新登录。");
    case 403:
        return QStringLiteral("当前账号没有访问权限：") + serverText;
    case 404:
        return QStringLiteral("服务未提供此接口，请确认地址和 OV 版本。") + serverText;
    case 413:
        return QStringLiteral("文件超过服务器允许的大小，请选择较小的文件。");
    default:
        return QStringLiteral("请求失败（%1）：").arg(status) + serverText;
    }
}

// Groups codes by what a person can do about them; any code not listed gets the general retry
// text.
QString transportText(QNetworkReply::NetworkError code) {
    using E = QNetworkReply::NetworkError;
    switch (code) {
    case E::OperationCanceledError:
        return QStringLiteral("操作已取消。");
    case E::TimeoutError:
        return QStringLiteral("服务响应超时。");
    case E::RemoteHostClosedError:
        return QStringLiteral("网络连接已中断。");
    case E::ConnectionRefusedError:
    case E::HostNotFoundError:
        return QStringLiteral("暂时无法连接服务器，请检查服务地址和网络。");
    case E::NetworkSessionFailedError:
    case E::TemporaryNetworkFailureError:
    case E::BackgroundRequestNotAllowedError:
        return QStringLiteral("网络不可用，请检查网络连接。");
    case E::SslHandshakeFailedError:
        return QStringLiteral("无法与服务器建立安全连接，请检查证书。");
    case E::TooManyRedirectsError:
    case E::InsecureRedirectError:
        return QStringLiteral("服务要求跳转到其他地址，已拒绝。");
    case E::ProxyConnectionRefusedError:
    case E::ProxyConnectionClosedError:
    case E::ProxyNotFoundError:
    case E::ProxyTimeoutError:
    case E::ProxyAuthenticationRequiredError:
    case E::UnknownProxyError:
        return QStringLiteral("无法通过代理连接服务器。");
    case E::ProtocolUnknownError:
    case E::ProtocolFailure:
        return QStringLiteral("服务返回的数据不完整或无法识别。");
    default:
        return QStringLiteral("网络请求失败，请稍后重试。");
    }
}

} // namespace

APIError APIError::unsafeFileName() {
    return APIError(Kind::InvalidAddress, 0, {}, true);
}

// The errcode plays no part in the description, so it can be set after construction.
APIError APIError::http(int status, QString serverText, QString errcode) {
    APIError error(Kind::Http, status, std::move(serverText));
    error.m_errcode = std::move(errcode);
    return error;
}

// The base class is initialized before the members, so describe() reads `serverText` before it is
// moved into m_serverText. Moving it any earlier would leave the description without the server's
// words.
APIError::APIError(Kind kind, int status, QString serverText, bool fileName)
    : ReadableError(describe(kind, status, serverText, fileName)), m_kind(kind), m_status(status),
      m_serverText(std::move(serverText)) {}

// `detail` is kept beside the code and does not appear in the readable text.
TransportError::TransportError(QNetworkReply::NetworkError code, QString detail)
    : ReadableError(transportText(code)), m_code(code), m_detail(std::move(detail)) {}

TransportError TransportError::cancelled() {
    return TransportError(QNetworkReply::OperationCanceledError);
}

// True when the exchange itself broke down, false when there was no error or the code stands for
// an answer that refused the request.
bool TransportError::isTransportFailure(QNetworkReply::NetworkError code) {
    using E = QNetworkReply::NetworkError;
    // Qt words refused statuses as content, server and "invalid operation" errors.
    if (code == E::NoError || code == E::ProtocolInvalidOperationError ||
        code == E::ProxyAuthenticationRequiredError)
        return false;
    // Relies on the numeric order of Qt's enum, where connection and proxy codes come before
    // ContentAccessDenied. TimeoutError is therefore a failure and ContentNotFoundError is not.
    // NoError and ProxyAuthenticationRequiredError also lie below that bound, so they must be
    // turned away first. The two protocol codes lie above it and are named one by one.
    return code < E::ContentAccessDenied || code == E::ProtocolUnknownError ||
           code == E::ProtocolFailure;
}

// An error of any other type, such as an APIError, yields no TransportError and so counts as not
// cancelled.
bool isCancellation(const std::exception_ptr& error) {
    const auto transport = errorAs<TransportError>(error);
    return transport && transport->isCancelled();
}

// Looks for the exact status first, then falls back to its hundred: 418 is not in the table and
// gives "客户端错误".
QString standardReasonPhrase(int status) {
    // Our own wording of each status, in the person's language.
    static const QHash<int, QString> phrases = {
        {100, "继续"},
        {101, "切换协议"},
        {200, "成功"},
        {201, "已创建"},
        {202, "已接受"},
        {203, "非权威信息"},
        {204, "无内容"},
        {205, "重置内容"},
        {206, "部分内容"},
        {300, "多种选择"},
        {301, "已永久移动"},
        {302, "已临时移动"},
        {303, "请查看其他位置"},
        {304, "未修改"},
        {305, "需要使用代理"},
        {307, "临时重定向"},
        {308, "永久重定向"},
        {400, "请求无效"},
        {401, "未授权"},
        {402, "需要付款"},
        {403, "禁止访问"},
        {404, "未找到"},
        {405, "不允许的请求方法"},
        {406, "无法接受"},
        {407, "需要代理身份验证"},
        {408, "请求超时"},
        {409, "冲突"},
        {410, "已删除"},
        {411, "需要内容长度"},
        {412, "前提条件不满足"},
        {413, "内容过大"},
        {414, "地址过长"},
        {415, "不支持的内容类型"},
        {416, "请求范围无效"},
        {417, "预期失败"},
        {421, "请求发往了错误的服务器"},
        {422, "无法处理的内容"},
        {425, "请求过早"},
        {426, "需要升级协议"},
        {428, "需要前提条件"},
        {429, "请求过多"},
        {431, "请求头过大"},
        {451, "因法律原因不可用"},
        {500, "服务器内部错误"},
        {501, "未实现"},
        {502, "网关错误"},
        {503, "服务不可用"},
        {504, "网关超时"},
        {505, "不支持的 HTTP 版本"},
        {511, "需要网络身份验证"},
    };
    if (auto it = phrases.constFind(status); it != phrases.cend())
        return *it;
    if (status >= 100 && status < 200)
        return QStringLiteral("信息");
    if (status >= 200 && status < 300)
        return QStringLiteral("成功");
    if (status >= 300 && status < 400)
        return QStringLiteral("重定向");
    if (status >= 400 && status < 500)
        return QStringLiteral("客户端错误");
    // Takes 500 to 599 without an entry, and also every number outside 100 to 599, such as 0.
    return QStringLiteral("服务器错误");
}
