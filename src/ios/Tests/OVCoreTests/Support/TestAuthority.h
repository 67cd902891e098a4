#pragma once

#include <QList>
#include <QSslCertificate>
#include <QSslKey>
#include <QString>
#include <QTemporaryDir>

#include <optional>

//! A certificate made for a test, with the files it was written to.
struct TestCertificate {
    QSslCertificate certificate;
    QSslKey key;
    QString certificatePath;
    QString keyPath;
};

//! Makes keys and certificates with the `openssl` command in a temporary folder, so TLS tests
//! need no certificate files in the repository. Throws std::runtime_error when a command fails.
class TestAuthority {
public:
    TestAuthority();

    //! A self-signed certification authority named `commonName`.
    TestCertificate root(const QString& commonName);
    //! An authority named `commonName` issued by `issuer` (so not self-issued).
    TestCertificate intermediate(const TestCertificate& issuer, const QString& commonName);
    //! A TLS server certificate for the IP address `ip`, issued by `issuer`.
    TestCertificate leaf(const TestCertificate& issuer, const QString& ip);

private:
    TestCertificate issue(const QString& commonName, const TestCertificate* issuer,
                          const QString& extensions);
    void run(const QStringList& arguments);

    QTemporaryDir m_dir;
    int m_serial = 0;
};
