#pragma once

#include "Chat/ChatViewModel.h"

#include <QLocale>
#include <QTimeZone>

//! What every row reads besides its own conversation row. Rows derived under an equal context
//! from the same rows are the same; large members compare by sharing first.
struct ChatViewModel::RowContext {
    std::optional<QString> user;
    QSet<QString> agents;
    QSet<QString> humans;
    QMap<QString, QString> members;
    std::optional<QString> peer;
    bool group = false;
    bool assistantRoom = false;
    QString locale;
    std::optional<QString> thread;
    ReadPosition readPosition;
    std::optional<QString> highlighted;
    std::optional<SearchSummary> searchSummary;
    //! The row of the execution the composer addresses, which carries its stop.
    std::optional<QString> control;
    //! The secure-input request of each Manager message, by message id, in the Manager's chat.
    QMap<QString, SecureInputMarker> secureInputs;
    QHash<QString, QString> durations;
    MessageReceipts receipts;
    //! Records without equality: the same list, or a changed one.
    QList<Team> teams;
    QList<BoardTask> tasks;

    bool operator==(const RowContext& other) const {
        return user == other.user && agents == other.agents && humans == other.humans &&
               members == other.members && peer == other.peer && group == other.group &&
               assistantRoom == other.assistantRoom && locale == other.locale &&
               thread == other.thread && readPosition == other.readPosition &&
               highlighted == other.highlighted && searchSummary == other.searchSummary &&
               control == other.control && secureInputs == other.secureInputs &&
               durations == other.durations && receipts == other.receipts &&
               teams.isSharedWith(other.teams) && tasks.isSharedWith(other.tasks);
    }
};

//! One derivation's inputs.
struct ChatViewModel::Facts {
    RowContext context;
    const ChatRoom* room = nullptr;
    QLocale locale;
    //! Read once per pass: local time from the C library checks the zone file on every call.
    QTimeZone zone;
    qint64 now = 0;
    //! The row index of the person's message that an agent read and has not answered.
    std::optional<qsizetype> awaited;
    //! Replies whose quoted message is not loaded.
    QSet<QString> unresolvedQuotes;
    //! Shown rows reveal the chosen reply progressively.
    bool revealing = false;
};

//! What the rows on screen were derived from.
struct ChatViewModel::Derived {
    quint64 generation = 0;
    qsizetype count = 0;
    RowContext context;
    std::optional<qsizetype> awaited;
    QSet<QString> unresolvedQuotes;
};
