#pragma once

#include <QByteArray>
#include <QString>

//! Deterministic sync replies for benchmarks: the same arguments always give the same bytes.

//! An initial sync: `rooms` joined rooms, each with 20 state events, `eventsPerRoom` timeline
//! events (Chinese text, replies, mentions, agent runs, edits every 20th event and a redaction
//! every 50th), read and session receipts, and a fully-read marker.
QByteArray makeInitialSync(int rooms, int eventsPerRoom);

//! A sync reply holding only the n-th generated room, as `makeInitialSync` makes it.
QByteArray makeRoomSync(int room, int eventsPerRoom);

//! An incremental sync carrying one new text message into `room`.
QByteArray makeMessageSync(const QString& room, int index);

//! The id of the n-th generated room.
QString syncFixtureRoomID(int n);
