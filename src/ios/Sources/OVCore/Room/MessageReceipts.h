#pragma once

#include "Room/MatrixEvent.h"

#include <QHash>
#include <QSet>
#include <QString>

#include <optional>

//! A room's receipt book: read positions per thread, session receipts, steer acknowledgements,
//! rejections and redacted ids. It only grows; the readers of a message are computed from it.
struct MessageReceipts {
    //! One confirmation of one event by one user.
    struct Evidence {
        QString sender;
        bool read = false;
        //! Absent for a session receipt; the answering run for an accepted acknowledgement.
        std::optional<QString> run;

        bool operator==(const Evidence&) const = default;
    };

    struct Rejection {
        QString agent;
        QString run;
        std::optional<QString> reason;

        bool operator==(const Rejection&) const = default;
    };

    //! Confirmed event id → confirming receipt id → what it says.
    QHash<QString, QHash<QString, Evidence>> evidence;
    //! Group-control event id → rejecting acknowledgement id → who rejected which run, and why.
    QHash<QString, QHash<QString, Rejection>> rejections;
    QSet<QString> removed;
    //! User id → thread key ("thread_id", or the empty text) → event id of the last "m.read".
    QHash<QString, QHash<QString, QString>> positions;

    void ingest(const MatrixEvent& event, const QString& room);

    bool operator==(const MessageReceipts&) const = default;

private:
    void ingestReadReceipts(const JSONObject& content);
    void ingestConfirmation(const MatrixEvent& event);
    void ingestAcknowledgement(const MatrixEvent& event, const QString& status);
};
