#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

#include <functional>
#include <optional>

//! A request exactly as it arrived on the socket.
struct RecordedRequest {
    QByteArray method;
    QByteArray target; // raw path and query bytes
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;

    std::optional<QByteArray> header(const QByteArray& name) const;
    //! The target up to its query; the whole target when it has none.
    QByteArray path() const { return target.split('?').first(); }
};

//! A canned answer; `hold` keeps the connection silent (for time-outs and cancellation), `drop`
//! closes it without an answer.
struct CannedReply {
    int status = 200;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    bool hold = false;
    bool drop = false;
    //! Announced as the Content-Length instead of the body's size; the connection closes after
    //! the body, so a larger value cuts the reply short.
    std::optional<qint64> declaredLength = std::nullopt;
    //! No length at all: the body ends when the connection closes after it.
    bool undeclaredLength = false;
    //! A chunked body of `body` repeated for as long as the client reads.
    bool endless = false;
};

//! A small HTTP/1.1 server on 127.0.0.1 for client tests: answers each request through a handler
//! and records what was received.
class LoopbackServer : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<CannedReply(const RecordedRequest&)>;

    explicit LoopbackServer(Handler handler = {});

    void setHandler(Handler handler) { m_handler = std::move(handler); }
    //! Answers every request with this reply.
    void reply(CannedReply reply);

    quint16 port() const { return m_server.serverPort(); }
    QString address() const;
    const QList<RecordedRequest>& requests() const { return m_requests; }
    int connectionCount() const { return m_connections; }
    //! Connections the client has not closed yet.
    int openConnections() const { return m_open; }
    //! Bytes of endless bodies sent so far: what the client let in before it stopped them.
    qint64 streamedBytes() const { return m_streamed; }
    //! Closes every connection whose request is being held, without an answer.
    void dropHeld();
    //! Sends this reply on every connection whose request is being held.
    void answerHeld(const CannedReply& reply);

private:
    void accept();
    void read(QTcpSocket* socket);
    //! Writes the reply; false when the connection is done with.
    bool respond(QTcpSocket* socket, const CannedReply& canned);
    void stream(QTcpSocket* socket, QByteArray chunk);

    QTcpServer m_server;
    Handler m_handler;
    QList<RecordedRequest> m_requests;
    QList<QPointer<QTcpSocket>> m_held;
    int m_connections = 0;
    int m_open = 0;
    qint64 m_streamed = 0;
};
