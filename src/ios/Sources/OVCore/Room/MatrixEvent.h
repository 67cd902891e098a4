#pragma once

#include "Room/Relations.h"
#include "JSON/JSONDecoding.h"
#include "JSON/JSONValue.h"

#include <optional>

//! One Matrix event as received, and the form in which the message cache stores it.
struct MatrixEvent {
    //! Data the server adds outside the signed event.
    struct Unsigned {
        //! Echoed to the sender only; only its string form is ever compared.
        std::optional<JSONValue> transaction_id;
        std::optional<JSONValue> redacted_because;

        bool operator==(const Unsigned&) const = default;
        static Unsigned decode(const JSONReader& reader);
        JSONObject encode() const;
    };

    std::optional<QString> event_id;
    std::optional<QString> sender;
    QString type;
    std::optional<double> origin_server_ts;
    //! Present exactly for state events; the empty text for room-wide state.
    std::optional<QString> state_key;
    std::optional<QString> redacts;
    JSONObject content;
    std::optional<QString> room_id;
    //! The wire's "unsigned" (a C++ keyword).
    std::optional<Unsigned> unsignedData;
    //! The relations of `content`, read where the event is decoded or stored.
    KeptRelations relations = {};

    bool operator==(const MatrixEvent&) const = default;

    static MatrixEvent decode(const JSONReader& reader);
    //! The cache form: optional members only when present, no nulls.
    JSONObject encode() const;

    //! Whether this is the server's echo of our own send under `transactionID`.
    bool confirmsSend(const QString& transactionID, const QString& room, const QString& sender,
                      bool group) const;

    //! Reads the relations of `content` again unless those kept are its own.
    void keepRelations() {
        if (!relations.keeps(content))
            relations = KeptRelations(content);
    }

    //! The id this event edits ("m.replace"), without any form check.
    std::optional<QString> replacementID() const;
    //! The event a redaction removes: "redacts" of the event, else of its content.
    std::optional<QString> redactedID() const;
    //! The echoed transaction id when it is a string.
    std::optional<QString> transactionID() const;
    //! A message or steering control that shows as a message of its own unless redacted: not an
    //! edit, content kept.
    bool showsAlone() const;
    //! Whether this edit replaces `current` as the newest edit of their message: later, or as
    //! late with the greater id.
    bool supersedes(const MatrixEvent& current) const;
    //! `origin_server_ts`, 0 when missing.
    double timestamp() const { return origin_server_ts.value_or(0); }
    bool isRedacted() const { return unsignedData && unsignedData->redacted_because.has_value(); }

    //! The Matrix reply fallback that a reply to an assistant reminder carries before its text.
    std::optional<QString> reminderPrefix(const QString& room, const QString& recipient) const;

    //! The event id, or the empty text where a missing id is compared or looked up.
    QString id() const { return event_id.value_or(QString()); }
};

//! A bare list of events, as the room state call answers.
template <> struct JSONEventSlots<QList<MatrixEvent>> {
    static bool rule(std::span<const std::string_view> keys, bool array) {
        return array && keys.size() == 1;
    }
};

//! Milliseconds of a server timestamp as a model keeps them: NaN as 0, clamped to the range.
qint64 toMilliseconds(double timestamp);
