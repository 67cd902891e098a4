#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

//! The real orvanta-testserver on a free loopback port, for integration tests. It runs as long as
//! this object lives.
class TestDeployment {
public:
    //! `fixture` names a file of testserver/fixtures (or an absolute path); `extra` are more
    //! arguments such as "--test-control" or "--tls" CERT KEY.
    explicit TestDeployment(const QString& fixture = QStringLiteral("demo.json"),
                            const QStringList& extra = {});
    ~TestDeployment();
    TestDeployment(const TestDeployment&) = delete;
    TestDeployment& operator=(const TestDeployment&) = delete;

    //! "http://127.0.0.1:PORT" (or https with --tls), as the server announced it.
    const QString& address() const { return m_address; }
    quint16 port() const { return m_port; }

private:
    QProcess m_process;
    QString m_address;
    quint16 m_port = 0;
};
