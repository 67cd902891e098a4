/*
 * Derives a room's displayed messages from its stored events and answers questions about
 * redactions, edits and missing originals. A derivation passes over the events three times: stops
 * are recorded first, because they decide which edits count, then the newest valid edit of each
 * message, then the messages themselves. The events lie in a hash, so no step may rely on their
 * order. The in-place updates made during ingestion must give the same list as this derivation.
 * adoptEvents takes over a room's cached events and adds the ones held beyond them.
 */
#include "Room/ChatRoom.h"

#include "Wire/AgentRuntimes.h"
#include "Wire/WireNames.h"
#include "JSON/JSONContent.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

using Events = QHash<QString, MatrixEvent>;

// Several reports can stop the same run or message; the earliest counts, so 500 followed by 300
// gives 300.
void keepEarliest(QHash<QString, double>& stops, const QString& key, double time) {
    auto it = stops.find(key);
    if (it == stops.end())
        stops.insert(key, time);
    else
        *it = std::min(*it, time);
}

//! One derivation of a room's displayed messages: stop records, latest edits, then messages.
class Derivation {
public:
    // Room and events are held by reference and must outlive the object; m_latestEdits also points
    // into the hash, which must not change meanwhile.
    Derivation(const QString& room, const Events& events, QSet<QString> removed)
        : m_room(room), m_events(events), m_removed(std::move(removed)) {}

    QList<ChatMessage> messages() {
        for (const auto& event : m_events)
            recordStop(event);
        for (const auto& event : m_events)
            recordEdit(event);
        QList<ChatMessage> result;
        result.reserve(m_events.size());
        for (const auto& event : m_events) {
            if (auto message = build(event))
                result.append(std::move(*message));
        }
        // Timestamp first, then id, so that equal times give the same list whatever the hash
        // order. positionOf searches by this order.
        std::stable_sort(result.begin(), result.end(), [](const auto& a, const auto& b) {
            return a.timestamp != b.timestamp ? a.timestamp < b.timestamp : a.id < b.id;
        });
        return result;
    }

private:
    bool removed(const QString& id) const { return m_removed.contains(id); }

    const MatrixEvent* byID(const QString& id) const {
        const auto it = m_events.constFind(id);
        return it == m_events.cend() ? nullptr : &*it;
    }

    //! The message a stop report names, resolved through an edit to the message it replaces.
    std::optional<QString> stoppedMessage(const JSONObject& execution,
                                          const QString& sender) const {
        // A message_id decides even if it is not a string; message_run_id is read only when that
        // key is absent.
        const auto target = execution.contains(u"message_id"_s)
                                ? content::string(execution, u"message_id"_s)
                                : content::string(execution, u"message_run_id"_s);
        if (!target || removed(*target))
            return std::nullopt;
        const auto* named = byID(*target);
        // A report can stop only a message of its own sender.
        if (!named || named->type != wire::event::message || named->sender != sender)
            return std::nullopt;
        // If the report names edit $e, which replaces $m, the result is $m. Stops are kept under
        // the original's id, where stopTime looks for them.
        const QString id = named->replacementID().value_or(*target);
        const auto* message = byID(id);
        if (!message || message->sender != sender)
            return std::nullopt;
        return id;
    }

    void recordStop(const MatrixEvent& event) {
        if (removed(event.id()) || event.type != wire::event::message || event.content.isEmpty() ||
            event.replacementID() || !event.sender)
            return;
        const auto* execution = content::object(event.content, wire::key::execution);
        if (!execution || content::string(*execution, u"status"_s) != QStringLiteral("stopped"))
            return;
        const auto run = content::string(*execution, u"run_id"_s);
        if (!run || run->isEmpty())
            return;
        const double time = event.timestamp();
        // The run is recorded below even if no message could be resolved, so messages that carry
        // only the run are stopped too.
        if (const auto message = stoppedMessage(*execution, *event.sender))
            keepEarliest(m_messageStops, *message, time);
        // The run is filed under each id by which a message may refer to it.
        QStringList keys{*run, agentRuntime::zudarRunID(m_room, *run)};
        if (const auto messageRun = content::string(*execution, u"message_run_id"_s))
            keys.append(*messageRun);
        // The sender is part of the key, so that equal run ids of different senders stay apart:
        // run r1 of @a becomes "@a/r1".
        for (const auto& key : keys)
            keepEarliest(m_runStops, *event.sender + '/' + key, time);
    }

    // Looks for a stop naming the message first and for one of its run second. An edit is looked
    // up under the id of its original.
    std::optional<double> stopTime(const MatrixEvent& event) const {
        const auto key = event.replacementID() ? event.replacementID() : event.event_id;
        if (key) {
            if (const auto it = m_messageStops.constFind(*key); it != m_messageStops.cend())
                return *it;
        }
        if (m_runStops.isEmpty())
            return std::nullopt;
        // An edit's run is read from its new content. If that names none, the result is empty and
        // the callers turn to the original.
        const auto* edited = content::object(event.content, wire::key::newContent);
        const auto run = edited ? Relations(*edited).run()
                                : event.relations.read(event.content,
                                                       [](const Relations& r) { return r.run(); });
        if (!run)
            return std::nullopt;
        const auto it = m_runStops.constFind(event.sender.value_or(QString()) + '/' + *run);
        return it == m_runStops.cend() ? std::nullopt : std::optional<double>(*it);
    }

    void recordEdit(const MatrixEvent& edit) {
        const auto original = edit.replacementID();
        if (!original || !edit.event_id || removed(*edit.event_id) ||
            edit.type != wire::event::message || !edit.sender ||
            !content::object(edit.content, wire::key::newContent))
            return;
        const auto* first = byID(*original);
        if (!first || first->sender != edit.sender)
            return;
        // The edit's own stop takes precedence over that of the original.
        auto stop = stopTime(edit);
        if (!stop)
            stop = stopTime(*first);
        // An edit made after the stop is ignored: with a stop at 1000, one at 1200 is dropped and
        // one at 1000 still counts.
        if (stop && edit.timestamp() > *stop)
            return;
        const auto current = m_latestEdits.constFind(*original);
        // The comparison makes the result independent of the order in which the edits are visited.
        if (current == m_latestEdits.cend() || edit.supersedes(**current))
            m_latestEdits.insert(*original, &edit);
    }

    bool displays(const MatrixEvent& event) const {
        return event.event_id && !removed(*event.event_id) && event.showsAlone();
    }

    std::optional<ChatMessage> build(const MatrixEvent& event) const {
        if (!displays(event))
            return std::nullopt;
        // Null when the message has no valid edit, and it is then shown in its original form.
        const MatrixEvent* edit = m_latestEdits.value(*event.event_id);
        ChatMessage message = ChatMessage::shown(event, edit);
        const auto stop = edit && stopTime(*edit) ? stopTime(*edit) : stopTime(event);
        if (!stop)
            return message;
        // A message begun after the stop is left out while it is streaming or only a preview. Any
        // other message of the stopped run is shown and marked as stopped.
        if (event.timestamp() > *stop &&
            (message.streaming() || content::isTrue(message.content, wire::key::answerPreview)))
            return std::nullopt;
        message.stopped = true;
        return message;
    }

    const QString& m_room;
    const Events& m_events;
    const QSet<QString> m_removed;
    QHash<QString, double> m_messageStops;
    QHash<QString, double> m_runStops;
    QHash<QString, const MatrixEvent*> m_latestEdits;
};

} // namespace

// Goes through all stored events on each call, so callers that test several ids keep the result.
QSet<QString> ChatRoom::removedIDs() const {
    QSet<QString> removed;
    for (const auto& event : m_events) {
        if (event.type != wire::event::redaction)
            continue;
        if (const auto id = event.redactedID())
            removed.insert(*id);
    }
    return removed;
}

QList<ChatMessage> ChatRoom::deriveMessages() const {
    return Derivation(id, m_events, removedIDs()).messages();
}

const QList<ChatMessage> ChatRoom::messages() const {
    // Without a cached list this derives one on each call and does not keep it.
    return m_cachedMessages ? m_cachedMessages->messages : deriveMessages();
}

bool ChatRoom::wasRedacted(const QString& id) const {
    if (removedIDs().contains(id))
        return true;
    // A stored message with empty content counts as redacted even if no redaction for it is held.
    const auto event = m_events.constFind(id);
    return event != m_events.cend() && event->type == wire::event::message &&
           event->content.isEmpty();
}

// Maps an edit's id to the message it replaces and any other id to itself. The result is empty
// when that message is not displayed.
std::optional<QString> ChatRoom::canonicalID(const QString& id) const {
    const auto it = m_events.constFind(id);
    if (it == m_events.cend())
        return std::nullopt;
    QString candidate = id;
    const auto target = it->replacementID();
    if (target && *target != id) {
        const auto replaced = m_events.constFind(*target);
        // The edit must meet the basic conditions of recordEdit: a message by the original's
        // sender, with new content and not redacted.
        if (it->type != wire::event::message || !it->sender || replaced == m_events.cend() ||
            replaced->sender != it->sender ||
            !content::object(it->content, wire::key::newContent) || removedIDs().contains(id))
            return std::nullopt;
        candidate = *target;
    }
    const auto list = messages();
    const bool shown = std::any_of(list.cbegin(), list.cend(),
                                   [&](const ChatMessage& m) { return m.id == candidate; });
    return shown ? std::optional<QString>(candidate) : std::nullopt;
}

// Maps each absent original to the senders of its edits. Originals or edits that were redacted are
// left out, as fetching them would show nothing.
QHash<QString, QSet<QString>> ChatRoom::missingOriginals() const {
    const auto removed = removedIDs();
    QHash<QString, QSet<QString>> missing;
    for (const auto& event : m_events) {
        const auto original = event.replacementID();
        if (event.type != wire::event::message || !original || !original->startsWith('$') ||
            m_events.contains(*original) || !event.sender || !event.event_id ||
            !content::object(event.content, wire::key::newContent) || removed.contains(*original) ||
            removed.contains(*event.event_id))
            continue;
        // Edits by several senders can name the same original; restoreOriginals accepts it from
        // any of them.
        missing[*original].insert(*event.sender);
    }
    return missing;
}

QStringList ChatRoom::missingEditRoots() const {
    QStringList roots = missingOriginals().keys();
    // The hash gives its keys in no fixed order; sorting makes the result repeatable.
    std::sort(roots.begin(), roots.end());
    return roots;
}

// The cached events come with their messages derived, usually on another thread; only the few
// events the room holds beyond them are stored one by one, each as ingestion stores it.
void ChatRoom::adoptEvents(ChatRoom cached) {
    if (!cached.m_cachedMessages)
        cached.ingest({});
    QList<MatrixEvent> own;
    // Keeps the events the cache lacks or holds in a different form. This must happen before
    // m_events is overwritten.
    for (auto it = m_events.cbegin(); it != m_events.cend(); ++it) {
        const auto known = cached.m_events.constFind(it.key());
        if (known == cached.m_events.cend() || !(*known == *it))
            own.append(*it);
    }
    m_events = std::move(cached.m_events);
    m_cachedMessages = std::move(cached.m_cachedMessages);
    // The reference tables describe the adopted events, so they move along with them; store()
    // below relies on them.
    m_referencedIDs = std::move(cached.m_referencedIDs);
    m_edits = std::move(cached.m_edits);
    m_hasStopReports = cached.m_hasStopReports;
    // These were computed from the old events.
    m_cachedVisible = {};
    m_cachedFacts.reset();
    for (MatrixEvent& event : own)
        store(event, &event);
    // The list survives if each event could be placed, otherwise it is derived. In both cases it
    // does not extend the earlier list, so no previous revision is given.
    if (m_cachedMessages)
        m_cachedMessages = CachedMessages{newRevision(), std::move(m_cachedMessages->messages),
                                          std::nullopt, 0, std::nullopt};
    else
        m_cachedMessages =
            CachedMessages{newRevision(), deriveMessages(), std::nullopt, 0, std::nullopt};
    // store() may have set these, and the next batch would take them for its own changes.
    m_appended = false;
    m_rewritten = false;
}
