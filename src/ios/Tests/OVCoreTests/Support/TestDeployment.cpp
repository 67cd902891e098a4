/*
 * Starts the test server as a child process and takes its address from the first line it prints.
 * The constructor returns only once that line has arrived, so address() and port() are ready for
 * use at once.
 */
#include "TestDeployment.h"

#include <QFileInfo>
#include <QUrl>

#include <stdexcept>

TestDeployment::TestDeployment(const QString& fixture, const QStringList& extra) {
    const QString binary = QStringLiteral(OV_TESTSERVER_BINARY);
    if (binary.isEmpty())
        throw std::runtime_error("orvanta-testserver is not built");
    const QString path = QFileInfo(fixture).isAbsolute()
                             ? fixture
                             : QStringLiteral(OV_TESTSERVER_FIXTURES "/") + fixture;
    m_process.setProgram(binary);
    m_process.setArguments(QStringList{"--fixture", path, "--listen", "127.0.0.1:0"} + extra);
    // Standard error goes to the test's own output, leaving standard output for the address line.
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start();
    if (!m_process.waitForStarted(10000))
        throw std::runtime_error("orvanta-testserver did not start");
    // Output may arrive in pieces, so this waits for a whole line; the ten seconds apply to each
    // wait, not to the total.
    while (!m_process.canReadLine()) {
        if (!m_process.waitForReadyRead(10000))
            throw std::runtime_error("orvanta-testserver did not announce its port");
    }
    const QString line = QString::fromUtf8(m_process.readLine()).trimmed();
    const QString prefix = QStringLiteral("listening on ");
    if (!line.startsWith(prefix))
        throw std::runtime_error("unexpected first line: " + line.toStdString());
    m_address = line.mid(prefix.size());
    m_port = quint16(QUrl(m_address).port());
}

// Waiting after the kill lets the process end before QProcess is destroyed.
TestDeployment::~TestDeployment() {
    m_process.kill();
    m_process.waitForFinished(5000);
}
