#pragma once

#include <QString>

#include <optional>

//! One reader of one message as the read status shows it. Identified by `id`.
struct MessageReader {
    QString id;
    QString name;
    //! False when the message was only received, or nothing confirmed it.
    bool read = false;
    //! The receipt or acknowledgement that confirmed it; absent for read positions.
    std::optional<QString> receiptID;
    //! The single agent a supplement addressed accepted it.
    bool acceptedSupplement = false;
};

//! The state of one target of a supplement (a steer sent to several executions at once).
struct SupplementReceipt {
    struct Status {
        enum class Kind { rejected, unconfirmed, accepted };
        Kind kind = Kind::unconfirmed;
        //! The acknowledgement's "reason", verbatim; only for `rejected`.
        std::optional<QString> reason;

        bool operator==(const Status&) const = default;
    };

    //! The target agent's user id.
    QString id;
    Status status;
    //! The acknowledgement that decided the status; absent while unconfirmed.
    std::optional<QString> receiptID;
};
