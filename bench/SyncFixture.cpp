#include "SyncFixture.h"

#include "JSON/JSONValue.h"

#include <array>

namespace {

const std::array<const char*, 8> kPhrases = {
    "大家好，今天的站会改到下午三点。",
    "我已经把需求文档更新到第二版，请帮忙看一下。",
    "这个接口的返回格式和约定的不一致，需要确认。",
    "测试环境部署完成，可以开始验证了。",
    "请助手总结一下昨天的讨论要点。",
    "好的，我来跟进这个问题，预计明天给出结论。",
    "构建失败了，日志显示缺少依赖包。",
    "感谢！这个方案看起来没问题，按计划推进。",
};

const std::array<const char*, 4> kSenders = {"@li.lei:orvanta.local", "@han.meimei:orvanta.local",
                                             "@me:orvanta.local", "@manager:orvanta.local"};

//! A small linear congruential generator: deterministic across platforms.
class Sequence {
public:
    explicit Sequence(quint32 seed) : m_state(seed) {}
    int next(int bound) {
        m_state = m_state * 1664525u + 1013904223u;
        return int((m_state >> 8) % quint32(bound));
    }

private:
    quint32 m_state;
};

QString eventID(int room, int index) {
    return QStringLiteral("$evt%1_%2:orvanta.local").arg(room).arg(index);
}

JSONObject stateEvent(const QString& type, const QString& key, JSONObject content) {
    return {{"type", type},
            {"state_key", key},
            {"content", content},
            {"sender", kSenders[0]},
            {"origin_server_ts", 1700000000000.0}};
}

JSONArray stateEvents(int room) {
    JSONArray events{
        stateEvent("m.room.create", "", {{"creator", kSenders[0]}}),
        stateEvent("m.room.name", "", {{"name", QStringLiteral("项目讨论组 %1").arg(room)}}),
        stateEvent("m.room.topic", "", {{"topic", "日常沟通与任务跟进"}}),
        stateEvent("m.room.avatar", "", {{"url", "mxc://orvanta.local/avatar"}}),
        stateEvent("m.room.power_levels", "",
                   {{"users", JSONObject{{kSenders[0], 100}}},
                    {"events", JSONObject{{"m.room.name", 50}}},
                    {"events_default", 0},
                    {"users_default", 0}})};
    for (int i = 0; events.size() < 20; ++i) {
        const QString user =
            i < 4 ? QString(kSenders[i]) : QStringLiteral("@member%1:orvanta.local").arg(i);
        events.append(stateEvent("m.room.member", user,
                                 {{"membership", "join"},
                                  {"displayname", QStringLiteral("成员%1").arg(i)},
                                  {"avatar_url", "mxc://orvanta.local/m" + QString::number(i)}}));
    }
    return events;
}

JSONObject messageContent(Sequence& random, int room, int index) {
    JSONObject content{{"msgtype", "m.text"}, {"body", kPhrases[random.next(8)]}};
    if (index % 7 == 3) {
        content.insert("m.mentions", JSONObject{{"user_ids", JSONArray{kSenders[2]}}});
    }
    if (index % 11 == 5 && index > 0) {
        content.insert(
            "m.relates_to",
            JSONObject{{"m.in_reply_to", JSONObject{{"event_id", eventID(room, index - 1)}}}});
    }
    if (index % 5 == 2) {
        content.insert(
            "org.orvanta.run",
            JSONObject{{"version", "1"},
                       {"run_id", QStringLiteral("run-%1-%2").arg(room).arg(index)},
                       {"blocks", JSONArray{JSONObject{{"type", "text"},
                                                       {"text", kPhrases[random.next(8)]}}}}});
    }
    return content;
}

JSONObject timelineEvent(Sequence& random, int room, int index) {
    const double time = 1700000000000.0 + index * 1000.0;
    const QString sender = kSenders[random.next(4)];
    JSONObject event{
        {"event_id", eventID(room, index)}, {"sender", sender}, {"origin_server_ts", time}};
    if (index % 50 == 49) {
        event.insert("type", "m.room.redaction");
        event.insert("redacts", eventID(room, index - 3));
        event.insert("content", JSONObject{{"reason", "发错了"}});
    } else if (index % 20 == 19) {
        // Edit of the previous message; sent by its author through a fixed sender.
        event.insert("type", "m.room.message");
        event.insert(
            "content",
            JSONObject{{"msgtype", "m.text"},
                       {"body", "* 已更正"},
                       {"m.new_content",
                        JSONObject{{"msgtype", "m.text"}, {"body", kPhrases[random.next(8)]}}},
                       {"m.relates_to", JSONObject{{"rel_type", "m.replace"},
                                                   {"event_id", eventID(room, index - 1)}}}});
    } else {
        event.insert("type", "m.room.message");
        event.insert("content", messageContent(random, room, index));
    }
    return event;
}

JSONObject joinedRoom(int room, int eventsPerRoom) {
    Sequence random(quint32(room) * 7919u + 17u);
    JSONArray timeline;
    for (int i = 0; i < eventsPerRoom; ++i)
        timeline.append(timelineEvent(random, room, i));
    // Edits must come from the author of the edited message.
    for (int i = 19; i < eventsPerRoom; i += 20) {
        JSONObject edit = *timeline[i].object();
        if (edit.value("type") == JSONValue("m.room.message"))
            edit.insert("sender", timeline[i - 1].object()->value("sender"));
        timeline[i] = edit;
    }
    const QString last = eventID(room, qMax(0, eventsPerRoom - 2));
    JSONObject readers;
    for (const char* user : kSenders)
        readers.insert(user, JSONObject{{"ts", 1700000000000.0}});
    const JSONArray ephemeral{JSONObject{
        {"type", "m.receipt"}, {"content", JSONObject{{last, JSONObject{{"m.read", readers}}}}}}};
    timeline.append(JSONObject{
        {"event_id", QStringLiteral("$ack%1:orvanta.local").arg(room)},
        {"sender", kSenders[3]},
        {"type", "com.orvanta.session_receipt"},
        {"origin_server_ts", 1700000000000.0 + eventsPerRoom * 1000.0},
        {"content",
         JSONObject{{"version", 1},
                    {"status", "read"},
                    {"m.relates_to", JSONObject{{"rel_type", "com.orvanta.session_receipt"},
                                                {"event_id", last}}}}}});
    return {{"state", JSONObject{{"events", stateEvents(room)}}},
            {"timeline", JSONObject{{"events", timeline},
                                    {"prev_batch", QStringLiteral("p%1").arg(room)},
                                    {"limited", true}}},
            {"ephemeral", JSONObject{{"events", ephemeral}}},
            {"account_data",
             JSONObject{
                 {"events", JSONArray{JSONObject{{"type", "m.fully_read"},
                                                 {"content", JSONObject{{"event_id", last}}}}}}}},
            {"unread_notifications",
             JSONObject{{"notification_count", room % 5}, {"highlight_count", room % 2}}}};
}

} // namespace

QString syncFixtureRoomID(int n) {
    return QStringLiteral("!room%1:orvanta.local").arg(n);
}

QByteArray makeInitialSync(int rooms, int eventsPerRoom) {
    JSONObject join;
    for (int room = 0; room < rooms; ++room)
        join.insert(syncFixtureRoomID(room), joinedRoom(room, eventsPerRoom));
    return JSONValue(JSONObject{{"next_batch", "s1"}, {"rooms", JSONObject{{"join", join}}}})
        .encode();
}

QByteArray makeRoomSync(int room, int eventsPerRoom) {
    const JSONObject join{{syncFixtureRoomID(room), joinedRoom(room, eventsPerRoom)}};
    return JSONValue(JSONObject{{"next_batch", "s1"}, {"rooms", JSONObject{{"join", join}}}})
        .encode();
}

QByteArray makeMessageSync(const QString& room, int index) {
    const JSONObject event{
        {"event_id", QStringLiteral("$new%1:orvanta.local").arg(index)},
        {"sender", kSenders[1]},
        {"type", "m.room.message"},
        {"origin_server_ts", 1800000000000.0 + index},
        {"content", JSONObject{{"msgtype", "m.text"}, {"body", kPhrases[index % 8]}}}};
    const JSONObject joined{{"timeline", JSONObject{{"events", JSONArray{event}}}}};
    return JSONValue(JSONObject{{"next_batch", QStringLiteral("s%1").arg(index + 2)},
                                {"rooms", JSONObject{{"join", JSONObject{{room, joined}}}}}})
        .encode();
}
