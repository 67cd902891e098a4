#pragma once

#include "Room/MatrixEvent.h"
#include "JSON/JSONDecoding.h"

#include <QList>
#include <QMap>

#include <optional>

//! A bare list of events: state, ephemeral, account data and invite state alike.
//! An element that fails to decode is skipped, so one malformed event cannot stop every later sync.
struct EventBatch {
    std::optional<QList<MatrixEvent>> events;

    static EventBatch decode(const JSONReader& reader);
    QList<MatrixEvent> list() const { return events.value_or(QList<MatrixEvent>()); }
};

//! The reply of the sync endpoint.
struct SyncResponse {
    struct Invite {
        std::optional<EventBatch> invite_state;
        static Invite decode(const JSONReader& reader);
    };

    struct Timeline {
        //! Oldest first; malformed elements are skipped like those of an `EventBatch`.
        std::optional<QList<MatrixEvent>> events;
        std::optional<QString> prev_batch;
        std::optional<bool> limited;
        static Timeline decode(const JSONReader& reader);
    };

    struct Unread {
        std::optional<qint64> notification_count;
        std::optional<qint64> highlight_count;
        static Unread decode(const JSONReader& reader);
    };

    struct JoinedRoom {
        std::optional<EventBatch> state;
        std::optional<Timeline> timeline;
        std::optional<EventBatch> ephemeral;
        std::optional<EventBatch> account_data;
        std::optional<Unread> unread_notifications;
        static JoinedRoom decode(const JSONReader& reader);
    };

    struct Rooms {
        std::optional<QMap<QString, JoinedRoom>> join;
        std::optional<QMap<QString, Invite>> invite;
        //! Only the keys are used.
        std::optional<QMap<QString, JSONValue>> leave;
        static Rooms decode(const JSONReader& reader);
    };

    QString next_batch;
    std::optional<Rooms> rooms;
    std::optional<EventBatch> account_data;

    static SyncResponse decode(const JSONReader& reader);

    //! Whether a joined room's member event shows a new avatar for `user`.
    bool avatarChanged(const QString& user, const std::optional<QString>& current) const;
};

//! Every list of events in a sync reply is its member "events".
template <> struct JSONEventSlots<SyncResponse> {
    static bool rule(std::span<const std::string_view> keys, bool array) {
        return array && keys.back() == "events";
    }
};

//! One page of room history read backwards: `chunk` newest first.
struct MessagePage {
    std::optional<QList<MatrixEvent>> chunk;
    //! Absent when the start of the room was reached.
    std::optional<QString> end;
    std::optional<QList<MatrixEvent>> state;

    static MessagePage decode(const JSONReader& reader);
};

template <> struct JSONEventSlots<MessagePage> {
    static bool rule(std::span<const std::string_view> keys, bool array) {
        return array && keys.size() == 2 && (keys[1] == "chunk" || keys[1] == "state");
    }
};
