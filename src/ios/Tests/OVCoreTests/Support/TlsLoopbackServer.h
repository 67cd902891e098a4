#pragma once

#include "LoopbackServer.h"

#include <QList>
#include <QSslCertificate>
#include <QSslKey>
#include <QTcpServer>

//! HTTPS on 127.0.0.1 for trust tests: each TLS connection is relayed to its own connection of a
//! plain LoopbackServer, which answers and records the requests. Qt 6.4 has no QSslServer.
class TlsLoopbackServer : public QTcpServer {
    Q_OBJECT
public:
    TlsLoopbackServer(QList<QSslCertificate> chain, QSslKey key);

    //! The chain and key that connections accepted from now on present.
    void present(QList<QSslCertificate> chain, QSslKey key);

    LoopbackServer& http() { return m_http; }
    QString address() const;
    //! Accepted connections, and those whose TLS handshake the client completed.
    int connections() const { return m_connections; }
    int handshakes() const { return m_handshakes; }

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    LoopbackServer m_http;
    QList<QSslCertificate> m_chain;
    QSslKey m_key;
    int m_connections = 0;
    int m_handshakes = 0;
};
