/*
 * Ends TLS on each accepted connection and passes the decrypted bytes to the plain server and its
 * answers back. Each TLS socket is paired with its own plain socket, and closing either side
 * closes the other.
 */
#include "TlsLoopbackServer.h"

#include <QSslSocket>

#include <stdexcept>

TlsLoopbackServer::TlsLoopbackServer(QList<QSslCertificate> chain, QSslKey key)
    : m_chain(std::move(chain)), m_key(std::move(key)) {
    if (!listen(QHostAddress::LocalHost, 0))
        throw std::runtime_error("cannot listen on 127.0.0.1");
}

void TlsLoopbackServer::present(QList<QSslCertificate> chain, QSslKey key) {
    m_chain = std::move(chain);
    m_key = std::move(key);
}

QString TlsLoopbackServer::address() const {
    return QStringLiteral("https://127.0.0.1:%1").arg(serverPort());
}

// Overridden to wrap the raw descriptor in a QSslSocket; the chain and key must be set before
// startServerEncryption().
void TlsLoopbackServer::incomingConnection(qintptr descriptor) {
    auto* tls = new QSslSocket(this);
    if (!tls->setSocketDescriptor(descriptor)) {
        delete tls;
        return;
    }
    ++m_connections;
    // A child of the TLS socket, so deleting that one removes both.
    auto* plain = new QTcpSocket(tls);
    plain->connectToHost(QHostAddress::LocalHost, m_http.port());
    tls->setLocalCertificateChain(m_chain);
    tls->setPrivateKey(m_key);
    tls->setPeerVerifyMode(QSslSocket::VerifyNone);
    connect(tls, &QSslSocket::encrypted, this, [this] { ++m_handshakes; });
    connect(tls, &QSslSocket::readyRead, plain, [tls, plain] { plain->write(tls->readAll()); });
    connect(plain, &QTcpSocket::readyRead, tls, [tls, plain] { tls->write(plain->readAll()); });
    connect(tls, &QSslSocket::disconnected, tls, &QObject::deleteLater);
    // The TLS side still sends what it has pending before it closes.
    connect(plain, &QTcpSocket::disconnected, tls, &QSslSocket::disconnectFromHost);
    tls->startServerEncryption();
}
