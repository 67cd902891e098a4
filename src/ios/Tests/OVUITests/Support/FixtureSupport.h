#pragma once

#include "JSON/JSONValue.h"

#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <functional>

//! Variants of the demo deployment for integration tests that need a little more of it.
namespace fixtures {

//! The member `key` of `object` when it is an object, else an empty one.
inline JSONObject objectIn(const JSONObject& object, const QString& key) {
    const JSONValue value = object.value(key);
    const JSONObject* found = value.object();
    return found ? *found : JSONObject();
}

//! The demo fixture as `change` leaves it, written as `name` into `folder`; returns its path.
inline QString demoVariant(const QTemporaryDir& folder, const QString& name,
                           const std::function<void(JSONObject&)>& change) {
    QFile demo(QStringLiteral(OV_TESTSERVER_FIXTURES "/demo.json"));
    if (!demo.open(QIODevice::ReadOnly))
        qFatal("demo fixture unreadable");
    JSONObject fixture = *JSONValue::decode(demo.readAll()).object();
    change(fixture);
    const QString path = folder.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(encodeJSON(fixture)) < 0)
        qFatal("fixture variant unwritable");
    return path;
}

//! `user` becomes a manager (permission level 1): the store then loads the Managers, whose
//! messages count as agent messages, and allows their private rooms.
inline void letManage(JSONObject& fixture, const QString& user) {
    JSONObject controller = objectIn(fixture, "controller");
    JSONObject profiles = objectIn(controller, "profiles");
    JSONObject profile = objectIn(profiles, user);
    profile.insert("permissionLevel", 1);
    profiles.insert(user, profile);
    controller.insert("profiles", profiles);
    fixture.insert("controller", controller);
}

//! Puts `rule` before the fixture's scripted rules, so it wins where it matches.
inline void prependAgentRule(JSONObject& fixture, const JSONObject& rule) {
    const JSONValue before = fixture.value("agents");
    const JSONArray* rules = before.array();
    fixture.insert("agents", JSONArray{rule} + (rules ? *rules : JSONArray()));
}

//! Adds the room `id` of `sender` with `member` joined and messages "$h1" … "$h<count>" from
//! `sender`, bodies "记录 1" …, a minute apart.
inline void addHistoryRoom(JSONObject& fixture, const QString& id, const QString& sender,
                           const QString& member, int count) {
    JSONArray timeline;
    for (int n = 1; n <= count; ++n)
        timeline.append(
            JSONObject{{"id", "$h" + QString::number(n)},
                       {"sender", sender},
                       {"content", JSONObject{{"msgtype", "m.text"},
                                              {"body", "记录 " + QString::number(n)}}}});
    const JSONValue before = fixture.value("rooms");
    const JSONArray* rooms = before.array();
    fixture.insert("rooms",
                   (rooms ? *rooms : JSONArray()) +
                       JSONArray{JSONObject{{"id", id},
                                            {"creator", sender},
                                            {"name", "长历史"},
                                            {"members", JSONArray{JSONObject{{"user", member}}}},
                                            {"timeline", timeline}}});
}

} // namespace fixtures
