#pragma once

#include "Room/ChatRoom.h"
#include "Room/MatrixEvent.h"
#include "JSON/JSONValue.h"

#include <QList>

//! The cases of a fixture file: a JSON array of objects, each with a "name".
JSONArray fixtureCases(const QString& name);
//! One data row per case of a fixture file, named after the case, in a "testCase" column.
void addFixtureRows(const QString& name);
//! The events of a JSON array, decoded strictly (a fixture with a bad event is a bad fixture).
QList<MatrixEvent> eventsFrom(const JSONValue& list);
//! A room that ingested the "events" of a case.
ChatRoom roomFrom(const JSONObject& testCase);
//! Texts of a JSON array of strings; an absent value gives an empty set.
QSet<QString> stringSet(const JSONValue& list);

//! A room of a case written in short form: "members" (user ids) and "messages", each
//! {"id", "from", "ts", "content"} or, for any other event, {"event": <the full event>}.
ChatRoom roomFromMessages(const JSONObject& testCase);
//! The events of messages in that short form.
QList<MatrixEvent> eventsFromMessages(const JSONValue& messages);
