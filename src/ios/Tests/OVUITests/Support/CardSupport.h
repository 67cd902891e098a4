#pragma once

#include "MatrixTestSession.h"
#include "Support/RoomSupport.h"
#include "Support/StoreSupport.h"

//! A signed-in store whose room "!r:h" holds requests of its agent, built from content JSON;
//! the loopback server answers every send with `send` and records it.
struct CardStore {
    //! A minute before the test clock's start.
    static constexpr qint64 kAsked = 1'700'000'000'000 - 60'000;

    CannedReply send{200, {}, R"({"event_id":"$sent"})"};
    LoopbackServer server;
    TestStore store;

    CardStore()
        : server([this](const RecordedRequest& request) {
              return request.path().contains("/send/") ? send : CannedReply{404, {}, "{}"};
          }),
          store(loopbackSession(server.address())) {
        store->setWorkers({rooms::agent()});
    }

    static MatrixEvent agentMessage(const QString& id, const QByteArray& content,
                                    qint64 ts = kAsked) {
        MatrixEvent event = rooms::message(id, ts, rooms::kAgent);
        event.content = *JSONValue::decode(content).object();
        return event;
    }

    //! The room holds a person's message and then these agent messages, a second apart.
    void post(const QList<QByteArray>& contents) {
        QList<MatrixEvent> events{rooms::message("$1", kAsked - 60'000)};
        for (qsizetype n = 0; n < contents.size(); ++n)
            events.append(agentMessage("$m" + QString::number(n), contents[n], kAsked + n * 1000));
        rooms::put(*store.store, rooms::room(events));
    }

    int sends() const { return rooms::requestsTo(server, "/send/"); }
    //! The transaction id of the n-th send: the last path component.
    QString sentTransaction(int n) const {
        QList<RecordedRequest> sent;
        for (const RecordedRequest& request : server.requests())
            if (request.path().contains("/send/"))
                sent.append(request);
        return QString::fromUtf8(sent.value(n).path().split('/').last());
    }
};
