/*
 * Issues EC keys and certificates by running openssl and reading back the files it writes. root(),
 * intermediate() and leaf() differ only in the issuer and extensions they hand to issue(), which
 * makes the key first and then the certificate. The files live in the object's temporary folder,
 * so an issuer's paths work only while the authority that made it exists.
 */
#include "TestAuthority.h"

#include <QFile>
#include <QProcess>

#include <stdexcept>

namespace {

const QString authorityExtensions =
    QStringLiteral("basicConstraints=critical,CA:TRUE\nkeyUsage=critical,keyCertSign,cRLSign\n");

QByteArray readAll(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read a test certificate");
    return file.readAll();
}

} // namespace

TestAuthority::TestAuthority() {
    if (!m_dir.isValid())
        throw std::runtime_error("cannot make a temporary folder");
}

// Blocks with no time limit. waitForFinished() also returns false when the program could not
// start, so a missing openssl command ends in the same exception as a failed one.
void TestAuthority::run(const QStringList& arguments) {
    QProcess process;
    process.start(QStringLiteral("openssl"), arguments);
    if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0)
        throw std::runtime_error("openssl failed: " + process.readAllStandardError().toStdString());
}

TestCertificate TestAuthority::issue(const QString& commonName, const TestCertificate* issuer,
                                     const QString& extensions) {
    // The counter names the files and is also the certificate's serial number, so the first call
    // writes 1.key, 1.ext and 1.pem with serial 1, and no two certificates of one authority share
    // either.
    const QString base = m_dir.filePath(QString::number(++m_serial));
    TestCertificate made;
    made.certificatePath = base + ".pem";
    made.keyPath = base + ".key";
    const QString subject = QStringLiteral("/CN=") + commonName;
    run({"genpkey", "-algorithm", "EC", "-pkeyopt", "ec_paramgen_curve:P-256", "-out",
         made.keyPath});
    QFile extensionFile(base + ".ext");
    if (!extensionFile.open(QIODevice::WriteOnly))
        throw std::runtime_error("cannot write certificate extensions");
    extensionFile.write(extensions.toUtf8());
    // Closing flushes the extensions to disk before openssl, a separate process, reads them.
    extensionFile.close();
    // With an issuer, a signing request is made from the new key and then signed with the issuer's
    // key. Without one, the new key signs its own certificate, and the extensions are given as
    // arguments because "req" has no -extfile option.
    if (issuer) {
        run({"req", "-new", "-key", made.keyPath, "-subj", subject, "-out", base + ".csr"});
        run({"x509", "-req", "-in", base + ".csr", "-CA", issuer->certificatePath, "-CAkey",
             issuer->keyPath, "-set_serial", QString::number(m_serial), "-days", "30", "-extfile",
             base + ".ext", "-out", made.certificatePath});
    } else {
        run({"req", "-x509", "-new", "-key", made.keyPath, "-subj", subject, "-days", "30",
             "-set_serial", QString::number(m_serial), "-addext",
             "basicConstraints=critical,CA:TRUE", "-addext",
             "keyUsage=critical,keyCertSign,cRLSign", "-out", made.certificatePath});
    }
    made.certificate = QSslCertificate(readAll(made.certificatePath));
    // The algorithm must match the EC key generated above, or the key reads as null.
    made.key = QSslKey(readAll(made.keyPath), QSsl::Ec);
    if (made.certificate.isNull() || made.key.isNull())
        throw std::runtime_error("openssl wrote an unreadable certificate");
    return made;
}

TestCertificate TestAuthority::root(const QString& commonName) {
    return issue(commonName, nullptr, authorityExtensions);
}

TestCertificate TestAuthority::intermediate(const TestCertificate& issuer,
                                            const QString& commonName) {
    return issue(commonName, &issuer, authorityExtensions);
}

// The address goes into subjectAltName as an IP entry, because TLS clients compare an IP host with
// that and not with the common name.
TestCertificate TestAuthority::leaf(const TestCertificate& issuer, const QString& ip) {
    return issue(ip, &issuer,
                 QStringLiteral("basicConstraints=CA:FALSE\nsubjectAltName=IP:%1\n"
                                "extendedKeyUsage=serverAuth\n")
                     .arg(ip));
}
