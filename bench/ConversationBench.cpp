/*
 * Times deriving conversation rows from a room full of agent activity, and lends the same room and
 * agent id to other code through two functions at the end. A small writer collects the events and
 * gives them ids and times by position, so the order of the add calls is the order of the
 * conversation. Messages of one run are tied together by the run id in their content, the reports
 * of one tool call by its call id, and an approval and its settlement by their request id.
 */
#include "Conversation/ConversationRow.h"
#include "ConversationFixture.h"
#include "Room/ChatRoom.h"

#include <benchmark/benchmark.h>

namespace {

const QString kAgent = QStringLiteral("@agent:bench");
const QString kUser = QStringLiteral("@me:bench");

class RoomWriter {
public:
    // Id and time both come from the number of events so far: the first is $e0 at 1000, the second
    // $e1 at 2000. Events are only ever appended, so ids stay unique and times keep rising.
    void add(const QString& sender, JSONObject content) {
        MatrixEvent event;
        event.event_id = QStringLiteral("$e%1").arg(m_events.size());
        event.sender = sender;
        event.type = QStringLiteral("m.room.message");
        event.origin_server_ts = double(1000 * (m_events.size() + 1));
        event.room_id = QStringLiteral("!bench:x");
        event.content = std::move(content);
        m_events.append(event);
    }
    qsizetype size() const { return m_events.size(); }
    const QList<MatrixEvent>& events() const { return m_events; }

private:
    QList<MatrixEvent> m_events;
};

// Wraps the blocks in the run envelope; the body is the plain text beside them.
JSONObject runContent(const QString& run, JSONArray blocks, const QString& body) {
    return {{"msgtype", "m.text"},
            {"body", body},
            {"org.orvanta.run",
             JSONObject{{"version", "1"}, {"run_id", run}, {"blocks", std::move(blocks)}}}};
}

JSONObject toolBlock(const QString& call, const char* status, qint64 at) {
    return {{"type", "tool_call"},       {"tool_call_id", call}, {"tool_name", "shell"},
            {"status", status},          {"started_at", at},     {"finished_at", at + 500},
            {"arguments", "ls -la /tmp"}};
}

//! 30 agent runs of 10 tool steps (each reported running, then finished), with thinking, an
//! approval and its settlement per run, a question, and the person's messages; 1,000 messages.
ChatRoom makeRoom() {
    RoomWriter writer;
    // Each pass adds 25 messages: the request, the thinking, 20 tool reports, two for the approval
    // and the closing one. Thirty passes make 750.
    for (int r = 0; r < 30; ++r) {
        const QString run = QStringLiteral("run-%1").arg(r);
        writer.add(kUser,
                   {{"msgtype", "m.text"}, {"body", "请处理第 " + QString::number(r) + " 项"}});
        writer.add(kAgent,
                   runContent(run, {JSONObject{{"type", "thinking"}, {"text", "想一想"}}}, "思考"));
        for (int s = 0; s < 10; ++s) {
            const QString call = run + QStringLiteral("-c%1").arg(s);
            // Taken before the add, this equals the time the writer gives the next event. In run 0
            // the first call starts at 3000, the time of its running report, and the succeeded
            // report at 4000 repeats that start because both use the same value.
            const qint64 at = 1000 * (writer.size() + 1);
            writer.add(kAgent, runContent(run, {toolBlock(call, "running", at)}, "调用工具"));
            writer.add(kAgent, runContent(run, {toolBlock(call, "succeeded", at)}, "调用工具"));
        }
        writer.add(kAgent, {{"msgtype", "m.text"},
                            {"body", "需要批准"},
                            {"org.orvanta.approval", JSONObject{{"version", 1},
                                                                {"status", "pending"},
                                                                {"runtime", "openclaw"},
                                                                {"request_id", "req-" + run},
                                                                {"tool_name", "rm"}}}});
        // Repeats the request id of the pending message, which is what links the decision to its
        // request.
        writer.add(kAgent, {{"msgtype", "m.notice"},
                            {"body", "已批准"},
                            {"org.orvanta.approval", JSONObject{{"version", 1},
                                                                {"status", "approved"},
                                                                {"runtime", "openclaw"},
                                                                {"request_id", "req-" + run}}}});
        writer.add(kAgent, runContent(run,
                                      {JSONObject{{"type", "text"}, {"text", "完成"}},
                                       JSONObject{{"type", "end"}, {"kind", "completed"}}},
                                      "完成"));
    }
    // Uses a run id of its own, so the question belongs to none of the thirty runs. It is message
    // 751.
    writer.add(
        kAgent,
        runContent(QStringLiteral("ask"),
                   {JSONObject{{"type", "confirmation"},
                               {"confirmation_id", "q1"},
                               {"question", "继续吗?"},
                               {"options", JSONArray{JSONObject{{"id", "y"}, {"label", "是"}}}}}},
                   "继续吗?"));
    // Fills up with 249 plain messages. Should the part above grow past 1,000, nothing is added
    // and the room is simply larger.
    while (writer.size() < 1000)
        writer.add(kUser, {{"msgtype", "m.text"}, {"body", "补充说明"}});
    ChatRoom room(QStringLiteral("!bench:x"));
    room.ingest(writer.events());
    room.members = {{kUser, kUser}, {kAgent, kAgent}};
    return room;
}

void BM_ConversationRows(benchmark::State& state) {
    const ChatRoom room = makeRoom();
    const QSet<QString> agents{kAgent};
    for (auto _ : state) {
        const auto rows = conversationRows(room, agents);
        benchmark::DoNotOptimize(rows.size());
    }
    // Derived once more outside the loop, so that counting the rows costs no measured time.
    state.counters["rows"] = double(conversationRows(room, agents).size());
    state.counters["messages"] = double(room.messages().size());
}
BENCHMARK(BM_ConversationRows)->Unit(benchmark::kMillisecond);

} // namespace

// makeRoom and kAgent are local to this source file, so these two functions are the way to them
// from outside. Every call builds a new room, so callers should do it outside a timed loop.
ChatRoom conversationBenchRoom() {
    return makeRoom();
}

// The sender of all the run messages, and so the id to pass as agent when deriving rows from that
// room.
QString conversationBenchAgent() {
    return kAgent;
}
