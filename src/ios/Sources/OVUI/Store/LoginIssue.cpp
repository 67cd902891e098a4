/*
 * Turns the exception of a failed request into text for the user. connectionKind maps transport
 * error codes to four kinds, and connectionMessage gives each kind its wording or falls back to
 * the error's own description. The LoginIssue constructor first looks for a wrapped Controller
 * cause, then tests for a refusal, a decoding error and finally connection trouble. That last step
 * classifies the typed host with place, so phone and local-network addresses get more specific
 * advice.
 */
#include "Store/LoginIssue.h"

#include "Network/APIClient.h"
#include "Network/ServerAddress.h"
#include "JSON/APIError.h"
#include "JSON/JSONValue.h"

#include <QHostAddress>

#include <optional>

namespace {

enum class Connection { Offline, Lost, TimedOut, Unreachable };

//! The connection failure a transport error stands for; none for the other codes.
std::optional<Connection> connectionKind(QNetworkReply::NetworkError code) {
    switch (code) {
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::TemporaryNetworkFailureError:
        return Connection::Offline;
    case QNetworkReply::RemoteHostClosedError:
        return Connection::Lost;
    case QNetworkReply::TimeoutError:
        return Connection::TimedOut;
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::ConnectionRefusedError:
        return Connection::Unreachable;
    default:
        return std::nullopt;
    }
}

// An error that is no TransportError gives no kind, just like an unlisted code.
std::optional<Connection> connectionKind(const std::exception_ptr& error) {
    const auto transport = errorAs<TransportError>(error);
    return transport ? connectionKind(transport->code()) : std::nullopt;
}

bool isDecodingError(const std::exception_ptr& error) {
    return errorAs<DecodingError>(error).has_value();
}

//! 401 or 403 from a server.
bool isRefusal(const std::exception_ptr& error) {
    const auto api = errorAs<APIError>(error);
    return api && api->kind() == APIError::Kind::Http &&
           (api->status() == 401 || api->status() == 403);
}

bool isLocalIPv4(quint32 address) {
    const quint8 first = address >> 24;
    const quint8 second = (address >> 16) & 0xff;
    return (first == 169 && second == 254) || first == 10 ||
           (first == 172 && second >= 16 && second <= 31) || (first == 192 && second == 168);
}

enum class Place { Phone, LocalNetwork, Elsewhere };

Place place(QString host) {
    host = host.toLower();
    if (host == QLatin1String("localhost"))
        return Place::Phone;
    QHostAddress v4;
    if (v4.setAddress(host) && v4.protocol() == QAbstractSocket::IPv4Protocol)
        return v4.isLoopback()
                   ? Place::Phone
                   : (isLocalIPv4(v4.toIPv4Address()) ? Place::LocalNetwork : Place::Elsewhere);
    // QHostAddress does not parse an IPv6 host in brackets, so "[fe80::1]" is tried as "fe80::1".
    QString bare = host;
    while (bare.startsWith(u'[') || bare.startsWith(u']'))
        bare.remove(0, 1);
    while (bare.endsWith(u'[') || bare.endsWith(u']'))
        bare.chop(1);
    QHostAddress v6;
    if (v6.setAddress(bare) && v6.protocol() == QAbstractSocket::IPv6Protocol) {
        if (v6.isLoopback())
            return Place::Phone;
        const Q_IPV6ADDR bytes = v6.toIPv6Address();
        // The mask 0xc0 keeps the top two bits, so fe80 to febf count as link-local; 0xfe below
        // drops the lowest bit, so both fc and fd prefixes match.
        const bool linkLocal = bytes[0] == 0xfe && (bytes[1] & 0xc0) == 0x80;
        return linkLocal || (bytes[0] & 0xfe) == 0xfc ? Place::LocalNetwork : Place::Elsewhere;
    }
    return host.endsWith(QLatin1String(".local")) ? Place::LocalNetwork : Place::Elsewhere;
}

} // namespace

QString connectionMessage(const std::exception_ptr& error) {
    // The value -1 matches no case, so an error without a kind drops out of the switch to its own
    // description.
    switch (connectionKind(error).value_or(Connection(-1))) {
    case Connection::Offline:
        return QStringLiteral("网络不可用，请检查网络连接。");
    case Connection::Lost:
        return QStringLiteral("网络连接已中断。");
    case Connection::TimedOut:
        return QStringLiteral("服务响应超时。");
    case Connection::Unreachable:
        return QStringLiteral("暂时无法连接服务器，请检查服务地址和网络。");
    }
    return errorDescription(error);
}

bool isConnectionFailure(const std::exception_ptr& error) {
    return connectionKind(error).has_value();
}

std::optional<QString> missingTaskMessage(const std::exception_ptr& error) {
    const auto api = errorAs<APIError>(error);
    if (api && api->kind() == APIError::Kind::Http && api->status() == 404)
        return QStringLiteral("任务不存在");
    return std::nullopt;
}

LoginIssue::LoginIssue(const std::exception_ptr& error, const QString& matrix,
                       const QString& controller) {
    // Only a ControllerLoginError with a non-null cause blames the Controller; from there on the
    // cause is judged, not the wrapper.
    const auto login = errorAs<APIClient::ControllerLoginError>(error);
    const std::exception_ptr cause = login ? login->cause : nullptr;
    field = cause ? Field::Controller : Field::Matrix;
    if (cause && isRefusal(cause))
        message = QStringLiteral("Controller 未授权此账号，请检查部署地址和 Human 账号权限。");
    else if (cause && isDecodingError(cause))
        message = QStringLiteral("Controller 返回内容异常，请检查地址和部署前缀。");
    else if (cause)
        message = connection(cause, controller);
    else if (isRefusal(error)) {
        // Overrides the Matrix field set above, since the server did answer and refused the
        // sign-in itself.
        field = Field::Credentials;
        message = QStringLiteral("账号或密码未通过 Matrix 验证，请核对后重试。");
    } else if (isDecodingError(error))
        message = QStringLiteral("Matrix 返回内容异常，请检查地址和部署前缀。");
    else
        message = connection(error, matrix);
}

QString LoginIssue::connection(const std::exception_ptr& error, const QString& address) {
    const auto kind = connectionKind(error);
    // Lost connections leave here, and so do errors without a kind, since an empty optional
    // differs from every value.
    if (kind != Connection::Offline && kind != Connection::TimedOut &&
        kind != Connection::Unreachable)
        return connectionMessage(error);
    QString host;
    // The address is raw typed text; if reading its host throws, the general message is used.
    try {
        host = ServerAddress(address).base().host();
    } catch (...) {
        return connectionMessage(error);
    }
    if (host.isEmpty())
        return connectionMessage(error);
    switch (place(host)) {
    case Place::Phone:
        return QStringLiteral("该地址指向手机本机。连接电脑请填电脑的局域网 IP 和端口。");
    case Place::LocalNetwork:
        // Only a timeout has its own wording; Offline and Unreachable share the other.
        return (kind == Connection::TimedOut ? QStringLiteral("局域网连接超时")
                                             : QStringLiteral("无法连接局域网服务")) +
               QStringLiteral("，请检查 Wi-Fi、本地网络权限和服务监听端口。");
    case Place::Elsewhere:
        break;
    }
    return connectionMessage(error);
}
