/*
 * Accepts connections, splits their bytes into HTTP requests, records each one and writes the
 * answer its handler chooses. Control runs from accept() through read() to respond(), driven by
 * socket signals, so the thread's event loop must run. Bytes of an unfinished request wait in the
 * socket's "buffer" property, and held sockets wait in m_held until dropHeld() or answerHeld()
 * takes them.
 */
#include "LoopbackServer.h"

#include <QTcpSocket>

#include <stdexcept>
#include <utility>

// Returns the first match; an empty optional means the header is absent, which differs from one
// with an empty value.
std::optional<QByteArray> RecordedRequest::header(const QByteArray& name) const {
    for (const auto& [key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return std::nullopt;
}

// Port 0 lets the system pick a free port, so port() and address() are valid once the constructor
// returns.
LoopbackServer::LoopbackServer(Handler handler) : m_handler(std::move(handler)) {
    if (!m_server.listen(QHostAddress::LocalHost, 0))
        throw std::runtime_error("cannot listen on 127.0.0.1");
    connect(&m_server, &QTcpServer::newConnection, this, &LoopbackServer::accept);
}

void LoopbackServer::reply(CannedReply reply) {
    m_handler = [reply](const RecordedRequest&) { return reply; };
}

QString LoopbackServer::address() const {
    return QStringLiteral("http://127.0.0.1:%1").arg(port());
}

// Loops because several connections may be pending when the signal arrives.
void LoopbackServer::accept() {
    while (QTcpSocket* socket = m_server.nextPendingConnection()) {
        ++m_connections;
        ++m_open;
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this] { --m_open; });
        // Deletion is deferred because the socket is still emitting its signal; afterwards the
        // QPointers in m_held read as null.
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }
}

void LoopbackServer::dropHeld() {
    for (const QPointer<QTcpSocket>& socket : std::exchange(m_held, {}))
        if (socket)
            socket->abort();
}

void LoopbackServer::answerHeld(const CannedReply& reply) {
    // The list is emptied first, so a request is answered once. A connection with two held
    // requests has two entries and gets two replies.
    for (const QPointer<QTcpSocket>& socket : std::exchange(m_held, {}))
        if (socket)
            respond(socket, reply);
}

void LoopbackServer::read(QTcpSocket* socket) {
    // Requests may arrive in pieces and several on one kept-alive connection.
    QByteArray buffer = socket->property("buffer").toByteArray() + socket->readAll();
    for (;;) {
        const qsizetype headEnd = buffer.indexOf("\r\n\r\n");
        if (headEnd < 0)
            break;
        const QList<QByteArray> lines = buffer.left(headEnd).split('\n');
        RecordedRequest request;
        const QList<QByteArray> start = lines.first().trimmed().split(' ');
        request.method = start.value(0);
        request.target = start.value(1);
        qsizetype length = 0;
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines.at(i).trimmed();
            const qsizetype colon = line.indexOf(':');
            if (colon < 0)
                continue;
            request.headers.append({line.left(colon), line.mid(colon + 1).trimmed()});
            if (line.left(colon).compare("content-length", Qt::CaseInsensitive) == 0)
                length = line.mid(colon + 1).trimmed().toLongLong();
        }
        // With headEnd 40 and a length of 10, 54 bytes are needed; at 50 the loop stops, and the
        // head is parsed again when more arrives.
        if (buffer.size() < headEnd + 4 + length)
            break;
        request.body = buffer.mid(headEnd + 4, length);
        buffer.remove(0, headEnd + 4 + length);
        // Recorded before the handler runs, so held and dropped requests count too.
        m_requests.append(request);

        const CannedReply canned = m_handler ? m_handler(request) : CannedReply{};
        if (canned.hold) {
            m_held.append(socket);
            continue;
        }
        if (!respond(socket, canned))
            return;
    }
    socket->setProperty("buffer", buffer);
}

bool LoopbackServer::respond(QTcpSocket* socket, const CannedReply& canned) {
    if (canned.drop) {
        socket->abort();
        return false;
    }
    QByteArray out = "HTTP/1.1 " + QByteArray::number(canned.status) + " Status\r\n";
    bool hasType = false;
    for (const auto& [key, value] : canned.headers) {
        out += key + ": " + value + "\r\n";
        hasType = hasType || key.compare("content-type", Qt::CaseInsensitive) == 0;
    }
    if (!hasType)
        out += "Content-Type: application/json\r\n";
    // The chunk size is hexadecimal: 26 bytes give "1a". The body must not be empty, since a chunk
    // of size zero would end the reply.
    if (canned.endless) {
        socket->write(out + "Transfer-Encoding: chunked\r\n\r\n");
        stream(socket, QByteArray::number(canned.body.size(), 16) + "\r\n" + canned.body + "\r\n");
        return false;
    }
    if (!canned.undeclaredLength)
        out += "Content-Length: " +
               QByteArray::number(canned.declaredLength.value_or(canned.body.size())) + "\r\n";
    out += "\r\n" + canned.body;
    socket->write(out);
    // disconnectFromHost() sends the pending bytes before closing, whereas abort() would discard
    // them.
    if (canned.declaredLength || canned.undeclaredLength) {
        socket->disconnectFromHost();
        return false;
    }
    return true;
}

void LoopbackServer::stream(QTcpSocket* socket, QByteArray chunk) {
    // One chunk more each time the last one left, so memory here stays small.
    const auto next = [this, socket, chunk] {
        // Waits until the whole previous chunk has left, as bytesWritten may report only a part of
        // it.
        if (socket->bytesToWrite() > 0 || socket->state() != QAbstractSocket::ConnectedState)
            return;
        // Counts the chunk framing too: a body of 4 bytes adds 9.
        m_streamed += socket->write(chunk);
    };
    connect(socket, &QTcpSocket::bytesWritten, socket, next);
    next();
}
