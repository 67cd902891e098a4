/*
 * Turns the cached conversation rows into the display rows of the chat timeline. updateRows()
 * gathers one set of Facts per pass, then either patches the rows already shown or derives the
 * whole list, and records in m_derived what the next pass compares against. Source rows run oldest
 * first and the timeline newest first, so source index at becomes timeline index size - 1 - at.
 * Deriving a row also writes to Facts: quotes whose message is not loaded are collected there, so
 * that the message's later arrival forces a full pass.
 */
#include "Chat/ChatTimelineFacts.h"
#include "Chat/ChatViewModel.h"
#include "Chat/ManagerChatContext.h"
#include "Chat/ReadStatus.h"
#include "Conversation/Approval.h"
#include "Conversation/ConversationRow.h"
#include "Conversation/Execution.h"
#include "Conversation/MessagePreview.h"
#include "Files/RoomImages.h"
#include "Messages/DecisionTexts.h"
#include "Messages/MessageHeader.h"
#include "Store/AppStore.h"
#include "Style/ChatDates.h"
#include "Tasks/Dashboard.h"
#include "Tasks/Delivery.h"
#include "Tasks/Workspace.h"

#include <QDateTime>

#include <algorithm>

QString ChatViewModel::timeText(qint64 milliseconds, bool withDate, const Facts& facts) const {
    // Rows are derived again on every change; their times are formatted once.
    QHash<qint64, QString>& texts = withDate ? m_dateTimeTexts : m_timeTexts;
    const auto found = texts.constFind(milliseconds);
    if (found != texts.cend())
        return *found;
    const QString text = withDate ? chatDateTimeText(milliseconds, facts.locale, facts.zone)
                                  : chatTimeText(milliseconds, facts.locale, facts.zone);
    texts.insert(milliseconds, text);
    return text;
}

namespace {

//! A read position that names the event makes earlier messages count as read up to it.
bool namedByReadPosition(const ChatRoom& room, const ChatMessage& message) {
    // Both ids are compared because a read position may name either the message's own event or its
    // latest one.
    for (const QHash<QString, QString>& threads : room.messageReceipts.positions)
        for (const QString& event : threads)
            if (event == message.id || event == message.latestID)
                return true;
    return false;
}

//! The board task an agent's message announces in this room: the first task of that id there.
std::optional<QString> announcedTask(const ChatMessage& message, const QList<BoardTask>& tasks,
                                     const QString& room) {
    const auto task = message.assignment();
    if (!task)
        return std::nullopt;
    const auto found = std::find_if(tasks.begin(), tasks.end(), [&](const BoardTask& board) {
        // The announced id alone is not enough: the board task must also belong to this room. The
        // result is the board's own id, not the announced one.
        return board.taskID == *task && board.roomID == room;
    });
    return found == tasks.end() ? std::nullopt : std::optional(found->id);
}

} // namespace

void ChatViewModel::updateRows() {
    if (!m_store)
        return;
    ++m_derivations;
    // Must be set before rowFacts(), whose controlRow() reads it.
    m_selected = selectedRun();
    const QList<ConversationRow>& rows = m_cache.rows(room(), agents(), m_thread);
    Facts facts = rowFacts(rows);
    // A false result comes before any change to the timeline, so the full derivation below starts
    // from an untouched list.
    if (!updateChangedRows(rows, facts)) {
        const QList<TimelineRow> shown = deriveRows(rows, facts);
        // Opening at the read position is tried only while the timeline is empty; later passes
        // must not move the reader. When it declines, the rows are set in the usual way.
        if (m_timeline.count() > 0 || !openAtReadPosition(rows, shown))
            m_timeline.setRows(shown);
        // A fresh record forgets the unresolved quotes of earlier rows, as every row has just been
        // derived again. After an incremental pass the old set is kept and grows through unite()
        // below.
        m_derived = std::make_unique<Derived>();
    }
    m_derived->generation = m_cache.generation();
    m_derived->count = rows.size();
    m_derived->context = std::move(facts.context);
    m_derived->awaited = facts.awaited;
    m_derived->unresolvedQuotes.unite(facts.unresolvedQuotes);
}

bool ChatViewModel::openAtReadPosition(const QList<ConversationRow>& rows,
                                       const QList<TimelineRow>& shown) {
    // Enough rows below the opening row to stand it in the middle of the viewport: rows of one
    // line are about 45 points tall.
    constexpr qsizetype kRowsBelow = 12;
    // Returning false means the timeline was not filled and the caller must do it. A thread has no
    // opening position of its own.
    if (m_thread || m_readPosition.event.isEmpty())
        return false;
    const QString& event = m_readPosition.event;
    const auto found = std::find_if(rows.begin(), rows.end(), [&](const ConversationRow& row) {
        return row.id() == event || row.eventIDs.contains(event);
    });
    // Newest first, the list's order.
    const qsizetype opening = rows.end() - found - 1;
    // With 40 rows and the read position at source index 10, opening is 29 and openAt() gets 17,
    // which leaves 12 newer rows below. With 12 or fewer newer rows there is nothing to hold back,
    // so the normal path serves.
    if (found == rows.end() || opening <= kRowsBelow)
        return false;
    m_timeline.openAt(shown, int(opening - kRowsBelow));
    const QString row = found->id();
    // Queued so that the request goes out after this update has returned. The row is looked up
    // again by id because its index may have changed by then, and the request is dropped if the
    // row is gone or the timeline no longer holds.
    QMetaObject::invokeMethod(
        this,
        [this, row] {
            if (const int index = m_timeline.indexOf(row); index >= 0 && m_timeline.holding())
                emit scrollRequested(index, Placement::Centre, false, 0);
        },
        Qt::QueuedConnection);
    return true;
}

ChatViewModel::Facts ChatViewModel::rowFacts(const QList<ConversationRow>& rows) const {
    Facts facts;
    // updateChangedRows() compares the context as a whole, so a value whose change must redo all
    // shown rows belongs in it. The room, clock reading, revealing flag and awaited index stay
    // outside; they would otherwise defeat the incremental path or are handled there separately.
    RowContext& context = facts.context;
    context.user = userID();
    context.agents = agents();
    context.humans = m_store->humanIDs();
    context.assistantRoom = assistantRoom();
    context.thread = m_thread;
    context.readPosition = m_readPosition;
    context.highlighted = m_highlighted;
    // The step shows once the jump to its message is done.
    if (!m_searchTarget)
        context.searchSummary = m_searchSummary;
    context.durations = m_cache.turnDurations();
    context.teams = m_store->teams();
    context.tasks = m_store->tasks();
    facts.room = room();
    facts.locale = chatLocale();
    facts.zone = QTimeZone::systemTimeZone();
    // Stored by name so that a change of language makes the contexts differ and all rows are
    // derived again.
    context.locale = facts.locale.name();
    facts.now = m_store->clock().now();
    // Progressive reveal is allowed only while the view follows the newest rows, is ready and
    // loads no history; rowOf() then applies it to the cache's one progressive message.
    facts.revealing = m_following && m_ready && !m_loadingHistory;
    for (const RoomDestination& destination : m_store->assistantRooms())
        if (destination.id == m_destination.id) {
            context.peer = destination.target;
            // Without a target, the peer is inferred from the members, but only when exactly one
            // of them is an agent. With two agents it stays unset, and no recipient can be taken
            // as implied.
            if (!context.peer && facts.room) {
                QStringList inRoom;
                for (const QString& member : facts.room->members.keys())
                    if (context.agents.contains(member))
                        inRoom.append(member);
                if (inRoom.size() == 1)
                    context.peer = inRoom.first();
            }
        }
    // Without a room the facts stay partial: no control row, members, receipts or awaited row, and
    // the rows are still derived from the rest.
    if (!facts.room)
        return facts;
    context.control = controlRow(rows);
    if (const auto input = secureInputContext())
        context.secureInputs = input->markers(facts.room->timeline());
    context.members = facts.room->members;
    context.receipts = facts.room->messageReceipts;
    context.group = m_store->matrix().usesGroupReadStatus(m_destination.id, context.assistantRoom);
    if (!context.user)
        return facts;
    // Only the rows from the person's last message on can hold the awaited one.
    qsizetype last = rows.size() - 1;
    // Stops at the person's newest message. If they have sent none, last ends at -1 and nothing is
    // awaited.
    while (last >= 0 && rows.at(last).message.sender != *context.user)
        --last;
    if (last < 0)
        return facts;
    QList<ChatMessage> messages;
    messages.reserve(rows.size() - last);
    for (qsizetype at = last; at < rows.size(); ++at)
        messages.append(rows.at(at).message);
    if (facts.room->awaitingAssistantReply(messages, *context.user, context.agents))
        facts.awaited = last;
    return facts;
}

std::optional<QString> ChatViewModel::controlRow(const QList<ConversationRow>& rows) const {
    // A thread never has a control row, whatever run is selected.
    const std::optional<Execution> selected = m_thread ? std::nullopt : m_selected;
    if (!selected)
        return std::nullopt;
    // The newest row that states the execution or folds its process.
    for (auto row = rows.crbegin(); row != rows.crend(); ++row)
        if ((row->message.execution() || row->process) &&
            selected->matches(row->message, m_destination.id))
            return row->id();
    return std::nullopt;
}

QList<TimelineRow> ChatViewModel::deriveRows(const QList<ConversationRow>& rows,
                                             Facts& facts) const {
    QList<TimelineRow> shown;
    shown.reserve(rows.size());
    // Newest first: the list lays its rows out from the bottom up.
    for (qsizetype at = rows.size() - 1; at >= 0; --at)
        shown.append(rowAt(rows, at, facts));
    return shown;
}

bool ChatViewModel::updateChangedRows(const QList<ConversationRow>& rows, Facts& facts) {
    // Shown rows can be reused only if the cache generation and the context are unchanged and the
    // list has not shrunk. The first kept source rows then still stand for the rows on screen, and
    // anything after them is new.
    if (!m_derived || m_derived->generation != m_cache.generation() ||
        m_derived->count > rows.size() || !(m_derived->context == facts.context))
        return false;
    const qsizetype kept = m_derived->count;
    for (qsizetype at = kept; at < rows.size(); ++at) {
        const ChatMessage& message = rows.at(at).message;
        // A new message can alter rows already shown: one that quoted it before it was loaded, or
        // earlier ones that a read position now marks as read. The affected rows are not tracked,
        // so the whole list is derived again.
        if (m_derived->unresolvedQuotes.contains(message.id) ||
            m_derived->unresolvedQuotes.contains(message.latestID) ||
            (facts.room && namedByReadPosition(*facts.room, message)))
            return false;
    }
    QList<TimelineRow> added;
    for (qsizetype at = rows.size() - 1; at >= kept; --at)
        added.append(rowAt(rows, at, facts));
    // Must come before the replacements below, whose indexes count from the new total.
    m_timeline.insertNewest(added);
    // The last row may have been revealed progressively, and the awaited message may move.
    QSet<qsizetype> moved{kept - 1};
    // Both the old and the new awaited row are redone, since one loses its waiting mark and the
    // other gains it.
    for (const std::optional<qsizetype>& awaited : {m_derived->awaited, facts.awaited})
        if (awaited)
            moved.insert(*awaited);
    // Rows from kept on were just derived, so they are skipped, as is the -1 that arises when
    // nothing was shown before. With 10 rows, source index 7 is replaced at timeline index 2.
    for (const qsizetype at : std::as_const(moved))
        if (at >= 0 && at < kept)
            m_timeline.replaceRow(int(rows.size() - 1 - at), rowAt(rows, at, facts));
    return true;
}

TimelineRow ChatViewModel::rowAt(const QList<ConversationRow>& rows, qsizetype at,
                                 Facts& facts) const {
    TimelineRow row = rowOf(rows.at(at), facts);
    // The wait ends at the message's deadline, measured against the single clock reading taken for
    // this pass.
    row.awaiting = facts.awaited == at && rows.at(at).message.assistantWaitDeadline() > facts.now;
    const qint64 time = rows.at(at).message.timestamp;
    // The oldest message of each day carries the separator, and the very first row always does.
    // Only the older neighbour matters, so appending newer rows leaves the separators already
    // shown correct.
    if (at == 0 || !sameChatDay(rows.at(at - 1).message.timestamp, time))
        row.daySeparator = chatDayText(time, facts.locale);
    return row;
}

TimelineRow ChatViewModel::rowOf(const ConversationRow& source, Facts& facts) const {
    const RowContext& context = facts.context;
    const ChatMessage& message = source.message;
    TimelineRow row;
    row.id = source.id();
    row.messageID = message.id;
    row.senderID = message.sender;
    const bool mine = context.user && *context.user == message.sender;
    // Narrower than isAgent: only the destination's own target counts as the assistant, while
    // other agents are laid out like other people.
    const bool assistant = m_destination.target && *m_destination.target == message.sender;
    const bool isAgent = context.agents.contains(message.sender);
    row.layout = mine        ? RowKind::Layout::Mine
                 : assistant ? RowKind::Layout::Assistant
                             : RowKind::Layout::Other;
    row.unreadDivider = !context.thread &&
                        context.readPosition.kind == ReadPosition::Kind::Divider &&
                        source.eventIDs.contains(context.readPosition.event);
    row.awaitingInset = context.assistantRoom ? 0 : 36;
    row.highlighted = context.highlighted == row.id;
    row.control = context.control == row.id;
    if (context.searchSummary && source.eventIDs.contains(context.searchSummary->event))
        row.searchStep = context.searchSummary->step;

    // Names: "你" for one's own, the room's display name, else the id's local part.
    if (mine)
        row.name = QStringLiteral("你");
    else if (context.members.contains(message.sender))
        row.name = context.members.value(message.sender);
    else
        row.name = message.sender.section(u':', 0, 0).isEmpty()
                       ? message.sender
                       : message.sender.section(u':', 0, 0);

    const auto duration = context.durations.constFind(row.id);
    // Set only for rows the cache has a duration for. It reduces the header to the name and makes
    // the footer show the duration and the time of the last update.
    const std::optional<QString> elapsed =
        duration == context.durations.cend() ? std::nullopt : std::optional(*duration);
    const bool process = source.process.has_value();
    // A row that folds a process shows its own content only if it also has a process origin;
    // otherwise the quote, text and content kind keep their defaults.
    const bool contentShown = !process || source.processOrigin.has_value();
    const QString dateTime = timeText(message.timestamp, true, facts);

    // The assistant's rows have no header, and one's own rows get one only with a duration.
    row.headerVisible = !assistant && (elapsed || !mine);
    row.headerNameOnly = elapsed.has_value();
    const std::optional<QString> status = messageHeaderStatus(message, process, std::nullopt);
    row.status = status.value_or(QString());
    row.statusRunning = message.streaming() && !process;
    row.timeText = timeText(message.timestamp, false, facts);
    row.headerSpoken = messageHeaderSpoken(row.name, dateTime, status, std::nullopt);

    // Who the text addresses, less the party a two-person room implies.
    const std::optional<QString> recipient =
        message.redundantAssistantRecipient(context.user, context.peer);
    MessageMentions mentions;
    mentions.members = context.members;
    for (const QString& id : mentionedUsers(message))
        if (id != recipient)
            mentions.addressed.append(id);
    row.mentions = mentions;

    if (contentShown) {
        if (const auto quoted = visibleQuoteID(message, isAgent)) {
            row.quoteVisible = true;
            row.quoteID = *quoted;
            const bool redacted = facts.room && facts.room->wasRedacted(*quoted);
            row.quoteEnabled = !redacted;
            // The placeholder stands until the quoted message is loaded. A loaded message gives an
            // excerpt, and one that is absent because it was redacted gives the withdrawn notice.
            // Only an id that is neither is remembered as unresolved, for updateChangedRows() to
            // check against new messages.
            row.quoteText = QStringLiteral("原消息尚未加载");
            if (facts.room) {
                const QList<ChatMessage> messages = facts.room->messages();
                const auto found = std::find_if(
                    messages.begin(), messages.end(), [&](const ChatMessage& candidate) {
                        return candidate.id == *quoted || candidate.latestID == *quoted;
                    });
                if (found != messages.end())
                    row.quoteText = found->hidingAssistantAddress(
                        messageExcerpt(*found),
                        found->redundantAssistantRecipient(context.user, context.peer));
                else if (redacted)
                    row.quoteText = QStringLiteral("原消息已撤回");
                else
                    facts.unresolvedQuotes.insert(*quoted);
            }
        }
        const QStringList missing = mentions.missing(message.body);
        row.missingMentions = missing.join(QStringLiteral("、"));
    }

    const QList<TeamFile> references = TeamFile::references(message, context.teams);
    // Only an agent's message can ask for approval; the same content from a person stays plain
    // text.
    const std::optional<Approval> approval =
        isAgent ? Approval::from(message, m_destination.id, context.agents) : std::nullopt;
    if (contentShown) {
        QString text = TeamFile::displayBody(captionOrText(message), references);
        text = message.hidingAssistantAddress(text, recipient);
        // The order of these branches settles overlaps. A secure input marker beats everything, a
        // person's message is never read as a run, task or approval, and an agent's message with
        // blocks shows as a run even if it also announces a task.
        const auto marker = context.secureInputs.constFind(message.id);
        if (marker != context.secureInputs.cend()) {
            // Only the request's own message, then its card: never the marker or its details.
            text = marker->message;
            row.contentKind =
                text.isEmpty() ? RowKind::Content::NoContent : RowKind::Content::AgentText;
            row.secureInput = true;
        } else if (!isAgent) {
            row.contentKind =
                text.isEmpty() ? RowKind::Content::NoContent : RowKind::Content::PersonText;
        } else if (message.execution() || !message.blocks().isEmpty()) {
            row.contentKind = RowKind::Content::Run;
        } else if (const auto task = announcedTask(message, context.tasks, m_destination.id)) {
            row.contentKind = RowKind::Content::Task;
            row.taskID = *task;
        } else if (approval && zudarPrompt(*approval, message.body)) {
            // The approval card shows the runtime's question instead of the text.
            text.clear();
        } else if (!text.isEmpty()) {
            row.contentKind = RowKind::Content::AgentText;
        }
        // Stored after the branches because two of them change the text: the marker swaps in its
        // own message and the approval prompt clears it. The wide flag must follow the final text
        // too.
        row.text = text;
        row.wide = text.contains(u'\n');
    }
    row.progressive = facts.revealing && m_cache.progressiveID() == message.id;
    row.process = process;
    const bool photo = messageImageURI(message).has_value();
    row.images = photo || !chatGalleryImages(references, std::nullopt).isEmpty();
    row.fileReferences = int(references.size());
    // A photo's own file is its tile, never a file row.
    row.attachment = !photo && messageAttachment(message).has_value();
    row.approval = approval.has_value();

    std::optional<QString> receipt;
    // The receipt stays unset for other people's messages, and the footer below relies on that to
    // tell the cases apart.
    if (mine && facts.room) {
        const QList<MessageReader> readers =
            facts.room->readers(message, context.agents, context.humans, context.group);
        const QList<SupplementReceipt> receipts = facts.room->supplementReceipts(message);
        // A group sums up its readers. Elsewhere a supplement summary takes precedence, and the
        // plain reader summary is used only when there is none.
        receipt = context.group ? groupSummary(readers)
                                : supplementSummary(receipts).value_or(summary(readers));
        row.receiptButton = context.group && !readers.isEmpty();
    }
    // The assistant's rows get a footer only when they neither fold a process nor state an
    // execution, unless a duration is known.
    row.footerVisible = mine || elapsed || (assistant && !process && !message.execution());
    row.receipt = receipt.value_or(QString());
    // With a duration the footer tells when the message was last updated; otherwise, when it was
    // sent.
    const qint64 shownTime = elapsed ? message.updatedAt : message.timestamp;
    row.footerTime = timeText(shownTime, false, facts);
    row.footerElapsed = elapsed.value_or(QString());
    if (!receipt && !assistant && !elapsed)
        row.footerName = row.name;
    const std::optional<QString> footerStatus = messageHeaderStatus(message, false, receipt);
    // Left empty when there is a receipt, which has its own field, so that it is not shown twice.
    // The spoken text still uses the status built with it.
    row.footerStatus = receipt ? QString() : footerStatus.value_or(QString());
    row.footerSpoken =
        messageHeaderSpoken(row.name, timeText(shownTime, true, facts), footerStatus, elapsed);
    return row;
}
