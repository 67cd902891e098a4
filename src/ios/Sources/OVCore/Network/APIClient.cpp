#include "Network/APIClient.h"

#include "Network/FileDownload.h"
#include "JSON/JSONSalvage.h"
#include "JSON/OffThread.h"

#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QPointer>
#include <QSettings>
#include <QTimer>

#include <QCoroSignal>

#include <cmath>

namespace {

//! A cookie jar that keeps nothing: dashboard cookies travel inside the session value instead.
class NoCookies : public QNetworkCookieJar {
public:
    using QNetworkCookieJar::QNetworkCookieJar;
    QList<QNetworkCookie> cookiesForUrl(const QUrl&) const override { return {}; }
    bool setCookiesFromUrl(const QList<QNetworkCookie>&, const QUrl&) override { return false; }
};

std::optional<double> readDecimal(const QString& text) {
    bool ok = false;
    const double value = text.toDouble(&ok);
    return ok ? std::optional<double>(value) : std::nullopt;
}

std::optional<QString> errorText(const JSONObject& object) {
    for (const char* key : {"error", "message"}) {
        if (auto text = object.value(QString::fromLatin1(key)).string())
            return text;
    }
    return std::nullopt;
}

} // namespace

std::optional<QString> HTTPReply::header(const QByteArray& name) const {
    for (const auto& [key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return QString::fromUtf8(value);
    }
    return std::nullopt;
}

namespace {

//! The wait a refusal asks for: the body's milliseconds, else the header's seconds, else 30;
//! at most 300.
int waitSeconds(const std::optional<JSONValue>& milliseconds,
                const std::optional<QString>& header) {
    std::optional<double> fromBody;
    if (milliseconds) {
        if (auto number = milliseconds->number())
            fromBody = *number / 1000;
        else if (auto text = milliseconds->string())
            if (auto value = readDecimal(*text))
                fromBody = *value / 1000;
    }
    std::optional<double> fromHeader = header ? readDecimal(*header) : std::nullopt;
    double wait = 30;
    for (const auto& candidate : {fromBody, fromHeader}) {
        if (candidate && *candidate > 0 && std::isfinite(*candidate)) {
            wait = *candidate;
            break;
        }
    }
    return int(std::min(300.0, std::ceil(wait)));
}

} // namespace

APIClient::RateLimit::RateLimit(const std::optional<JSONValue>& milliseconds,
                                const std::optional<QString>& header)
    : RateLimit(waitSeconds(milliseconds, header)) {}

APIClient::RateLimit::RateLimit(int seconds)
    : ReadableError(QStringLiteral("请求过于频繁，请在 %1 秒后重试。").arg(seconds)),
      seconds(seconds) {}

APIClient::APIClient(QNetworkAccessManager* transport, NoRedirect::ChallengeHandler challenge)
    : m_transport(transport), m_challenge(std::move(challenge)) {
    if (!m_transport) {
        m_ownTransport = std::make_unique<QNetworkAccessManager>();
        m_transport = m_ownTransport.get();
        m_transport->setCookieJar(new NoCookies(m_transport));
        m_transport->setCache(nullptr);
    }
    m_transport->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    bool ok = false;
    const qint64 largeMiB = QSettings(QStringLiteral("Orvanta"), QStringLiteral("OrvantaMobile"))
                                .value(QStringLiteral("network/largeReplyMiB"))
                                .toLongLong(&ok);
    if (ok && largeMiB > 0 && largeMiB <= 4096)
        m_limits.large = largeMiB << 20;
}

APIClient::~APIClient() = default;

void APIClient::storeNothing(QNetworkRequest& request) {
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                         QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
}

QNetworkRequest APIClient::jsonRequest(const QUrl& url, const std::optional<QString>& token,
                                       bool hasBody, bool noStore) {
    QNetworkRequest request(url);
    request.setRawHeader("Accept", "application/json");
    if (noStore) {
        storeNothing(request);
        request.setRawHeader("Cache-Control", "no-store");
    }
    if (token)
        request.setRawHeader("Authorization", "Bearer " + token->toUtf8());
    if (hasBody)
        request.setRawHeader("Content-Type", "application/json");
    return request;
}

QCoro::Task<QByteArray> APIClient::performBody(ServerAddress server, QStringList path,
                                               std::optional<QString> token, QString method,
                                               QMap<QString, QString> query,
                                               std::optional<JSONObject> body,
                                               std::optional<double> timeout, bool noStore,
                                               std::stop_token stop, ReplySize size) {
    const QUrl url = server.url(path, query);
    const QByteArray payload = body ? encodeJSON(*body) : QByteArray();
    TransferOptions options;
    options.timeout = timeout.value_or(60);
    options.stop = std::move(stop);
    options.maxBody = noStore ? 32768 : size == ReplySize::Large ? m_limits.large : m_limits.json;
    HTTPReply reply;
    try {
        reply = co_await send(jsonRequest(url, token, body.has_value(), noStore), method.toUtf8(),
                              payload, std::move(options));
    } catch (const APIError& error) {
        // The no-store mode's own small cap makes the reply unrecognised.
        if (!noStore || error.kind() != APIError::Kind::TooLarge)
            throw;
        throw APIError::invalidResponse();
    }
    if (noStore) {
        if (reply.url != url)
            throw APIError::invalidResponse();
        if (reply.status < 200 || reply.status > 299)
            throw APIError::http(reply.status, standardReasonPhrase(reply.status));
        co_return reply.body;
    }
    if (reply.status < 200 || reply.status > 299)
        throwFailure(reply, !path.isEmpty() && path.first() == QLatin1String("_matrix"));
    co_return reply.body;
}

void APIClient::requireSuccess(const HTTPReply& reply) {
    if (reply.status < 200 || reply.status > 299)
        throw refusal(reply.status, reply.body);
}

APIError APIClient::refusal(int status, const QByteArray& body) {
    QString errcode;
    try {
        if (!body.isEmpty() && body.size() <= kErrorBodyLimit) {
            const JSONValue value = JSONValue::decode(body);
            if (const auto* members = value.object())
                errcode = members->value(QStringLiteral("errcode")).string().value_or(QString());
        }
    } catch (const DecodingError&) {
    }
    return APIError::http(status, standardReasonPhrase(status), errcode);
}

bool APIClient::isUnknownEndpoint(const APIError& error) {
    if (error.kind() != APIError::Kind::Http)
        return false;
    // Older homeservers answer an endpoint they do not know with 400 or 405 and this code.
    return error.status() == 404 || ((error.status() == 400 || error.status() == 405) &&
                                     error.errcode() == QLatin1String("M_UNRECOGNIZED"));
}

void APIClient::throwFailure(const HTTPReply& reply, bool homeserver) {
    std::optional<JSONObject> object;
    try {
        if (!reply.body.isEmpty()) {
            const JSONValue value = JSONValue::decode(reply.body);
            if (const auto* members = value.object())
                object = *members;
        }
    } catch (const DecodingError&) {
    }
    const auto rateLimit = [&] {
        std::optional<JSONValue> milliseconds;
        if (object && object->contains(QStringLiteral("retry_after_ms")))
            milliseconds = object->value(QStringLiteral("retry_after_ms"));
        return RateLimit(milliseconds, reply.header("Retry-After"));
    };
    if (homeserver) {
        if (reply.status == 429)
            throw rateLimit();
        if (object &&
            object->value(QStringLiteral("errcode")).string() == QStringLiteral("M_LIMIT_EXCEEDED"))
            throw rateLimit();
    }
    const std::optional<QString> text = object ? errorText(*object) : std::nullopt;
    throw APIError::http(reply.status, text.value_or(standardReasonPhrase(reply.status)));
}

namespace {

//! How far the network thread may read ahead of this one.
constexpr qint64 kReadAhead = 1 << 20;

//! Deletes a reply unless its manager already did.
struct DeleteIfAlive {
    QPointer<QNetworkReply> reply;
    void operator()(QNetworkReply*) const { delete reply.data(); }
};

//! A reply body as it arrives: into the sink or memory, counted against the cap.
struct ReceivedBody {
    QIODevice* sink = nullptr;
    qint64 limit = 0;
    QByteArray body = {};
    qint64 count = 0;
    bool sinkFailed = false;
    bool oversize = false;

    //! False once the body must not go on: past the cap, or the sink refused a write.
    bool take(const QByteArray& chunk) {
        if (sinkFailed || oversize)
            return false;
        count += chunk.size();
        oversize = count > limit;
        if (oversize)
            return false;
        if (!sink)
            body.append(chunk);
        else
            sinkFailed = sink->write(chunk) != chunk.size();
        return !sinkFailed;
    }
};

//! Whether a body ran until the connection closed: one expected, with no declared length and not
//! chunked. The transport takes such a body cut short for a whole one.
bool endsAtClose(const QNetworkReply& reply, const QByteArray& method, int status) {
    if (method == "HEAD" || status < 200 || status == 204 || status == 304)
        return false;
    return !reply.hasRawHeader("Content-Length") &&
           !reply.rawHeader("Transfer-Encoding").toLower().contains("chunked");
}

bool isJSON(const QNetworkReply& reply) {
    const QByteArray type = reply.rawHeader("Content-Type").toLower();
    return type.startsWith("application/json") || type.contains("+json");
}

//! Ends a reply that stays silent too long or runs too long, and remembers why.
struct TransferGuard {
    QTimer idle;
    QTimer whole;
    bool timedOut = false;
    bool oversize = false;
};

} // namespace

QCoro::Task<HTTPReply> APIClient::send(QNetworkRequest request, QByteArray method, QByteArray body,
                                       TransferOptions options) {
    if (options.stop.stop_requested())
        throw TransportError::cancelled();
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);
    // Held weakly: the manager deletes its replies when it goes, possibly while this waits.
    const QPointer<QNetworkReply> reply(m_transport->sendCustomRequest(request, method, body));
    const std::unique_ptr<QNetworkReply, DeleteIfAlive> owned(reply.data(), DeleteIfAlive{reply});
    NoRedirect(options.progress, m_challenge).watch(reply);

    TransferGuard guard;
    const double idleSeconds =
        std::min(options.idleLimitSeconds, options.timeout.value_or(options.idleLimitSeconds));
    guard.idle.setSingleShot(true);
    guard.whole.setSingleShot(true);
    guard.idle.setInterval(std::chrono::milliseconds(qint64(idleSeconds * 1000)));
    guard.whole.setInterval(std::chrono::milliseconds(qint64(options.wholeLimitSeconds * 1000)));
    QNetworkReply* raw = reply.data();
    const auto expire = [&guard, raw] {
        guard.timedOut = true;
        raw->abort();
    };
    QObject::connect(&guard.idle, &QTimer::timeout, raw, expire);
    QObject::connect(&guard.whole, &QTimer::timeout, raw, expire);
    const auto activity = [&guard] { guard.idle.start(); };
    QObject::connect(raw, &QNetworkReply::uploadProgress, &guard.idle, activity);
    const qint64 limit = options.maxBody.value_or(options.sink ? m_limits.download : m_limits.json);
    // A declared length past the cap ends the transfer before its body; the count of what
    // arrived ends it as soon as the cap is passed, so no more than the cap is ever held.
    QObject::connect(raw, &QNetworkReply::downloadProgress, &guard.idle,
                     [&guard, raw, limit](qint64 received, qint64 total) {
                         guard.idle.start();
                         if (received > limit || total > limit) {
                             guard.oversize = true;
                             raw->abort();
                         }
                     });
    // Without a bound the network thread reads ahead as fast as the link allows, whatever this
    // thread has seen; with it, the reading waits for each chunk to be taken here and counted.
    // Set once the request has started: Qt starts a request with a body (every one sent here)
    // on the next turn of the event loop and drops a bound set before that.
    QMetaObject::invokeMethod(
        raw, [raw] { raw->setReadBufferSize(kReadAhead); }, Qt::QueuedConnection);
    ReceivedBody received{options.sink, limit};
    QObject::connect(raw, &QNetworkReply::readyRead, raw, [raw, &received, &guard] {
        if (!received.take(raw->readAll()))
            raw->abort();
        guard.oversize = guard.oversize || received.oversize;
    });
    guard.idle.start();
    guard.whole.start();

    // The wait ends on this frame's own timer: on the reply's end, or on a stop even when the
    // reply is deleted before it finishes (its client went with its owner), so a stopped caller
    // always resumes. Queued, so it never resumes inside request_stop() of whoever stops it.
    QTimer wake;
    wake.setSingleShot(true);
    QObject::connect(raw, &QNetworkReply::finished, &wake, [&wake] { wake.start(0); });
    bool cancelled = false;
    std::stop_callback onStop(options.stop, [&cancelled, &wake, reply] {
        cancelled = true;
        QMetaObject::invokeMethod(
            &wake,
            [&wake, reply] {
                if (reply)
                    reply->abort();
                wake.start(0);
            },
            Qt::QueuedConnection);
    });

    if (!raw->isFinished())
        co_await qCoro(&wake, &QTimer::timeout);
    guard.idle.stop();
    guard.whole.stop();

    if (!received.take(reply && raw->isOpen() ? raw->readAll() : QByteArray()) &&
        received.sinkFailed)
        throw FileError(QStringLiteral("无法写入下载的文件。"));
    if (guard.oversize || received.oversize)
        throw APIError::tooLarge();
    if (cancelled || !reply)
        throw TransportError::cancelled();
    if (guard.timedOut)
        throw TransportError(QNetworkReply::TimeoutError);
    // Checked even after a status arrived: a body cut short ends with an error, not a success.
    if (TransportError::isTransportFailure(raw->error()))
        throw TransportError(raw->error(), raw->errorString());
    const QVariant status = raw->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid())
        throw APIError::invalidResponse();
    HTTPReply result;
    result.status = status.toInt();
    result.url = raw->url();
    result.headers = raw->rawHeaderPairs();
    // Only its document tells whether such a body is whole; a large one is read off this thread.
    // The reply may be gone once the scan returns (its client went with its owner), so nothing
    // of it is read after the wait, and, as in the transfer's wait, only a stop resumes the
    // caller then: its owner is gone.
    if (!options.sink && endsAtClose(*raw, method, result.status) && isJSON(*raw)) {
        const QByteArray& body = received.body;
        QCoro::Task<bool> scan = offThread([&body] {
            return jsonCutShort({body.constData(), std::size_t(body.size())});
        });
        const bool cutShort = co_await std::move(scan);
        if (!reply && !options.stop.stop_requested())
            co_await qCoro(&wake, &QTimer::timeout);
        if (!reply)
            throw TransportError::cancelled();
        if (cutShort)
            throw TransportError(QNetworkReply::RemoteHostClosedError,
                                 QStringLiteral("The reply ended inside its document."));
    }
    result.body = std::move(received.body);
    co_return result;
}
