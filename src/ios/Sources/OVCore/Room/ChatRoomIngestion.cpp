/*
 * Takes batches of room events into a ChatRoom and keeps the displayed message list in step with
 * them. Each event first updates room state, then, if it has an id and a stored type, goes into
 * m_events. Before storing, a Placement is worked out: the list is edited in one place where the
 * outcome is certain, or dropped and derived once at the end of the batch. Member changes are
 * gathered and applied together after the loop. m_referencedIDs, m_edits and m_hasStopReports
 * summarise the stored events for these decisions, so they must be rebuilt whenever m_events is
 * replaced or trimmed.
 */
#include "Room/ChatRoom.h"

#include "Wire/WireNames.h"
#include "JSON/JSONContent.h"

#include <QVarLengthArray>

#include <algorithm>
#include <map>
#include <numeric>

using namespace Qt::StringLiterals;

namespace {

const QString kJoin = QStringLiteral("join");

// Views compare their lengths before their characters.
bool isStored(QStringView type) {
    // Only these types go into m_events; any other event affects room state or receipts and is
    // then left in the caller's list.
    return type == wire::event::message || type == wire::event::redaction ||
           type == wire::event::groupControl;
}

//! The event types that change room state other than the stored events.
enum class Kind { Other, PowerLevels, Avatar, Name, Encryption, Member, FullyRead, Session, Read };

// Every event of a batch is matched against these: a table of views compares lengths first, so
// a message matches none of them after a few instructions.
Kind kindOf(const QString& type) {
    static const std::pair<QStringView, Kind> kinds[] = {
        {wire::event::powerLevels, Kind::PowerLevels},
        {wire::event::avatar, Kind::Avatar},
        {wire::event::name, Kind::Name},
        {wire::event::encryption, Kind::Encryption},
        {wire::event::encrypted, Kind::Encryption},
        {wire::event::member, Kind::Member},
        {wire::event::fullyRead, Kind::FullyRead},
        {wire::event::sessionReceipt, Kind::Session},
        {wire::event::receipt, Kind::Read},
    };
    const QStringView view(type);
    for (const auto& [name, kind] : kinds) {
        if (name == view)
            return kind;
    }
    // Messages, redactions and group controls end here too; they are handled by store() rather
    // than by kind.
    return Kind::Other;
}

bool joins(const MatrixEvent& event) {
    return content::string(event.content, u"membership"_s) == kJoin;
}

bool isPlainMessage(const MatrixEvent& event) {
    return event.type == wire::event::message && !event.replacementID();
}

} // namespace

// Most batches of a sync reply hold a room's whole member list: built in user order, a map takes
// each member at its end instead of searching for its place.
struct ChatRoom::MemberChanges {
    // One member event of the batch. An empty name means that the user is not joined after it,
    // which is what applyMembers tests.
    struct Change {
        QString user;
        //! The display name (the user id when there is none) of a joined member.
        std::optional<QString> name;
        // Stays empty for a joined member without an avatar, and applyMembers then removes an
        // older one.
        std::optional<QString> avatar;
    };
    QVarLengthArray<Change, 32> list;

    // Records without touching the room, so several changes of one user stay in the list in batch
    // order. An event without a state key names no user and is skipped.
    void add(const MatrixEvent& event) {
        if (!event.state_key)
            return;
        const QString& user = *event.state_key;
        Change& change = list.emplace_back(Change{user, std::nullopt, std::nullopt});
        if (joins(event)) {
            change.name = content::string(event.content, u"displayname"_s).value_or(user);
            change.avatar = content::string(event.content, u"avatar_url"_s);
        }
    }
};

void ChatRoom::ingest(QList<MatrixEvent> events) {
    ingestTaking(events);
}

// Moves stored events out of the list when the caller holds it alone, and leaves the others in it
// in their old order. A shared list is only read, and its events are copied.
void ChatRoom::ingestTaking(QList<MatrixEvent>& events) {
    const std::optional<QUuid> before = messageRevision();
    // The list length before the batch, which becomes appendedFrom if messages are only added at
    // the end.
    const qsizetype count = before ? m_cachedMessages->messages.size() : 0;
    // Writing to a list shared with the caller would copy it whole first.
    const bool owned = events.isDetached();
    // The events left behind close up, so that the emptied ones hold no memory until the list is
    // freed.
    qsizetype left = 0;
    // Has to run before the loop, since store() moves events out and they could no longer be
    // counted.
    reserveFor(events);
    MemberChanges changes;
    for (qsizetype i = 0; i < events.size(); ++i) {
        // The const access keeps a shared list from being copied by the non-const operator[].
        const MatrixEvent& event = std::as_const(events)[i];
        // State is read before store(), which may move the event's contents away.
        ingestOne(event, changes);
        // left counts the events not stored. For state A, message B, state C: A stays at 0, B is
        // moved into the room, and C moves from 2 to 1, so the list is cut to two. The test left++
        // < i avoids moving an event onto itself.
        if (!store(event, owned ? &events[i] : nullptr) && owned && left++ < i)
            events[left - 1] = std::move(events[i]);
    }
    if (owned && left < events.size()) {
        events.resize(left);
        events.squeeze();
    }
    // Applied once per batch, so only the last change of each user reaches the maps.
    applyMembers(changes);
    // Either there was no list yet or some event asked for a derivation. However many events did
    // so, the list is derived once here, when all of them are stored.
    if (!m_cachedMessages) {
        m_cachedMessages =
            CachedMessages{newRevision(), deriveMessages(), std::nullopt, 0, std::nullopt};
    } else if (m_rewritten) {
        // This is tested before m_appended because a batch can do both, and then the old list is
        // no longer a prefix of the new one.
        m_cachedMessages->previous.reset();
        m_cachedMessages->appendedFrom = 0;
        m_cachedMessages->revision = newRevision();
    } else if (m_appended) {
        // Tells readers that the list of revision `before` is unchanged up to appendedFrom. With
        // 40 messages before and 3 appended, the new ones start at index 40. A batch that sets
        // neither flag keeps its revision.
        m_cachedMessages->previous = before;
        m_cachedMessages->appendedFrom = count;
        m_cachedMessages->revision = newRevision();
    }
    m_appended = false;
    m_rewritten = false;
}

void ChatRoom::ingestOne(const MatrixEvent& event, MemberChanges& changes) {
    const Kind kind = kindOf(event.type);
    switch (kind) {
    case Kind::PowerLevels:
        // An event without a state key fails this test. Comparing the content first keeps
        // accessRevision still when the same levels arrive again.
        if (event.state_key == QString() && event.content != powerLevels) {
            powerLevels = event.content;
            ++accessRevision;
        }
        break;
    case Kind::Avatar:
        // Assigned even when the event has no url, so such an event clears the avatar; an event
        // without a name, in contrast, keeps the old name.
        avatarURL = content::string(event.content, u"url"_s);
        break;
    case Kind::Name:
        if (const auto text = content::string(event.content, u"name"_s))
            name = *text;
        break;
    case Kind::Encryption:
        // Reached by the encryption setting as well as by any encrypted event, and no event
        // handled here turns it off again.
        encrypted = true;
        break;
    case Kind::Member:
        changes.add(event);
        break;
    case Kind::FullyRead:
        fullyRead = content::string(event.content, u"event_id"_s);
        break;
    default:
        break;
    }
    // Sees each event whatever its kind, before the two receipt kinds get their own handling.
    messageReceipts.ingest(event, id);
    if (kind == Kind::Session)
        ingestSessionReceipt(event);
    else if (kind == Kind::Read)
        ingestReadReceipts(event);
}

// Groups the changes by user, counts the membership changes in accessRevision and writes each
// user's last state to the maps.
void ChatRoom::applyMembers(MemberChanges& changes) {
    const auto& list = changes.list;
    if (list.isEmpty())
        return;
    // Sorted by user, then by place in the batch; indices move cheaper than the changes.
    QVarLengthArray<qsizetype, 32> order(list.size());
    std::iota(order.begin(), order.end(), 0);
    // Comparing the indices of equal users keeps their changes in batch order, although std::sort
    // is not stable. The user order must also match that of the maps, which are filled at their
    // end below.
    std::sort(order.begin(), order.end(), [&list](qsizetype a, qsizetype b) {
        const int byUser = list[a].user.compare(list[b].user);
        return byUser != 0 ? byUser < 0 : a < b;
    });
    // With no members known, nothing has to be looked up or removed, and the maps can be built
    // from sorted input.
    const bool fresh = members.isEmpty() && memberAvatars.isEmpty();
    std::map<QString, QString> names;
    std::map<QString, QString> avatars;
    for (auto first = order.cbegin(); first != order.cend();) {
        const QString& user = list[*first].user;
        const auto end = std::find_if(first, order.cend(),
                                      [&](qsizetype index) { return list[index].user != user; });
        // Someone joining or ceasing to be a member changes who may act.
        bool joined = !fresh && members.contains(user);
        // Counts each change of membership, not the net result: a member who leaves and rejoins in
        // one batch adds 2, while one who only changes the display name adds 0.
        for (auto it = first; it != end; ++it) {
            accessRevision += list[*it].name.has_value() != joined ? 1 : 0;
            joined = list[*it].name.has_value();
        }
        const auto& last = list[*std::prev(end)];
        // On a fresh list, a user whose last change is not a join is simply not added.
        if (fresh && last.name) {
            names.emplace_hint(names.end(), user, *last.name);
            if (last.avatar)
                avatars.emplace_hint(avatars.end(), user, *last.avatar);
        } else if (!fresh && last.name) {
            if (last.avatar)
                memberAvatars.insert(user, *last.avatar);
            else
                memberAvatars.remove(user);
            members.insert(user, *last.name);
        } else if (!fresh) {
            members.remove(user);
            memberAvatars.remove(user);
        }
        first = end;
    }
    if (fresh) {
        members = QMap(std::move(names));
        memberAvatars = QMap(std::move(avatars));
    }
}

void ChatRoom::ingestSessionReceipt(const MatrixEvent& event) {
    const QString status = content::string(event.content, u"status"_s).value_or(QString());
    const auto* relation = content::object(event.content, wire::key::relatesTo);
    // A missing status becomes an empty string here and fails like any unknown one. "received" and
    // "read" have the same effect: both show that the sender has the event.
    if (!content::isVersionOne(event.content) ||
        (status != QStringLiteral("received") && status != QStringLiteral("read")) ||
        !content::isNonEmptyObject(relation) ||
        content::string(*relation, u"rel_type"_s) != wire::event::sessionReceipt || !event.sender)
        return;
    if (const auto target = content::string(*relation, u"event_id"_s))
        receivedBy[*target].insert(*event.sender);
}

void ChatRoom::ingestReadReceipts(const MatrixEvent& event) {
    // The content maps event ids to readers; it is stored the other way round, with the reader as
    // key and the event as value. Entries that are not objects or hold no readers are passed over.
    for (auto it = event.content.cbegin(); it != event.content.cend(); ++it) {
        const auto* receipt = it->object();
        const auto* readers = receipt ? content::object(*receipt, wire::key::read) : nullptr;
        if (!readers)
            continue;
        for (auto reader = readers->cbegin(); reader != readers->cend(); ++reader)
            receipts.insert(reader.key(), it.key());
    }
}

// A batch as large as the list (a first sync, a history page) would otherwise leave it with up to
// twice the room it needs; smaller ones grow it as appending does.
// The stored events are sized once too: each growth of their hash moves every event in it.
void ChatRoom::reserveFor(const QList<MatrixEvent>& events) {
    // Uses the same test as store(). Repeated ids are counted too, so this is an upper bound.
    const qsizetype stored = std::count_if(events.cbegin(), events.cend(), [](const auto& event) {
        return event.event_id && isStored(event.type);
    });
    // Reserves only when the free room is too small: with capacity 100, 90 events and 20 to come,
    // 20 > 10 and room for 110 is made.
    if (stored > m_events.capacity() - m_events.size())
        m_events.reserve(m_events.size() + stored);
    if (!m_cachedMessages)
        return;
    auto& list = m_cachedMessages->messages;
    // With 50 messages, a batch of 60 reserves 110, while a batch of 10 leaves growth to the list.
    if (stored >= list.size() && stored > list.capacity() - list.size())
        list.reserve(list.size() + stored);
}

// Returns false, leaving the event untouched, when it has no id or is not of a stored type. With
// `owned` the event is moved from, otherwise `incoming` is copied.
bool ChatRoom::store(const MatrixEvent& incoming, MatrixEvent* owned) {
    if (!incoming.event_id || !isStored(incoming.type))
        return false;
    if (owned)
        owned->keepRelations();
    // Must come before the event is stored and its references noted: placementOf takes an id found
    // in m_events for a repeated event and asks for a derivation.
    const Placement placement = placementOf(incoming);
    // The key is copied first: `owned` may be `incoming` itself.
    const QString id = *incoming.event_id;
    // An event stored under the same id is replaced.
    MatrixEvent& event =
        owned ? *m_events.emplace(id, std::move(*owned)) : *m_events.emplace(id, incoming);
    // Every stored event has its relations read, however it was built.
    event.keepRelations();
    noteReferences(event);
    // The event is already in the hash, so the reference stays valid while the list is changed;
    // nothing below inserts into m_events.
    place(placement, event);
    return true;
}

// A new event changes the list in one place when no stored event refers to it and no stop report
// can reach it: the full derivation would give the same list.
ChatRoom::Placement ChatRoom::placementOf(const MatrixEvent& event) const {
    const QString& id = *event.event_id;
    // An empty Placement asks for a derivation. Without a list there is nothing to edit, and a
    // repeated id may change what was already shown.
    if (!m_cachedMessages || m_events.contains(id))
        return {};
    // A redaction or stop report naming this event came before it, so it may have to be hidden or
    // marked as stopped.
    if (m_referencedIDs.contains(id))
        return {};
    // Edits of this event arrived before it did.
    if (m_edits.contains(id))
        return originalPlacement(event);
    if (event.type == wire::event::redaction) {
        const auto target = event.redactedID();
        return target ? redactionPlacement(*target) : Placement{Placement::Unchanged};
    }
    if (const auto original = event.replacementID()) {
        return event.type == wire::event::message ? editPlacement(event, *original)
                                                  : Placement{Placement::Unchanged};
    }
    if (!event.showsAlone())
        return {Placement::Unchanged};
    // The event may itself be a stop report, or belong to a run that an earlier report has
    // stopped; only a derivation weighs the stop times.
    if (event.content.contains(wire::key::execution) ||
        (m_hasStopReports &&
         event.relations.read(event.content, [](const Relations& r) { return r.run(); })))
        return {};
    return {Placement::Insert, positionOf(toMilliseconds(event.timestamp()), id)};
}

// Without stop reports, a shown message that only edits name goes in with the newest of them that
// applies, as a derivation picks it.
ChatRoom::Placement ChatRoom::originalPlacement(const MatrixEvent& original) const {
    if (m_hasStopReports || !original.showsAlone() ||
        original.content.contains(wire::key::execution))
        return {};
    const QString& id = *original.event_id;
    // Runs over all edits noted for the id, because the hash keeps them in no useful order;
    // supersedes() decides between them.
    const MatrixEvent* newest = nullptr;
    const auto [first, last] = m_edits.equal_range(id);
    for (auto it = first; it != last; ++it) {
        // A redacted edit, one edited itself or one stored over is left to a derivation.
        const auto found = m_events.constFind(*it);
        if (found == m_events.cend() || m_referencedIDs.contains(*it) || m_edits.contains(*it) ||
            found->replacementID() != id)
            return {};
        const MatrixEvent& edit = *found;
        // The same conditions as recordEdit sets: an edit by another sender or without new content
        // does not count.
        if (edit.type != wire::event::message || !edit.sender || edit.sender != original.sender ||
            !content::object(edit.content, wire::key::newContent))
            continue;
        if (!newest || edit.supersedes(*newest))
            newest = &edit;
    }
    // An empty edit id tells place() to show the original as it is.
    return {Placement::Insert, positionOf(toMilliseconds(original.timestamp()), id),
            newest ? *newest->event_id : QString()};
}

ChatRoom::Placement ChatRoom::editPlacement(const MatrixEvent& edit,
                                            const QString& original) const {
    // A stop can void an edit that comes after it, which is decided by the derivation.
    if (m_hasStopReports)
        return {};
    const auto first = m_events.constFind(original);
    // An edit whose original is not stored changes nothing yet. noteReferences still records it in
    // m_edits, and originalPlacement finds it when the original arrives.
    if (!edit.sender || !content::object(edit.content, wire::key::newContent) ||
        first == m_events.cend() || first->sender != edit.sender)
        return {Placement::Unchanged};
    const auto& list = m_cachedMessages->messages;
    const qsizetype index = positionOf(toMilliseconds(first->timestamp()), original);
    // The original is stored but not displayed, so there is no message to replace.
    if (index == list.size() || list[index].id != original)
        return {Placement::Unchanged};
    const ChatMessage& message = list[index];
    // The message shows no edit so far, so this one applies without a comparison.
    if (message.latestID == message.id)
        return {Placement::Replace, index};
    const auto current = m_events.constFind(message.latestID);
    if (current == m_events.cend())
        return {};
    // An edit that arrives late but is older than the one shown leaves the list as it is.
    return edit.supersedes(*current) ? Placement{Placement::Replace, index}
                                     : Placement{Placement::Unchanged};
}

ChatRoom::Placement ChatRoom::redactionPlacement(const QString& target) const {
    // Without stop reports a redaction hides its target and nothing else, unless it is an edit.
    if (m_hasStopReports)
        return {};
    const auto found = m_events.constFind(target);
    // The target may still arrive. Its id is then in m_referencedIDs, which makes placementOf ask
    // for a derivation.
    if (found == m_events.cend())
        return {Placement::Unchanged};
    // Removing an edit can bring back an earlier edit or the original text.
    if (found->replacementID())
        return {};
    const auto& list = m_cachedMessages->messages;
    const qsizetype index = positionOf(toMilliseconds(found->timestamp()), target);
    if (index < list.size() && list[index].id == target)
        return {Placement::Remove, index};
    return {Placement::Unchanged};
}

// Finds the first message not ordered before (time, id), which is the list size when all are
// earlier. For (100, a), (200, b), (200, d) and the key (200, c) the result is 2. The order must
// equal the one the derivation sorts by, and the cached list must exist.
qsizetype ChatRoom::positionOf(qint64 time, const QString& id) const {
    const auto& list = m_cachedMessages->messages;
    const auto it = std::lower_bound(list.cbegin(), list.cend(), std::pair(time, &id),
                                     [](const ChatMessage& message, const auto& key) {
                                         return message.timestamp != key.first
                                                    ? message.timestamp < key.first
                                                    : message.id < *key.second;
                                     });
    return it - list.cbegin();
}

void ChatRoom::place(const Placement& placement, const MatrixEvent& event) {
    if (placement.kind == Placement::Rederive) {
        // Later events of the batch find no list and end here as well, until ingestTaking derives
        // a new one.
        m_cachedMessages.reset();
        return;
    }
    auto& cache = *m_cachedMessages;
    auto& list = cache.messages;
    const MatrixEvent* edit =
        placement.edit.isEmpty() ? nullptr : &*m_events.constFind(placement.edit);
    // Adding at the end is kept apart because it leaves earlier indices valid and lets the
    // revision be described as an extension.
    if (placement.kind == Placement::Insert && placement.index == list.size()) {
        list.append(ChatMessage::shown(event, edit));
        // The first of equally new messages stays the newest.
        auto& newest = cache.newest;
        // An unset newest stays unset, and a negative index gives way to the new message. If the
        // newest was updated at 500, a message updated at 500 does not replace it, but one at 501
        // does.
        if (newest && (*newest < 0 || list.last().updatedAt > list.at(*newest).updatedAt))
            newest = list.size() - 1;
        m_appended = true;
        return;
    }
    m_rewritten = true;
    switch (placement.kind) {
    case Placement::Insert:
        list.insert(placement.index, ChatMessage::shown(event, edit));
        break;
    case Placement::Replace:
        // Built again from the stored original, with the incoming event as its edit.
        list[placement.index] =
            ChatMessage::shown(*m_events.constFind(list[placement.index].id), &event);
        break;
    case Placement::Remove:
        list.remove(placement.index);
        break;
    default:
        return;
    }
    // The stored index may now point to another message, or a different message may be the newest.
    cache.newest.reset();
}

// Collects what placementOf needs to know about events that are already stored. It only adds
// entries, so removing events calls for rebuildReferences().
void ChatRoom::noteReferences(const MatrixEvent& event) {
    if (const auto edited = event.replacementID())
        m_edits.insert(*edited, *event.event_id);
    // Only a redaction hides what it names.
    if (event.type == wire::event::redaction) {
        // A redaction can name its target at the top level or in its content, and both are
        // recorded.
        if (event.redacts)
            m_referencedIDs.insert(*event.redacts);
        if (const auto redacted =
                event.relations.read(event.content, [](const Relations& r) { return r.redacts(); }))
            m_referencedIDs.insert(*redacted);
    }
    if (const auto* execution = content::object(event.content, wire::key::execution)) {
        // Set by any execution object, whatever its status. This is wider than the derivation's
        // own test and at worst costs a derivation.
        m_hasStopReports = true;
        for (const auto& key : {u"message_id"_s, u"message_run_id"_s}) {
            if (const auto target = content::string(*execution, key))
                m_referencedIDs.insert(*target);
        }
    }
}

// Needed after m_events is swapped or trimmed. It can also clear m_hasStopReports, which allows
// edits in place again.
void ChatRoom::rebuildReferences() {
    m_referencedIDs.clear();
    m_edits.clear();
    m_hasStopReports = false;
    // The non-const begin() would give an empty hash a storage of its own, which every later pass
    // over the events walks.
    for (const auto& event : std::as_const(m_events))
        noteReferences(event);
}

void ChatRoom::ingestRoomState(const QList<MatrixEvent>& events) {
    hasMemberState = std::any_of(events.cbegin(), events.cend(), [](const MatrixEvent& event) {
        return event.type == wire::event::member && joins(event);
    });
    if (hasMemberState) {
        // The given state replaces the known members, so users missing from it disappear. Without
        // a joined member in it, the old members are kept and updated.
        members.clear();
        memberAvatars.clear();
    }
    ingest(events);
}

void ChatRoom::prepend(const QList<MatrixEvent>& events, const std::optional<QString>& end,
                       const QString& from) {
    // A page fetched from another position than the current one is out of date or was already
    // applied, and is dropped.
    if (previousBatch != from)
        return;
    const auto first = std::find_if(events.cbegin(), events.cend(), isPlainMessage);
    if (first != events.cend() && first->event_id)
        historyCursors.insert(*first->event_id, from);
    QList<MatrixEvent> timeline;
    // State events in older history would overwrite the current state, because ingestOne applies
    // whatever it is given.
    std::copy_if(events.cbegin(), events.cend(), std::back_inserter(timeline),
                 [](const MatrixEvent& event) { return !event.state_key; });
    ingest(std::move(timeline));
    // An empty page, a missing end or an end equal to `from` means that history is exhausted;
    // going on from the same position would fetch the same page again.
    const bool more = !events.isEmpty() && end && *end != from;
    previousBatch = more ? end : std::nullopt;
    historyExhausted = !more;
}

void ChatRoom::prepend(const MessagePage& page, const QString& from) {
    // A page without a chunk counts as empty and so ends the history.
    prepend(page.chunk.value_or(QList<MatrixEvent>()), page.end, from);
}

// Stores fetched originals of edits whose target was missing. Only plain messages of this room
// that are still wanted are accepted.
void ChatRoom::restoreOriginals(const QList<MatrixEvent>& events) {
    if (events.isEmpty())
        return;
    const auto missing = missingOriginals();
    QList<MatrixEvent> kept;
    for (const auto& event : events) {
        if (!event.event_id || !event.sender || (event.room_id && *event.room_id != id) ||
            !isPlainMessage(event) || event.state_key || event.content.isEmpty())
            continue;
        const auto authors = missing.constFind(*event.event_id);
        // The sender must be one of the edit authors, since an edit applies only to a message of
        // the same sender.
        if (authors != missing.cend() && authors->contains(*event.sender))
            kept.append(event);
    }
    ingest(std::move(kept));
}

void ChatRoom::keepNewest(qsizetype count, QHash<QString, MatrixEvent> events) {
    // Read before rebuildReferences() resets the flag. Stop reports may be among the dropped
    // events, so with them the list is derived again.
    const bool kept = m_cachedMessages && !m_hasStopReports;
    m_events = std::move(events);
    rebuildReferences();
    if (!kept) {
        m_cachedMessages.reset();
        // With the list dropped, an empty batch just derives it from the new events.
        ingest({});
        return;
    }
    QList<ChatMessage> messages = std::move(m_cachedMessages->messages);
    // The oldest messages come first: of 80 with a count of 50, the first 30 go. With 30 messages
    // the difference is negative and nothing is removed. The list is not checked against `events`,
    // which must hold the events behind the messages kept.
    messages.remove(0, qMax<qsizetype>(0, messages.size() - count));
    m_cachedMessages =
        CachedMessages{newRevision(), std::move(messages), std::nullopt, 0, std::nullopt};
}

void ChatRoom::resetForGap(const QSet<QString>& keep, const std::optional<QString>& batch) {
    if (!m_events.isEmpty())
        m_events.removeIf([&keep](const auto& entry) { return !keep.contains(entry.key()); });
    // The list is not derived here; the next ingest does it, or messages() on each call until
    // then.
    m_cachedMessages.reset();
    rebuildReferences();
    hasMemberState = false;
    messageReceipts = MessageReceipts();
    historyExhausted = false;
    historyCursors.clear();
    // History is paged again from the given position, as the cursors of the old timeline have been
    // cleared.
    previousBatch = batch;
}
