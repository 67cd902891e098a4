#pragma once

#include <QList>
#include <QString>

#include <optional>
#include <variant>

//! Where a room opens. Its identity is the room id; two destinations of one room may still be
//! different values.
struct RoomDestination {
    QString id;
    QString name;
    //! The agent the room is with (a Manager or a team leader).
    std::optional<QString> target;
    //! For a team leader's room, the team's name.
    std::optional<QString> team;
    //! The event the chat screen shows when it opens.
    std::optional<QString> event;
    //! The composer starts with a mention of `target`.
    bool mention = false;

    bool operator==(const RoomDestination&) const = default;
};
size_t qHash(const RoomDestination& destination, size_t seed = 0);

//! One screen of the navigation path: a room, a team by name or a board task by id.
struct Route {
    struct Team {
        QString name;
        bool operator==(const Team&) const = default;
    };
    struct Task {
        QString id;
        //! The execution node whose page the task screen opens once: a delivered file's producer.
        std::optional<QString> node;
        bool operator==(const Task&) const = default;
    };
    //! The alternatives in case-index order; the index is part of the hash.
    std::variant<RoomDestination, Team, Task> value;

    static Route room(RoomDestination destination) { return {std::move(destination)}; }
    static Route team(QString name) { return {Team{std::move(name)}}; }
    static Route task(QString id, std::optional<QString> node = {}) {
        return {Task{std::move(id), std::move(node)}};
    }

    const RoomDestination* destination() const { return std::get_if<RoomDestination>(&value); }

    bool operator==(const Route&) const = default;
};
size_t qHash(const Route& route, size_t seed = 0);
