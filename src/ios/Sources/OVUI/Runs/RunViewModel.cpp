#include "Runs/RunViewModel.h"

#include "Conversation/MessagePreview.h"
#include "Room/RunContent.h"
#include "Runs/RunWaits.h"
#include "Store/AppStore.h"
#include "Tasks/Delivery.h"
#include "JSON/JSONContent.h"

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

constexpr double kLongestWaitMs = 24.0 * 60 * 60 * 1000;

//! A block member that is a string; a present member of another kind counts as absent and keeps
//! the payload from being asked.
std::optional<QString> endText(const JSONObject& block, const JSONObject* payload,
                               const QString& key) {
    if (block.contains(key))
        return content::string(block, key);
    return payload ? content::string(*payload, key) : std::nullopt;
}

RunSegmentRow segmentRow(const QString& prefix, const QString& kind, int segment) {
    RunSegmentRow row;
    row.key = prefix + QString::number(segment);
    row.kind = kind;
    row.segment = segment;
    return row;
}

} // namespace

RunViewModel::RunViewModel(QObject* parent) : QObject(parent) {
    m_segments.setOwner(this);
    m_deadline.setSingleShot(true);
    m_deadline.setTimerType(Qt::PreciseTimer);
    connect(&m_deadline, &QTimer::timeout, this, &RunViewModel::update);
}

void RunViewModel::setStore(AppStore* store) {
    if (m_store == store)
        return;
    m_store = store;
    m_storeSignals.watch(store,
                         {&AppStore::matrixChanged, &AppStore::pendingStopsChanged,
                          &AppStore::submittedApprovalsChanged, &AppStore::managersChanged,
                          &AppStore::workersChanged, &AppStore::sessionChanged},
                         this, &RunViewModel::update);
    emit inputsChanged();
    update();
}

void RunViewModel::setRoomID(const QString& room) {
    if (m_roomID == room)
        return;
    m_roomID = room;
    emit inputsChanged();
    update();
}

void RunViewModel::setEventID(const QString& event) {
    if (m_eventID == event)
        return;
    m_eventID = event;
    // Another message's pieces are made afresh (a view the list pools takes on other messages):
    // one kept by its key would keep what the other message's reader opened.
    m_segments.setRows({});
    emit inputsChanged();
    update();
}

void RunViewModel::setHiddenRecipient(const QString& user) {
    if (m_hiddenRecipient == user)
        return;
    m_hiddenRecipient = user;
    emit inputsChanged();
    update();
}

void RunViewModel::setProcesses(bool processes) {
    if (m_processes == processes)
        return;
    m_processes = processes;
    emit inputsChanged();
    update();
}

RunViewModel::StatusRow RunViewModel::statusRow(const QString& status, bool stopping,
                                                const QString& body) {
    const QString shown = status == u"running"_s && stopping ? u"stopping"_s : status;
    if (shown == u"running"_s || shown == u"stopping"_s)
        return {true, *runStatusLabel(shown), {}};
    return {false, runStatusLabel(shown).value_or(body),
            shown == u"completed"_s ? u"checkmark.circle"_s : u"info.circle"_s};
}

void RunViewModel::update() {
    m_message = runMessage(m_store, m_roomID, m_eventID);
    const auto execution = m_message ? m_message->execution() : std::nullopt;
    m_execution = execution.has_value();
    if (execution) {
        const QString status = content::string(*execution, u"status"_s).value_or(QString());
        const StatusRow row =
            statusRow(status, runStopping(*m_store, *m_message, m_roomID), m_message->body);
        m_executionRunning = row.running;
        m_executionText = row.text;
        m_executionSymbol = row.symbol;
        m_segments.setRows({});
    } else {
        m_segments.setRows(m_message ? segmentRows(*m_message) : QList<RunSegmentRow>());
    }
    emit changed();
}

QList<RunSegmentRow> RunViewModel::segmentRows(const ChatMessage& message) {
    const QList<QuestionRequest> questions =
        QuestionRequest::parse(message, m_roomID, m_store->agentIDs());
    QList<RunSegmentRow> rows;
    for (const RunSegment& segment : message.segments()) {
        if (segment.process) {
            if (m_processes)
                rows.append(segmentRow(u"process/"_s, u"process"_s, segment.id));
        } else
            rows.append(blockRow(message, segment, questions));
    }
    // The question views change at their deadline without any other event.
    const double now = double(m_store->clock().now());
    double next = 0;
    for (const QuestionRequest& question : questions)
        if (question.responseDeadline > now && (next == 0 || question.responseDeadline < next))
            next = question.responseDeadline;
    if (next > 0)
        m_deadline.start(int(std::min(std::ceil(next - now), kLongestWaitMs)));
    else
        m_deadline.stop();
    return rows;
}

RunSegmentRow RunViewModel::blockRow(const ChatMessage& message, const RunSegment& segment,
                                     const QList<QuestionRequest>& questions) const {
    const JSONObject& block = segment.block;
    const QString type = content::string(block, u"type"_s).value_or(QString());
    RunSegmentRow row = segmentRow(u"block/"_s, u"plain"_s, segment.id);
    if (type == u"text"_s) {
        row.kind = u"text"_s;
        const QString text = content::string(block, u"text"_s).value_or(message.body);
        row.text = message.hidingAssistantAddress(
            text, m_hiddenRecipient.isEmpty() ? std::nullopt : std::optional(m_hiddenRecipient));
        const auto room = m_store->matrix().rooms.constFind(m_roomID);
        row.sender = room->members.value(message.sender, message.sender);
        row.streaming = message.streaming();
        return row;
    }
    if (type == u"review.report"_s) {
        const JSONObject* payload = content::object(block, u"payload"_s);
        const bool report = ReviewReport::read(payload ? *payload : block).has_value();
        // An edit of the message starts a fresh card.
        row.key += u'/' + message.latestID;
        row.kind = report ? u"review"_s : u"messageText"_s;
        row.text = message.body;
        return row;
    }
    if (type == u"error"_s || type == u"end"_s) {
        if (runEndOf(block) == RunEnd::Cancelled) {
            row.kind = u"stopped"_s;
            row.text = u"已停止"_s;
            return row;
        }
        const JSONObject* payload = content::object(block, u"payload"_s);
        const auto title = endText(block, payload, u"title"_s);
        const auto text = endText(block, payload, u"message"_s);
        row.kind = u"notice"_s;
        row.title = title.value_or(text.value_or(u"执行异常"_s));
        row.text = block.contains(u"payload"_s) ? block.value(u"payload"_s).display()
                                                : text.value_or(message.body);
        return row;
    }
    if (type == u"confirmation"_s) {
        const auto question =
            std::find_if(questions.cbegin(), questions.cend(),
                         [&](const auto& q) { return q.blockIndex == segment.id; });
        const auto status = content::string(block, u"status"_s);
        static const QHash<QString, QString> settled{{u"answered"_s, u"已答复"_s},
                                                     {u"expired"_s, u"已过期"_s},
                                                     {u"cancelled"_s, u"已取消"_s}};
        if (question == questions.cend() && status && settled.contains(*status)) {
            row.kind = u"questionState"_s;
            row.text = settled.value(*status);
            return row;
        }
        row.kind = question == questions.cend() ? u"plain"_s : u"question"_s;
        if (question != questions.cend())
            row.key += u'/' + question->sourceVersion;
        row.text = content::string(block, u"question"_s).value_or(message.body);
        return row;
    }
    row.text = content::string(block, u"text"_s)
                   .value_or(content::string(block, u"message"_s).value_or(message.body));
    return row;
}
