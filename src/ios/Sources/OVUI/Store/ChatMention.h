#pragma once

#include <QString>

//! One addressed member: who it is, how it is shown and the token that named it.
struct ChatMention {
    //! The Matrix user id.
    QString id;
    //! The display name to show.
    QString name;
    //! The text as written: the matched "@" token, or the composer's own token.
    QString token;

    bool operator==(const ChatMention&) const = default;
};
