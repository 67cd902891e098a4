/*
 * Decides whether a server reached by IP address may be trusted through a pinned root certificate.
 * `check` probes the server, compares its root with the stored pins and returns a prompt when a
 * person must confirm; `accept` then stores that pin. `handle` applies the pins to the handshakes
 * of ordinary requests, using the same `validate`, `localHost` and `origin` as the check, so that
 * both sides agree on the certificate rules and the pin's key. The pins are guarded by one lock
 * and the known network managers by another. A change of pins also clears the connections of those
 * managers.
 */
#include "Network/LocalServerTrust.h"

#include "Network/APIClient.h"

#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QSettings>
#include <QSslConfiguration>
#include <QThread>

#include <openssl/evp.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>
#include <openssl/x509v3.h>

#include <memory>
#include <mutex>

namespace {

const QString pinsKey = QStringLiteral("Orvanta.localRootPins.v1");
const QString rootName = QStringLiteral("Orvanta Local Root CA");

using Kind = LocalServerTrust::Failure::Kind;

// Held over a whole read, decision and write of the pins. The mutex is not recursive, so code that
// holds it must call `readPins`, not `pins`, which would lock it again.
std::mutex& storeLock() {
    static std::mutex lock;
    return lock;
}

QSettings userDefaults() {
    return QSettings(QStringLiteral("Orvanta"), QStringLiteral("OrvantaMobile"));
}

// ---- Transports whose kept-alive connections a change of pins must end ----

std::mutex& transportsLock() {
    static std::mutex lock;
    return lock;
}

// The pointers do not own the managers and turn null when a manager is destroyed; `remember` then
// drops them from the list.
QList<QPointer<QNetworkAccessManager>>& transports() {
    static QList<QPointer<QNetworkAccessManager>> list;
    return list;
}

void remember(QNetworkAccessManager* manager) {
    if (!manager)
        return;
    std::lock_guard guard(transportsLock());
    auto& list = transports();
    list.removeIf([](const QPointer<QNetworkAccessManager>& known) { return known.isNull(); });
    if (!list.contains(manager))
        list.append(manager);
}

//! Qt checks a connection only at its handshake; connections made under other pins must go.
void flushConnections() {
    // The loop works on a copy so that the lock is free while it waits for other threads. A thread
    // stuck in `remember` on this lock could not run the call it is being waited for.
    QList<QPointer<QNetworkAccessManager>> list;
    {
        std::lock_guard guard(transportsLock());
        list = transports();
    }
    for (const auto& manager : list) {
        if (!manager)
            continue;
        // The cache is cleared on the manager's own thread. A blocking queued call to the current
        // thread would wait for itself, hence the direct call; for another thread it returns only
        // after the cache is cleared, which needs that thread's event loop to be running.
        if (manager->thread() == QThread::currentThread())
            manager->clearConnectionCache();
        else
            QMetaObject::invokeMethod(manager, &QNetworkAccessManager::clearConnectionCache,
                                      Qt::BlockingQueuedConnection);
    }
}

// ---- OpenSSL ----

struct X509Free {
    void operator()(X509* certificate) const { X509_free(certificate); }
};
struct StoreFree {
    void operator()(X509_STORE* store) const { X509_STORE_free(store); }
};
struct ContextFree {
    void operator()(X509_STORE_CTX* context) const { X509_STORE_CTX_free(context); }
};
using X509Pointer = std::unique_ptr<X509, X509Free>;

X509Pointer toX509(const QSslCertificate& certificate) {
    const QByteArray der = certificate.toDer();
    // `d2i_X509` moves the pointer it is given, so it gets this separate one. A null Qt
    // certificate has an empty encoding, does not parse and ends as Invalid.
    const auto* bytes = reinterpret_cast<const unsigned char*>(der.constData());
    X509Pointer parsed(d2i_X509(nullptr, &bytes, der.size()));
    if (!parsed)
        throw LocalServerTrust::Failure(Kind::Invalid);
    return parsed;
}

std::optional<QString> commonName(X509* certificate) {
    X509_NAME* subject = X509_get_subject_name(certificate);
    // Starting at -1 searches from the beginning, so a subject with several common names gives its
    // first.
    const int index = X509_NAME_get_index_by_NID(subject, NID_commonName, -1);
    if (index < 0)
        return std::nullopt;
    // OpenSSL allocates this text; it is copied into the QString before it is freed.
    unsigned char* text = nullptr;
    const int length =
        ASN1_STRING_to_UTF8(&text, X509_NAME_ENTRY_get_data(X509_NAME_get_entry(subject, index)));
    if (length < 0)
        return std::nullopt;
    const QString name = QString::fromUtf8(reinterpret_cast<const char*>(text), length);
    OPENSSL_free(text);
    return name;
}

bool isSelfIssued(X509* certificate) {
    // Compares names only. That the root's key signed the leaf is established in
    // `verifiesAgainst`.
    const X509_NAME* issuer = X509_get_issuer_name(certificate);
    const X509_NAME* subject = X509_get_subject_name(certificate);
    if (!issuer || !subject)
        return !issuer && !subject;
    return X509_NAME_cmp(issuer, subject) == 0;
}

bool isCurrent(X509* certificate) {
    // The comparison is negative for a past time, positive for a future one and 0 for a time it
    // cannot read, so an unreadable date fails either test.
    return X509_cmp_current_time(X509_get0_notBefore(certificate)) < 0 &&
           X509_cmp_current_time(X509_get0_notAfter(certificate)) > 0;
}

//! The TLS server policy for the IP `host`, with `root` the one trust anchor.
bool verifiesAgainst(X509* leaf, X509* root, const QString& host) {
    // The context refers to the store, so it is declared second and destroyed first. No
    // intermediate certificates are passed in, so the leaf must be issued by this root directly.
    std::unique_ptr<X509_STORE, StoreFree> store(X509_STORE_new());
    std::unique_ptr<X509_STORE_CTX, ContextFree> context(X509_STORE_CTX_new());
    if (!store || !context || X509_STORE_add_cert(store.get(), root) != 1 ||
        X509_STORE_CTX_init(context.get(), store.get(), leaf, nullptr) != 1)
        return false;
    // The parameters belong to the context and are not freed here. Setting the IP makes
    // verification also require that the leaf is issued for that address; a host that is not an IP
    // literal makes the setter fail and the result false.
    X509_VERIFY_PARAM* parameters = X509_STORE_CTX_get0_param(context.get());
    if (X509_VERIFY_PARAM_set1_ip_asc(parameters, host.toLatin1().constData()) != 1 ||
        X509_VERIFY_PARAM_set_purpose(parameters, X509_PURPOSE_SSL_SERVER) != 1)
        return false;
    // Only 1 means verified; 0 and negative values both count as failure.
    return X509_verify_cert(context.get()) == 1;
}

// ---- The probe ----

//! What the probe's handshake showed: a root fingerprint, a publicly trusted server (neither),
//! or the failure.
struct ProbeResult {
    // At most one of the two is set. Both empty stands for a server that passed Qt's verification
    // without presenting a valid local root.
    std::optional<QString> root;
    std::optional<Kind> failure;
};

//! Reads the server's root during the handshake of a HEAD request and never lets it go further.
QCoro::Task<ProbeResult> probe(QUrl origin, QString host, std::stop_token stop) {
    // Shared between this coroutine and the handler. The first handshake report fills it and later
    // ones leave it as it is.
    auto result = std::make_shared<std::optional<ProbeResult>>();
    APIClient session(nullptr, [result, host](QNetworkReply* reply,
                                              const QList<QSslError>* errors) {
        if (!*result) {
            // Reached without errors, Qt's ordinary verification passed.
            const bool publiclyTrusted = errors == nullptr;
            try {
                *result = ProbeResult{LocalServerTrust::validate(
                                          reply->sslConfiguration().peerCertificateChain(), host),
                                      std::nullopt};
            } catch (const LocalServerTrust::Failure& failure) {
                *result = ProbeResult{
                    std::nullopt, publiclyTrusted ? std::nullopt : std::optional(failure.kind())};
            }
        }
        // Aborts whatever the outcome, so the request does not go on after the handshake even when
        // the certificate is good.
        reply->abort();
    });
    TransferOptions options;
    options.timeout = 12;
    options.wholeLimitSeconds = 12;
    options.stop = stop;
    try {
        co_await session.send(QNetworkRequest(origin), "HEAD", {}, options);
    } catch (const TransportError&) {
        // The abort above surfaces as a transport error, which is expected once a result is there.
        // Without a result the connection failed before its certificate was seen, and that error
        // goes to the caller.
        if (!*result || stop.stop_requested())
            throw;
    }
    if (stop.stop_requested())
        throw TransportError::cancelled();
    // The request ended without the handler having run, so there is no certificate to judge.
    if (!*result)
        throw LocalServerTrust::Failure(Kind::Invalid);
    co_return **result;
}

//! Step 7 of the check, under the store lock: what the store says about root `root` at `origin`.
std::optional<LocalTrustPrompt> decide(QMap<QString, QString>& pins, const QString& origin,
                                       const std::optional<QString>& root, bool& changedStore) {
    const auto pinned = pins.constFind(origin);
    const std::optional<QString> previous =
        pinned == pins.cend() ? std::nullopt : std::optional(*pinned);
    if (!root) {
        // An origin that had a local root and now shows none is an error, not a prompt, because
        // there is no new fingerprint to confirm.
        if (previous)
            throw LocalServerTrust::Failure(Kind::Changed);
        return std::nullopt;
    }
    if (!previous) {
        // A root the person confirmed for another origin needs no second confirmation.
        if (std::find(pins.cbegin(), pins.cend(), *root) != pins.cend()) {
            pins.insert(origin, *root);
            changedStore = true;
            return std::nullopt;
        }
        return LocalTrustPrompt{origin, *root, false, std::nullopt};
    }
    if (*previous == *root)
        return std::nullopt;
    return LocalTrustPrompt{origin, *root, true, previous};
}

QString failureText(LocalServerTrust::Failure::Kind kind) {
    using Kind = LocalServerTrust::Failure::Kind;
    switch (kind) {
    case Kind::Invalid:
        return QStringLiteral("无法验证局域网证书，请检查证书有效期和绑定的 IP 地址。");
    case Kind::Mismatch:
        return QStringLiteral("根证书与二维码不一致，请在部署主机的 Dashboard 中核对后重新扫码。");
    case Kind::Changed:
        return QStringLiteral("保存的证书已变化，请重新登录并核对指纹。");
    }
    return {};
}

} // namespace

LocalServerTrust::Failure::Failure(Kind kind) : ReadableError(failureText(kind)), m_kind(kind) {}

QMap<QString, QString> LocalServerTrust::pins() {
    std::lock_guard guard(storeLock());
    return readPins();
}

QMap<QString, QString> LocalServerTrust::readPins() {
    const QVariant stored = userDefaults().value(pinsKey);
    // Anything but a map of strings gives an empty result, and a single value of another type
    // discards the whole map rather than leaving a partial set of pins.
    if (stored.typeId() != QMetaType::QVariantMap)
        return {};
    QMap<QString, QString> result;
    const QVariantMap map = stored.toMap();
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        if (it.value().typeId() != QMetaType::QString)
            return {};
        result.insert(it.key(), it.value().toString());
    }
    return result;
}

void LocalServerTrust::writePins(const QMap<QString, QString>& pins) {
    QVariantMap map;
    for (auto it = pins.cbegin(); it != pins.cend(); ++it)
        map.insert(it.key(), it.value());
    QSettings settings = userDefaults();
    settings.setValue(pinsKey, map);
    // Written out before the caller releases the store lock, as the next reader opens a QSettings
    // object of its own.
    settings.sync();
}

std::optional<QString> LocalServerTrust::localHost(const QString& host, bool pinned) {
    QString text = host;
    while (text.startsWith(QLatin1Char('[')) || text.startsWith(QLatin1Char(']')))
        text.remove(0, 1);
    while (text.endsWith(QLatin1Char('[')) || text.endsWith(QLatin1Char(']')))
        text.chop(1);
    // Only IP literals parse and no name is looked up, so a host name gives no value even when it
    // would resolve to a local address.
    QHostAddress address;
    if (text.isEmpty() || !address.setAddress(text))
        return std::nullopt;
    const auto within = [&address](const char* network, int length) {
        return address.isInSubnet(QHostAddress(QString::fromLatin1(network)), length);
    };
    bool local = false;
    if (address.protocol() == QAbstractSocket::IPv4Protocol)
        local = address.isLoopback() || within("169.254.0.0", 16) || within("10.0.0.0", 8) ||
                within("172.16.0.0", 12) || within("192.168.0.0", 16);
    else if (address.protocol() == QAbstractSocket::IPv6Protocol)
        local = address.isLoopback() || within("fe80::", 10) || within("fc00::", 7);
    else
        return std::nullopt;
    if (!local && !pinned)
        return std::nullopt;
    // Returns the parsed address, not the input, so different spellings share one pin: "[FE80::1]"
    // and "fe80::1" both give "fe80::1".
    return address.toString();
}

QString LocalServerTrust::origin(const QString& host, int port) {
    const QString shown =
        host.contains(QLatin1Char(':')) ? QLatin1Char('[') + host + QLatin1Char(']') : host;
    const QString suffix = port == 443 ? QString() : QLatin1Char(':') + QString::number(port);
    return QStringLiteral("https://") + shown + suffix;
}

QString LocalServerTrust::fingerprint(const QSslCertificate& certificate) {
    const QByteArray der = certificate.toDer();
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(der.constData(), size_t(der.size()), digest, &length, EVP_sha256(), nullptr) !=
        1)
        throw Failure(Kind::Invalid);
    return QString::fromLatin1(
        QByteArray(reinterpret_cast<const char*>(digest), int(length)).toHex().toUpper());
}

QString LocalServerTrust::validate(const QList<QSslCertificate>& chain, const QString& host) {
    // The server must send its root along with the leaf, leaf first. A leaf alone or a chain with
    // an intermediate is Invalid.
    if (chain.size() != 2)
        throw Failure(Kind::Invalid);
    const X509Pointer leaf = toX509(chain.at(0));
    const X509Pointer root = toX509(chain.at(1));
    if (commonName(root.get()) != rootName || !isSelfIssued(root.get()) ||
        !verifiesAgainst(leaf.get(), root.get(), host) || !isCurrent(root.get()))
        throw Failure(Kind::Invalid);
    // The pin is that of the root, so a new leaf issued by the same root needs no new
    // confirmation.
    return fingerprint(chain.at(1));
}

QCoro::Task<std::optional<LocalTrustPrompt>>
LocalServerTrust::check(QUrl url, std::optional<QString> expectedFingerprint,
                        std::stop_token stop) {
    // A scanned fingerprint widens the check to any IP literal, as `localHost` then skips its
    // range test.
    const bool scanned = expectedFingerprint.has_value();
    const std::optional<QString> host = url.scheme().toLower() == QLatin1String("https")
                                            ? localHost(url.host(), scanned)
                                            : std::nullopt;
    if (!host) {
        // A scanned fingerprint cannot be matched over plain http or by host name, so this is an
        // error; without a scan such an address just needs no local trust.
        if (scanned)
            throw Failure(Kind::Mismatch);
        co_return std::nullopt;
    }
    const QString originText = origin(*host, url.port(443));
    const QUrl originURL(originText, QUrl::StrictMode);
    if (!originURL.isValid() || originURL.host().isEmpty())
        throw Failure(Kind::Invalid);

    // No lock is held across this wait, because a mutex must be released on the thread that took
    // it and the coroutine may be suspended for seconds. The pins are therefore read only
    // afterwards.
    const ProbeResult probed = co_await probe(originURL, *host, stop);
    if (probed.failure)
        throw Failure(*probed.failure);
    const std::optional<QString>& root = probed.root;
    // A publicly trusted server has no root here and so differs from any scanned fingerprint. The
    // comparison is exact, so the scanned text must be upper-case hex. A match does not pin the
    // root by itself; the decision below may still ask for confirmation.
    if (scanned && root != expectedFingerprint)
        throw Failure(Kind::Mismatch);

    bool changedStore = false;
    std::optional<LocalTrustPrompt> prompt;
    {
        std::lock_guard guard(storeLock());
        QMap<QString, QString> stored = readPins();
        prompt = decide(stored, originText, root, changedStore);
        if (changedStore)
            writePins(stored);
    }
    // Done after the store lock is released: the flush waits for other threads, and one of them
    // may be in `handle`, waiting for that same lock.
    if (changedStore)
        flushConnections();
    co_return prompt;
}

void LocalServerTrust::accept(const LocalTrustPrompt& prompt) {
    {
        std::lock_guard guard(storeLock());
        QMap<QString, QString> stored = readPins();
        const auto pinned = stored.constFind(prompt.address);
        const std::optional<QString> current =
            pinned == stored.cend() ? std::nullopt : std::optional(*pinned);
        // The store may have changed while the person was reading. If the prompt saw no pin and
        // the origin has one by now, nothing is written, even when the fingerprints are equal.
        if (current != prompt.previous)
            throw Failure(Kind::Changed);
        stored.insert(prompt.address, prompt.fingerprint);
        writePins(stored);
    }
    flushConnections();
}

void LocalServerTrust::handle(QNetworkReply* reply, const QList<QSslError>* errors) {
    // Recorded before the early returns below, so that a manager whose origin has no pin yet is
    // also flushed when one is added.
    remember(reply->manager());
    const QUrl url = reply->url();
    // Any IP literal is looked up, because a scanned address outside the local ranges can have a
    // pin too.
    const std::optional<QString> host = localHost(url.host(), true);
    if (!host)
        return;
    const QMap<QString, QString> stored = pins();
    const auto pin = stored.constFind(origin(*host, url.port(443)));
    if (pin == stored.cend())
        return;
    // Stays false when `validate` throws, so an invalid chain and a valid chain under another root
    // are both aborted.
    bool trusted = false;
    try {
        trusted = validate(reply->sslConfiguration().peerCertificateChain(), *host) == *pin;
    } catch (const Failure&) {
    }
    if (!trusted) {
        reply->abort();
        return;
    }
    // Null `errors` means Qt's own verification passed and there is nothing to ignore. Otherwise
    // only the errors reported for this handshake are ignored.
    if (errors)
        reply->ignoreSslErrors(*errors);
}
