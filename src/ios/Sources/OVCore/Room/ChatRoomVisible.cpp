#include "Room/ChatRoom.h"

#include "Room/MessageAttachment.h"
#include "Room/RunContent.h"
#include "Wire/AgentRuntimes.h"
#include "Wire/WireNames.h"
#include "JSON/JSONContent.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

//! One answer of an agent: the turn and the supplement it answers.
struct AnswerKey {
    ChatRoom::RunKey turn;
    std::optional<QString> supplement;

    bool operator==(const AnswerKey&) const = default;
    friend size_t qHash(const AnswerKey& key, size_t seed = 0) {
        return qHashMulti(seed, key.turn, key.supplement.value_or(QString()));
    }
};

ChatRoom::RunKey turnOf(const ChatMessage& message, const QString& run) {
    return {message.sender, run, message.threadID()};
}

AnswerKey answerKeyOf(const ChatMessage& message, const QString& run) {
    const auto* content = content::object(message.content, wire::key::run);
    auto supplement = content ? content::string(*content, u"supplement_event_id"_s) : std::nullopt;
    if (supplement && !supplement->startsWith(u'$'))
        supplement.reset();
    return {turnOf(message, run), supplement};
}

bool isAnswerSegment(const ChatMessage& message, const RunFacts& facts) {
    const auto& blocks = facts.blocks;
    return content::isTrue(message.content, wire::key::answerSegment) &&
           content::isTrue(message.content, wire::key::answerPreview) && facts.streaming &&
           !facts.attachment && blocks.size() == 1 &&
           content::string(blocks.first(), u"type"_s) == QStringLiteral("text");
}

//! "com.orvanta.execution" with a string "run_id": the key sender/run_id and its state.
std::optional<QString> executionKey(const ChatMessage& message) {
    const auto* state = content::object(message.content, wire::key::execution);
    const auto run = state ? content::string(*state, u"run_id"_s) : std::nullopt;
    return run ? std::optional<QString>(message.sender + u'/' + *run) : std::nullopt;
}

struct Tables {
    QHash<ChatRoom::RunKey, QString> finals;
    //! Segment message indices per answer, oldest first; keys in order of first segment.
    QHash<AnswerKey, QList<qsizetype>> segments;
    QList<AnswerKey> segmentOrder;
    QHash<QString, QString> wakeRuns;
    //! Execution key → (phase rank, message id) of the message that stands for it.
    QHash<QString, std::pair<int, QString>> bestStates;
};

Tables collect(const QList<ChatMessage>& messages, const QList<RunFacts>& facts,
               const QString& room) {
    Tables tables;
    for (qsizetype i = 0; i < messages.size(); ++i) {
        const ChatMessage& message = messages[i];
        if (const auto run = facts[i].run()) {
            if (message.finalAnswer(facts[i].blocks, facts[i].streaming)) {
                tables.finals.insert(turnOf(message, *run), message.id);
            } else if (isAnswerSegment(message, facts[i])) {
                const AnswerKey key = answerKeyOf(message, *run);
                if (!tables.segments.contains(key))
                    tables.segmentOrder.append(key);
                tables.segments[key].append(i);
            }
        }
        if (message.assistantWake())
            tables.wakeRuns.insert(agentRuntime::zudarRunID(room, message.id), message.sender);
        if (const auto key = executionKey(message)) {
            const auto* state = content::object(message.content, wire::key::execution);
            const int rank = executionPhaseRank(content::string(*state, u"status"_s));
            const auto best = tables.bestStates.constFind(*key);
            if (best == tables.bestStates.cend() || best->first < rank)
                tables.bestStates.insert(*key, {rank, message.id});
        }
    }
    return tables;
}

bool isEmpty(const ChatMessage& message, const RunFacts& facts) {
    return message.body.isEmpty() && facts.blocks.isEmpty() && !facts.execution &&
           !facts.attachment && !facts.hasApproval &&
           !message.content.contains(wire::key::answerPreview);
}

bool isStop(const ChatMessage& message) {
    const auto* control = content::object(message.content, wire::key::control);
    return content::isNonEmptyObject(control) &&
           content::string(*control, u"action"_s) == QStringLiteral("stop");
}

class Visibility {
public:
    Visibility(const Tables& tables, bool mergeTools) : m_tables(tables), m_merge(mergeTools) {}

    bool shown(const ChatMessage& message, const RunFacts& facts) {
        if (message.assistantWake() || wokenProgress(message, facts) || isEmpty(message, facts) ||
            isStop(message))
            return false;
        if (const auto key = executionKey(message)) {
            const auto best = m_tables.bestStates.constFind(*key);
            return best != m_tables.bestStates.cend() && best->second == message.id;
        }
        const auto run = facts.run();
        if (!run)
            return true;
        if (m_merge) {
            if (const auto decided = toolDecision(message, facts.blocks, *run))
                return *decided;
        }
        if (content::isTrue(message.content, wire::key::answerPreview)) {
            if (m_tables.finals.contains(turnOf(message, *run)))
                return false;
            return insertNew(m_seenAnswers, answerKeyOf(message, *run));
        }
        return true;
    }

private:
    template <class Set, class Key> static bool insertNew(Set& set, const Key& key) {
        if (set.contains(key))
            return false;
        set.insert(key);
        return true;
    }

    bool wokenProgress(const ChatMessage& message, const RunFacts& facts) const {
        const auto& run = facts.runID;
        const auto waker = run ? m_tables.wakeRuns.constFind(*run) : m_tables.wakeRuns.cend();
        return waker != m_tables.wakeRuns.cend() && *waker == message.sender &&
               content::isTrue(message.content, wire::key::progressOnly) &&
               !message.content.contains(wire::key::assistantReminder);
    }

    //! A bare completed end is hidden; of several messages about one tool call the newest stays.
    std::optional<bool> toolDecision(const ChatMessage& message, const QList<JSONObject>& blocks,
                                     const QString& run) {
        if (blocks.size() != 1)
            return std::nullopt;
        const auto end = runEndOf(blocks.first());
        if (end && endsCompleted(*end) && !attachmentName(message))
            return false;
        const auto call = content::string(blocks.first(), u"tool_call_id"_s);
        if (content::string(blocks.first(), u"type"_s) == QStringLiteral("tool_call") && call &&
            !call->isEmpty())
            return insertNew(m_seenCalls, message.sender + u'/' + run + u'/' + *call);
        return std::nullopt;
    }

    const Tables& m_tables;
    bool m_merge;
    QSet<QString> m_seenCalls;
    QSet<AnswerKey> m_seenAnswers;
};

QString mergedText(const QList<ChatMessage>& messages, const QList<qsizetype>& segments) {
    QStringList bodies;
    for (const auto index : segments)
        bodies.append(messages[index].body);
    return bodies.join(u'\n').trimmed();
}

ChatMessage mergedSegments(const QList<ChatMessage>& messages, const QList<qsizetype>& segments) {
    const ChatMessage& newest = messages[segments.last()];
    const QString text = mergedText(messages, segments);
    JSONObject run = *content::object(newest.content, wire::key::run);
    run.insert(u"blocks"_s, JSONArray{JSONObject{{"type", "text"}, {"text", text}}});
    ChatMessage merged = newest;
    merged.body = text;
    merged.stopped = false;
    merged.recoveredTiming.clear();
    merged.content.insert(u"body"_s, text);
    merged.content.insert(wire::key::run, run);
    merged.keepRelations();
    return merged;
}

} // namespace

// No run, execution, wake-up, stop or emptiness: nothing of it enters the tables that decide how
// other messages show, and it shows itself.
bool ChatRoom::showsAlone(const ChatMessage& message) {
    const RunFacts facts(message);
    return !facts.runID && !message.assistantWake() &&
           !message.content.contains(wire::key::execution) && !isEmpty(message, facts) &&
           !isStop(message);
}

std::optional<QList<ChatMessage>> ChatRoom::plainAppends(const QUuid& revision) const {
    if (!m_cachedMessages || m_cachedMessages->previous != revision)
        return std::nullopt;
    const QList<ChatMessage> added = m_cachedMessages->messages.mid(m_cachedMessages->appendedFrom);
    if (!std::all_of(added.begin(), added.end(), &ChatRoom::showsAlone))
        return std::nullopt;
    return added;
}

namespace {

void appendFacts(QList<RunFacts>& facts, const QList<ChatMessage>& messages, qsizetype from) {
    facts.reserve(messages.size());
    for (qsizetype i = from; i < messages.size(); ++i)
        facts.append(RunFacts(messages[i]));
}

} // namespace

QList<RunFacts> ChatRoom::messageFacts() const {
    const auto revision = messageRevision();
    QList<RunFacts> facts;
    if (!revision) {
        appendFacts(facts, messages(), 0);
        return facts;
    }
    auto& cached = m_cachedFacts;
    if (cached && cached->revision == *revision)
        return cached->facts;
    // A list that only gained messages keeps the facts of those it had.
    qsizetype from = 0;
    if (cached && m_cachedMessages->previous == cached->revision &&
        cached->facts.size() == m_cachedMessages->appendedFrom) {
        facts = std::move(cached->facts);
        from = m_cachedMessages->appendedFrom;
    }
    appendFacts(facts, m_cachedMessages->messages, from);
    cached = CachedFacts{*revision, facts};
    return facts;
}

ChatRoom::VisibleMessages ChatRoom::visibleMessages(bool mergeTools) const {
    return visibleWithFacts(mergeTools).visible;
}

ChatRoom::CachedVisible ChatRoom::visibleWithFacts(bool mergeTools) const {
    const auto revision = messageRevision();
    if (!revision)
        return deriveVisible(mergeTools);
    auto& cached = m_cachedVisible[mergeTools ? 1 : 0];
    if (cached && cached->revision != *revision) {
        if (const auto added = plainAppends(cached->revision)) {
            cached->revision = *revision;
            cached->visible.messages.append(*added);
            appendFacts(cached->facts, cached->visible.messages,
                        cached->visible.messages.size() - added->size());
        }
    }
    if (!cached || cached->revision != *revision)
        cached = deriveVisible(mergeTools);
    return *cached;
}

ChatRoom::CachedVisible ChatRoom::deriveVisible(bool mergeTools) const {
    const QList<ChatMessage> all = messages();
    const QList<RunFacts> facts = messageFacts();
    const Tables tables = collect(all, facts, id);
    Visibility visibility(tables, mergeTools);
    QList<bool> shown(all.size(), false);
    for (qsizetype i = all.size() - 1; i >= 0; --i)
        shown[i] = visibility.shown(all[i], facts[i]);

    CachedVisible derived{messageRevision().value_or(QUuid()), {}, {}};
    VisibleMessages& result = derived.visible;
    QHash<qsizetype, ChatMessage> replacements;
    for (const auto& key : tables.segmentOrder) {
        const auto& segments = tables.segments[key];
        const auto final = tables.finals.constFind(key.turn);
        const bool hasFinal = final != tables.finals.cend();
        const QString shownID = hasFinal ? *final : all[segments.last()].id;
        auto& sources = result.sources[shownID];
        for (const auto index : segments)
            sources.unite({all[index].id, all[index].latestID});
        if (hasFinal || segments.size() < 2 ||
            !content::object(all[segments.last()].content, wire::key::run))
            continue;
        replacements.insert(segments.last(), mergedSegments(all, segments));
    }
    const qsizetype count = std::count(shown.cbegin(), shown.cend(), true);
    if (count == all.size() && replacements.isEmpty()) {
        // Every message shows as it is: the lists are shared with the room's, not copied.
        result.messages = all;
        derived.facts = facts;
        return derived;
    }
    result.messages.reserve(count);
    derived.facts.reserve(count);
    for (qsizetype i = 0; i < all.size(); ++i) {
        if (!shown[i])
            continue;
        const auto replaced = replacements.constFind(i);
        if (replaced == replacements.cend()) {
            result.messages.append(all[i]);
            derived.facts.append(facts[i]);
        } else {
            result.messages.append(*replaced);
            derived.facts.append(RunFacts(*replaced));
        }
    }
    return derived;
}

QList<ChatMessage> ChatRoom::timeline() const {
    return visibleMessages(true).messages;
}

std::optional<ChatMessage> ChatRoom::lastDisplayMessage() const {
    const auto list = timeline();
    for (auto it = list.crbegin(); it != list.crend(); ++it) {
        if (it->body.isEmpty() || it->execution())
            continue;
        if (!content::isTrue(it->content, wire::key::progressOnly))
            return *it;
        const auto blocks = it->blocks();
        const bool substantive = std::any_of(blocks.cbegin(), blocks.cend(), [](const auto& b) {
            const auto type = content::string(b, u"type"_s);
            return type == QStringLiteral("text") || type == QStringLiteral("confirmation");
        });
        if (attachmentName(*it) || it->content.contains(wire::key::assistantReminder) ||
            substantive ||
            (blocks.isEmpty() && content::string(it->content, u"msgtype"_s) == wire::msgtype::text))
            return *it;
    }
    return std::nullopt;
}
