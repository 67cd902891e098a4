/*
 * Turns a room's visible messages into conversation rows, folding an agent's steps, status
 * updates, run ends and file notices into the rows they belong to. ConversationBuilder works in
 * four phases that must keep their order: fold() makes rows and notes what is still open,
 * foldExecutions() drops execution rows, settleRuns() applies run ends and merges progress into
 * replies, and foldFileNotices() joins notices to attachments. A row collects the event ids of
 * what was folded into it, and firstUnreadRow() relies on that to find the read marker.
 * appendedRows() is the short cut for new messages that need no folding.
 */
#include "Conversation/ConversationRow.h"

#include "Conversation/Approval.h"
#include "Conversation/Execution.h"
#include "Conversation/QuestionRequest.h"
#include "Room/ChatRoom.h"
#include "Room/MessageAttachment.h"
#include "Room/RunContent.h"
#include "Wire/AgentRuntimes.h"
#include "Wire/WireNames.h"
#include "JSON/JSONContent.h"

#include <QRegularExpression>
#include <QStringDecoder>

using namespace Qt::StringLiterals;

namespace {

//! The part of an agent turn within which steps fold into one process.
struct ProcessScope {
    ChatRoom::RunKey turn;
    std::optional<QString> supplement;

    bool operator==(const ProcessScope&) const = default;
    // The extra flag keeps a missing supplement apart from an empty one, as the comparison does.
    friend size_t qHash(const ProcessScope& scope, size_t seed = 0) {
        return qHashMulti(seed, scope.turn, scope.supplement.value_or(QString()),
                          scope.supplement.has_value());
    }

    ProcessScope(const ChatMessage& message, const RunFacts& facts, const QString& run)
        : turn{message.sender, run, facts.threadID}, supplement(facts.supplement) {}
};

// For an unedited message both ids are the same and the set keeps one.
void addIDs(EventIDSet& ids, const ChatMessage& message) {
    ids.insert(message.id);
    ids.insert(message.latestID);
}

//! A message's event ids: its own and those of the answer segments it stands for. Most messages
//! fold into a row that already holds them, so the set is made only when a row or table takes it.
struct EventIDs {
    const ChatMessage& message;
    const QSet<QString>* merged;

    EventIDSet set() const {
        EventIDSet ids;
        addTo(ids);
        return ids;
    }
    void addTo(EventIDSet& ids) const {
        addIDs(ids, message);
        if (merged)
            for (const QString& id : *merged)
                ids.insert(id);
    }
};

// The parsed facts are asked first, so messages without an approval skip the lookup in their
// content.
bool isSettlingApproval(const ChatMessage& message, const RunFacts& facts) {
    if (!facts.hasApproval)
        return false;
    const auto* approval = content::object(message.content, wire::key::approval);
    const auto status = approval ? content::string(*approval, u"status"_s) : std::nullopt;
    return status == u"approved"_s || status == u"rejected"_s || status == u"expired"_s ||
           status == u"cancelled"_s;
}

bool hasBlockOfType(const QList<JSONObject>& blocks, const QString& type) {
    return std::any_of(blocks.cbegin(), blocks.cend(), [&](const JSONObject& block) {
        return content::string(block, u"type"_s) == type;
    });
}

//! The file name a "[File: file:///…]" notice of an agent names.
std::optional<QString> noticedFile(const ChatMessage& message, const RunFacts& facts) {
    const QString& body = message.body;
    if (!body.startsWith(u"[File: file:///"_s) || !body.endsWith(u']') || body.contains(u'\n') ||
        !facts.runID || facts.msgtype != wire::msgtype::text || !facts.blocks.isEmpty())
        return std::nullopt;
    const QStringList pieces = body.chopped(1).split(u'/', Qt::SkipEmptyParts);
    if (pieces.isEmpty())
        return std::nullopt;
    // A "%" without two hex digits, as in "a%2", is refused here, because the percent decoding
    // that follows reports no errors of its own.
    static const QRegularExpression badEscape(u"%(?![0-9A-Fa-f]{2})"_s);
    if (pieces.last().contains(badEscape))
        return std::nullopt;
    auto decoder = QStringDecoder(QStringDecoder::Utf8);
    // The decoder does its work when its result becomes a QString, so hasError() has an answer
    // only after this line. Bytes that are not UTF-8, such as "%FF", yield no name.
    const QString name = decoder(QByteArray::fromPercentEncoding(pieces.last().toUtf8()));
    return decoder.hasError() ? std::nullopt : std::optional<QString>(name);
}

// Removes the entry as well, so one notice cannot be folded into two attachments. The result is -1
// when there is none, which no row index can be.
qsizetype takeOr(QHash<QString, qsizetype>& table, const QString& key) {
    const auto it = table.find(key);
    if (it == table.end())
        return -1;
    const qsizetype value = *it;
    table.erase(it);
    return value;
}

// Serves for one build() call, since its tables are never cleared. It keeps pointers into the
// messages and facts given to build(), which must therefore stay alive and unchanged until the
// call returns. Row indices noted in phase 1 hold until foldExecutions() closes its gaps; later
// phases work with fresh ones.
class ConversationBuilder {
public:
    ConversationBuilder(const ChatRoom& room, const QSet<QString>& agents)
        : m_room(room), m_agents(agents) {}

    //! `facts` are those of `messages`, by index; only the thread's messages take part when
    //! `thread` is given.
    QList<ConversationRow> build(const QList<ChatMessage>& messages, const QList<RunFacts>& facts,
                                 const QHash<QString, QSet<QString>>& sources,
                                 const std::optional<QString>& thread) {
        m_rows.reserve(messages.size());
        for (qsizetype i = 0; i < messages.size(); ++i) {
            const ChatMessage& message = messages[i];
            // The root of the thread is let through by its own id, because its facts need not name
            // the thread.
            if (thread && message.id != *thread && facts[i].threadID != thread)
                continue;
            const auto merged = sources.constFind(message.id);
            fold(message, facts[i], {message, merged == sources.cend() ? nullptr : &*merged});
        }
        foldExecutions();
        settleRuns();
        foldFileNotices();
        QList<ConversationRow> result;
        result.reserve(m_rows.size() - m_removed.size());
        // Folded rows are skipped only here; phases 3 and 4 merely mark them, so that indices stay
        // valid while they run.
        for (qsizetype i = 0; i < m_rows.size(); ++i) {
            if (!m_removed.contains(i))
                result.append(std::move(m_rows[i]));
        }
        return result;
    }

private:
    //! Every row is appended here, so that `m_rowFacts` stays beside `m_rows`.
    void appendRow(ConversationRow row, const RunFacts& facts) {
        m_rows.append(std::move(row));
        m_rowFacts.append(&facts);
    }

    void plainRow(const ChatMessage& message, const RunFacts& facts, const EventIDs& ids) {
        appendRow({message, ids.set(), std::nullopt, std::nullopt}, facts);
    }

    // ---- Phase 1 ----

    void fold(const ChatMessage& m, const RunFacts& facts, const EventIDs& ids) {
        const auto run = facts.run();
        const auto& blocks = facts.blocks;
        const bool attached = facts.attachment.has_value();
        // Comes first because it also records ends that keep a row of their own; settleRuns()
        // needs them too.
        if (run && foldedEnd(m, facts, *run, attached, ids))
            return;
        if (!m_agents.contains(m.sender))
            return plainRow(m, facts, ids);
        if (auto approval =
                facts.hasApproval ? Approval::from(m, m_room.id, m_agents) : std::nullopt) {
            // The size before the append is the index of the row that plainRow() adds next, so the
            // request must be noted first.
            m_approvals.append({m_rows.size(), *approval});
            return plainRow(m, facts, ids);
        }
        // An approval's outcome belongs to the row of its request. If no earlier request matches,
        // the message goes on and becomes a plain row further down.
        if (isSettlingApproval(m, facts) && !attached && blocks.isEmpty() &&
            foldApprovalStatus(m, ids))
            return;
        // A lone confirmation may be the outcome of an earlier question, so that is tried first.
        // Otherwise the message asks, possibly several questions at once, and they all point to
        // its one row.
        if (hasBlockOfType(blocks, u"confirmation"_s)) {
            if (!attached && blocks.size() == 1 && foldQuestionStatus(m, ids))
                return;
            for (const auto& request : QuestionRequest::parse(m, m_room.id, m_agents))
                m_questions.append({m_rows.size(), request});
            return plainRow(m, facts, ids);
        }
        if (attached || facts.hasApproval)
            return plainRow(m, facts, ids);
        const auto& execution = facts.execution;
        const auto executionRun =
            execution ? content::string(*execution, u"run_id"_s) : std::nullopt;
        // The rows of this run may still be to come, so the message gets a row for now and
        // foldExecutions() decides whether it goes.
        if (executionRun && !executionRun->isEmpty() && blocks.isEmpty()) {
            m_executionMessages.append({&m, &facts});
            return plainRow(m, facts, ids);
        }
        const auto& segments = facts.segments;
        // Only a message that is a single process segment of a known run is folded; one that mixes
        // text with steps stays whole.
        if (segments.size() != 1 || !segments[0].process || !run)
            return plainRow(m, facts, ids);
        foldSteps(m, facts, ids, *run, *segments[0].process);
    }

    //! A bare completed end gives no row; its ids wait for the first row of its scope.
    bool foldedEnd(const ChatMessage& m, const RunFacts& facts, const QString& run, bool attached,
                   const EventIDs& ids) {
        const auto& blocks = facts.blocks;
        const auto& end = facts.end;
        if (!end)
            return false;
        const ProcessScope scope(m, facts, run);
        // A later end of the same scope replaces the earlier one, so the last one sets the final
        // status.
        m_runEnds.insert(scope, *end);
        if (!endsCompleted(*end) || blocks.size() != 1 || attached)
            return false;
        // settleRuns() hands these ids to the first row of the scope. Until then they are in no
        // row, and they are dropped if no such row appears.
        ids.addTo(m_pendingIDs[scope]);
        return true;
    }

    bool foldApprovalStatus(const ChatMessage& m, const EventIDs& ids) {
        // Searched from the newest request back, so when a request was posted again the outcome
        // goes to its latest row.
        for (auto it = m_approvals.crbegin(); it != m_approvals.crend(); ++it) {
            if (it->second.matches(m)) {
                ids.addTo(m_rows[it->first].eventIDs);
                return true;
            }
        }
        return false;
    }

    bool foldQuestionStatus(const ChatMessage& m, const EventIDs& ids) {
        // resolved() takes a list, and a list of just this message tells whether this very message
        // settles the question.
        const QList<ChatMessage> only{m};
        for (auto it = m_questions.crbegin(); it != m_questions.crend(); ++it) {
            if (it->second.resolved(only)) {
                ids.addTo(m_rows[it->first].eventIDs);
                return true;
            }
        }
        return false;
    }

    void foldSteps(const ChatMessage& m, const RunFacts& facts, const EventIDs& ids,
                   const QString& run, const RunProcess& process) {
        const qsizetype blockCount = facts.blocks.size();
        ProcessScope scope(m, facts, run);
        // Must run before any lookup by scope, because it may replace the scope with that of the
        // row being continued.
        continueEditedNotice(m, facts, run, scope);
        auto& known = m_stepRows[scope];
        qsizetype highest = -1;
        for (const auto& step : process.steps) {
            // A step seen before is updated in the row that first showed it, even if other rows
            // have followed; only a new step asks for a target. targetRow() leaves m_stepRows
            // alone, so `known` stays valid across the call.
            qsizetype target = known.value(step.id, -1);
            if (target < 0) {
                target = targetRow(m, facts, ids, scope);
                known.insert(step.id, target);
            }
            // Taken only after targetRow(), whose append may move the rows in memory.
            auto& row = m_rows[target];
            // Only a thinking step that is alone in its message and brings no start time gets an
            // interval worked out from the steps before it.
            const bool timed = step.thinking() && blockCount == 1 &&
                               !step.data().contains(u"started_at"_s) && row.process;
            if (!row.process)
                row.process = RunProcess();
            if (timed) {
                RunProcess::Step thought = step;
                setThinkingInterval(thought, *row.process, m.timestamp);
                row.process->append(thought);
            } else {
                row.process->append(step);
            }
            highest = std::max(highest, target);
        }
        // If the steps touched rows 3 and 5, row 5 takes the ids, so the message counts as read at
        // its furthest place.
        if (highest >= 0)
            addIDs(m_rows[highest].eventIDs, m);
    }

    qsizetype targetRow(const ChatMessage& m, const RunFacts& facts, const EventIDs& ids,
                        const ProcessScope& scope) {
        const qsizetype last = m_rows.size() - 1;
        // A process goes on only while its row is the last one. If it is row 4 and a plain message
        // became row 5, the next new step opens row 6. The test for `last >= 0` is needed because
        // in an empty list both sides are -1.
        if (m_processRow.value(scope, -1) == last && last >= 0)
            return last;
        appendRow({m, ids.set(), RunProcess(), std::nullopt}, facts);
        m_processRow.insert(scope, last + 1);
        // Indices are added in rising order, so the last entry is the latest row of the turn;
        // foldExecution() counts on that.
        m_turnRows[scope.turn].append(last + 1);
        return last + 1;
    }

    static void setThinkingInterval(RunProcess::Step& step, const RunProcess& process,
                                    qint64 time) {
        QList<JSONObject> data;
        data.reserve(process.steps.size());
        for (const auto& earlier : process.steps)
            data.append(earlier.data());
        // Works from the steps already in the row, so it must be called before the new one is
        // appended. When no interval can be derived, one that came with the step is removed.
        if (const auto interval = RunProcess::thoughtInterval(data, double(time)))
            step.insert(u"step_interval_ms"_s, *interval);
        else
            step.remove(u"step_interval_ms"_s);
    }

    //! A runtime that turns its first progress notice into the answer by editing it: later
    //! progress of the run folds into that row.
    void continueEditedNotice(const ChatMessage& m, const RunFacts& facts, const QString& run,
                              ProcessScope& scope) {
        if (!agentRuntime::editsNoticeIntoAnswer(run) || !facts.progressOnly || m_rows.isEmpty())
            return;
        const qsizetype last = m_rows.size() - 1;
        ConversationRow& row = m_rows[last];
        const ChatMessage& l = row.message;
        const RunFacts& lastFacts = *m_rowFacts[last];
        if (!isContinuable(l, lastFacts, m, facts, run))
            return;
        const ProcessScope candidate(l, lastFacts, run);
        // A supplement is a scope of its own, so its progress must not run into the row of another
        // part of the turn.
        if (candidate.supplement != scope.supplement)
            return;
        // The continued row is in no thread, so progress posted in a thread below it moves to the
        // main scope here. Later steps are then looked up and stored under that scope.
        scope = candidate;
        if (row.process)
            return;
        // Registers the row as if targetRow() had made it; otherwise the next step would open a
        // new row and execution statuses would miss this one.
        m_processRow.insert(scope, last);
        m_turnRows[scope.turn].append(last);
        row.process = RunProcess();
        if (l.latestID != l.id)
            row.processOrigin = l;
    }

    bool isContinuable(const ChatMessage& l, const RunFacts& facts, const ChatMessage& m,
                       const RunFacts& mFacts, const QString& run) const {
        // The progress may stand in no thread or in the one rooted at this very message, but not
        // in any other.
        if (l.sender != m.sender || facts.runID != run || facts.threadID ||
            (mFacts.threadID && *mFacts.threadID != l.id) || facts.attachment || facts.execution ||
            facts.hasApproval)
            return false;
        // The stored event tells what the message was at first, while its facts show it after an
        // edit. It must have begun as a progress notice of the same run.
        const auto first = m_room.events().constFind(l.id);
        if (first == m_room.events().cend() ||
            content::string(first->content, u"msgtype"_s) != wire::msgtype::notice ||
            !content::isTrue(first->content, wire::key::progressOnly) ||
            content::string(first->content, wire::key::runID) != run)
            return false;
        const auto& blocks = facts.blocks;
        if (!std::all_of(blocks.cbegin(), blocks.cend(), [](const JSONObject& block) {
                return content::string(block, u"type"_s) == u"text"_s;
            }))
            return false;
        // An unedited notice can always go on. An edited one must have become a finished answer:
        // text that is neither streaming, stopped nor empty.
        return l.latestID == l.id || (facts.msgtype == wire::msgtype::text && !facts.streaming &&
                                      !l.stopped && !l.body.isEmpty());
    }

    // ---- Phase 2 ----

    void foldExecutions() {
        QSet<QString> handled;
        // All executions are folded before any row is dropped, because m_turnRows still refers to
        // the rows by their phase 1 positions.
        for (const auto& [e, facts] : std::as_const(m_executionMessages)) {
            if (foldExecution(*e, *facts))
                handled.insert(e->id);
        }
        if (handled.isEmpty())
            return;
        qsizetype kept = 0;
        // Closes the gaps in place and moves rows and facts together: if row 1 of 0 to 3 goes,
        // rows 2 and 3 become 1 and 2. The test for `kept != i` avoids moving a row onto itself.
        for (qsizetype i = 0; i < m_rows.size(); ++i) {
            if (handled.contains(m_rows[i].id()))
                continue;
            if (kept != i) {
                m_rows[kept] = std::move(m_rows[i]);
                m_rowFacts[kept] = m_rowFacts[i];
            }
            ++kept;
        }
        m_rows.resize(kept);
        m_rowFacts.resize(kept);
    }

    bool foldExecution(const ChatMessage& e, const RunFacts& facts) {
        const JSONObject& x = *facts.execution;
        // fold() queued only executions with a non-empty run_id, so this value is there.
        const QString run = *content::string(x, u"run_id"_s);
        const auto status = content::string(x, u"status"_s);
        QStringList candidates;
        if (const auto messageRun = content::string(x, u"message_run_id"_s))
            candidates.append(*messageRun);
        // The same run can be known under up to three ids; they are tried in this order and the
        // first one with rows wins.
        candidates << run << agentRuntime::zudarRunID(m_room.id, run);
        for (const auto& candidate : candidates) {
            const auto rows = m_turnRows.constFind({e.sender, candidate, facts.threadID});
            if (rows == m_turnRows.cend())
                continue;
            // The status applies to each process row of the turn, whatever its supplement, but the
            // ids go to the last row only.
            for (const auto index : *rows) {
                if (m_rows[index].process)
                    m_rows[index].process->status = status;
            }
            addIDs(m_rows[rows->last()].eventIDs, e);
            return true;
        }
        const auto messageID = content::string(x, u"message_id"_s);
        if (status == u"completed"_s && messageID &&
            foldIntoAnswered(e, facts, *messageID, candidates))
            return true;
        // The run's end is already known, so a leftover "running" must not stand as a row of its
        // own. Its ids wait for settleRuns(), like those of a bare end.
        if (status == u"running"_s || status == u"stopping"_s) {
            for (const auto& candidate : candidates) {
                const ProcessScope scope(e, facts, candidate);
                if (m_runEnds.contains(scope)) {
                    addIDs(m_pendingIDs[scope], e);
                    return true;
                }
            }
        }
        // A completed progress notice that names no message has nothing more to show: its row
        // goes, and no other row takes its ids.
        return status == u"completed"_s && facts.progressOnly &&
               facts.msgtype == wire::msgtype::notice && !x.contains(u"message_id"_s);
    }

    bool foldIntoAnswered(const ChatMessage& e, const RunFacts& eFacts, const QString& messageID,
                          const QStringList& candidates) {
        for (qsizetype i = m_rows.size() - 1; i >= 0; --i) {
            ConversationRow& row = m_rows[i];
            if (!row.eventIDs.contains(messageID))
                continue;
            const ChatMessage& answered = row.message;
            const RunFacts& facts = *m_rowFacts[i];
            // The newest row holding the event decides alone: if it is not a finished answer of
            // the same agent, thread and run, the search ends here and older rows are not tried.
            if (answered.sender != e.sender || facts.threadID != eFacts.threadID ||
                facts.execution || facts.streaming || answered.body.isEmpty() || !facts.runID ||
                !candidates.contains(*facts.runID))
                return false;
            addIDs(row.eventIDs, e);
            return true;
        }
        return false;
    }

    // ---- Phase 3 ----

    void settleRuns() {
        // Progress rows of each scope that still wait for the reply that will absorb them.
        QHash<ProcessScope, QList<qsizetype>> progressRows;
        for (qsizetype j = 0; j < m_rows.size(); ++j) {
            ConversationRow& row = m_rows[j];
            const RunFacts& facts = *m_rowFacts[j];
            const auto run = facts.run();
            if (!run)
                continue;
            const ProcessScope scope(row.message, facts, *run);
            if (const auto pending = m_pendingIDs.constFind(scope);
                pending != m_pendingIDs.cend()) {
                // Erased after use, so only the first row of the scope gets the ids and no event
                // appears in two rows.
                row.eventIDs.unite(*pending);
                m_pendingIDs.erase(pending);
            }
            // A failure or stop already reported by an execution outranks the run's end; any other
            // status is replaced by it.
            if (const auto end = m_runEnds.constFind(scope);
                end != m_runEnds.cend() && row.process && row.process->status != u"failed"_s &&
                row.process->status != u"stopped"_s)
                row.process->status = runEndStatus(*end);
            if (row.process && facts.progressOnly) {
                progressRows[scope].append(j);
                continue;
            }
            // The first row that is not mere progress closes the collection, whether or not it is
            // a published reply. If it is not, the progress rows gathered so far stay as they are.
            const QList<qsizetype> listed = progressRows.take(scope);
            if (!listed.isEmpty() && row.message.publishedRunReply(facts.blocks, facts.streaming))
                collapseIntoReply(j, listed);
        }
    }

    void collapseIntoReply(qsizetype reply, const QList<qsizetype>& listed) {
        RunProcess combined;
        // Steps are joined in row order, and the last row that has a status sets the combined one.
        for (const auto index : listed) {
            const auto& process = *m_rows[index].process;
            for (const auto& step : process.steps)
                combined.append(step);
            if (process.status)
                combined.status = process.status;
            m_rows[reply].eventIDs.unite(m_rows[index].eventIDs);
            m_removed.insert(index);
        }
        // Keeps the message of the first progress row, since that row itself disappears from the
        // result.
        m_rows[reply].processOrigin = m_rows[listed.first()].message;
        m_rows[reply].process = combined;
    }

    // ---- Phase 4 ----

    void foldFileNotices() {
        QHash<QString, qsizetype> notices;
        for (qsizetype j = 0; j < m_rows.size(); ++j) {
            const ChatMessage& message = m_rows[j].message;
            if (!m_agents.contains(message.sender) || m_removed.contains(j))
                continue;
            if (const auto file = noticedFile(message, *m_rowFacts[j])) {
                // A second notice for the same file replaces the first, so the attachment is
                // matched with the nearest one before it.
                notices.insert(message.sender + u'/' + *file, j);
                continue;
            }
            const auto& name = m_rowFacts[j]->attachment;
            if (!name)
                continue;
            // The notice is used up even if it turns out too old, so a later attachment of that
            // name cannot claim it.
            const qsizetype notice = takeOr(notices, message.sender + u'/' + *name);
            // The limit is inclusive: for a notice at 1000, an attachment at 31000 absorbs it and
            // one at 31001 leaves it as a row.
            if (notice >= 0 && message.timestamp - m_rows[notice].message.timestamp <= 30000) {
                m_rows[j].eventIDs.unite(m_rows[notice].eventIDs);
                m_removed.insert(notice);
            }
        }
    }

    const ChatRoom& m_room;
    const QSet<QString>& m_agents;
    QList<ConversationRow> m_rows;
    //! The run facts of each row's `message`, by row index.
    QList<const RunFacts*> m_rowFacts;
    // Each request with the index of its row; read in phase 1 only, before rows move.
    QList<std::pair<qsizetype, Approval>> m_approvals;
    QList<std::pair<qsizetype, QuestionRequest>> m_questions;
    QList<std::pair<const ChatMessage*, const RunFacts*>> m_executionMessages;
    QHash<ProcessScope, RunEnd> m_runEnds;
    // Ids of events that have no row, waiting for the first row of their scope.
    QHash<ProcessScope, EventIDSet> m_pendingIDs;
    // The latest process row of each scope, which targetRow() extends while it is last.
    QHash<ProcessScope, qsizetype> m_processRow;
    QHash<ChatRoom::RunKey, QList<qsizetype>> m_turnRows;
    // For each scope, the row that first showed a step, by step id.
    QHash<ProcessScope, QHash<QString, qsizetype>> m_stepRows;
    // Rows folded away in phases 3 and 4, by their index after phase 2.
    QSet<qsizetype> m_removed;
};

} // namespace

QList<ConversationRow> conversationRows(const ChatRoom& room, const QSet<QString>& agents,
                                        const std::optional<QString>& thread) {
    // Held in a local because the builder points into its messages and facts until build()
    // returns.
    const auto visible = room.visibleWithFacts(false);
    return ConversationBuilder(room, agents)
        .build(visible.visible.messages, visible.facts, visible.visible.sources, thread);
}

namespace {

//! The fully-read marker's event as its row names it, while a newer message follows it.
std::optional<QString> shownMarker(const ChatRoom& room) {
    // A marker at the latest event leaves nothing unread, and one whose event is not stored cannot
    // be placed by time.
    const auto& fullyRead = room.fullyRead;
    if (!fullyRead || room.latestEventID() == fullyRead || !room.events().contains(*fullyRead))
        return std::nullopt;
    return room.canonicalID(*fullyRead);
}

} // namespace

std::optional<QString> firstUnreadRow(const ChatRoom& room, const QSet<QString>& agents) {
    // Checked before the rows are built, so a room without a shown marker skips that work.
    if (!shownMarker(room))
        return std::nullopt;
    return firstUnreadRow(room, conversationRows(room, agents));
}

std::optional<QString> firstUnreadRow(const ChatRoom& room, const QList<ConversationRow>& rows) {
    const std::optional<QString> shown = shownMarker(room);
    if (!shown)
        return std::nullopt;
    // shownMarker() has made sure that fullyRead is set and its event stored, so both dereferences
    // hold.
    const double markedAt = room.events().constFind(*room.fullyRead)->timestamp();
    // The marker may sit on a message that was folded away, so rows are searched by all their
    // event ids and not just their own id.
    const auto markerRow =
        std::find_if(rows.cbegin(), rows.cend(),
                     [&](const ConversationRow& row) { return row.eventIDs.contains(*shown); });
    if (markerRow == rows.cend())
        return std::nullopt;
    // A row placed after the marker can still be older: with the marker at 5000, a row at 4900 is
    // passed over and one at 5000 is the first unread.
    const auto unread = std::find_if(markerRow + 1, rows.cend(), [&](const ConversationRow& row) {
        return double(row.message.timestamp) >= markedAt;
    });
    return unread == rows.cend() ? std::nullopt : std::optional<QString>(unread->id());
}

// A message of someone who is no agent, without a run, is a row of its own that no later pass
// folds; it changes no earlier row.
std::optional<QList<ConversationRow>> appendedRows(const ChatRoom& room, const QUuid& revision,
                                                   const QSet<QString>& agents,
                                                   const std::optional<QString>& thread) {
    const auto added = room.plainAppends(revision);
    // No result means the caller has to build the rows anew; an empty list means there is nothing
    // to add, for example when the new messages belong to another thread.
    if (!added)
        return std::nullopt;
    QList<ConversationRow> rows;
    for (const ChatMessage& message : *added) {
        // An agent's message may fold into earlier rows, so a single one rules out the short cut
        // for the whole batch.
        if (agents.contains(message.sender))
            return std::nullopt;
        if (!thread || message.id == *thread || message.threadID() == thread)
            rows.append({message, {message.id, message.latestID}, std::nullopt, std::nullopt});
    }
    return rows;
}
