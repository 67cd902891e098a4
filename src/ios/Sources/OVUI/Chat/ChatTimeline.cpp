#include "Chat/ChatDates.h"
#include "Chat/ChatViewModel.h"
#include "Chat/ReadStatus.h"
#include "Conversation/Approval.h"
#include "Messages/DecisionTexts.h"
#include "Messages/MessageHeader.h"
#include "Messages/RoomImages.h"
#include "Network/Dashboard.h"
#include "Store/AppStore.h"

#include <QDateTime>

//! What every row of one derivation shares.
struct ChatViewModel::Facts {
    std::optional<QString> user;
    QSet<QString> agents;
    QSet<QString> humans;
    const ChatRoom* room = nullptr;
    std::optional<QString> peer;
    std::optional<QString> awaited;
    bool group = false;
    bool assistantRoom = false;
    QLocale locale;
    qint64 now = 0;
};

QString ChatViewModel::timeText(qint64 milliseconds, bool withDate) const {
    // Rows are derived again on every change; their times are formatted once.
    QHash<qint64, QString>& texts = withDate ? m_dateTimeTexts : m_timeTexts;
    const auto found = texts.constFind(milliseconds);
    if (found != texts.cend())
        return *found;
    const QLocale locale = chatLocale();
    const QString text =
        withDate ? chatDateTimeText(milliseconds, locale) : chatTimeText(milliseconds, locale);
    texts.insert(milliseconds, text);
    return text;
}

void ChatViewModel::updateRows() {
    if (!m_store)
        return;
    const QList<ConversationRow>& rows = m_cache.rows(room(), agents(), m_thread);
    m_timeline.setRows(deriveRows(rows));
}

QList<TimelineRow> ChatViewModel::deriveRows(const QList<ConversationRow>& rows) {
    Facts facts;
    facts.user = userID();
    facts.agents = agents();
    facts.humans = m_store->humanIDs();
    facts.room = room();
    facts.assistantRoom = isAssistant();
    facts.locale = chatLocale();
    facts.now = m_store->clock().now();
    for (const RoomDestination& destination : m_store->assistantRooms())
        if (destination.id == m_destination.id) {
            facts.peer = destination.target;
            if (!facts.peer && facts.room) {
                QStringList inRoom;
                for (const QString& member : facts.room->members.keys())
                    if (facts.agents.contains(member))
                        inRoom.append(member);
                if (inRoom.size() == 1)
                    facts.peer = inRoom.first();
            }
        }
    if (facts.room) {
        facts.group = m_store->matrix().usesGroupReadStatus(m_destination.id, facts.assistantRoom);
        if (facts.user) {
            QList<ChatMessage> messages;
            messages.reserve(rows.size());
            for (const ConversationRow& row : rows)
                messages.append(row.message);
            if (const auto awaited =
                    facts.room->awaitingAssistantReply(messages, *facts.user, facts.agents))
                facts.awaited = awaited->id;
        }
    }
    QList<TimelineRow> shown;
    shown.reserve(rows.size());
    // Newest first: the list lays its rows out from the bottom up.
    for (qsizetype at = rows.size() - 1; at >= 0; --at) {
        TimelineRow row = rowOf(rows.at(at), facts);
        const qint64 time = rows.at(at).message.timestamp;
        if (at == 0 || !sameChatDay(rows.at(at - 1).message.timestamp, time))
            row.daySeparator = chatDayText(time, facts.locale);
        shown.append(std::move(row));
    }
    return shown;
}

TimelineRow ChatViewModel::rowOf(const ConversationRow& source, const Facts& facts) const {
    const ChatMessage& message = source.message;
    TimelineRow row;
    row.id = source.id();
    row.messageID = message.id;
    row.senderID = message.sender;
    const bool mine = facts.user && *facts.user == message.sender;
    const bool assistant = m_destination.target && *m_destination.target == message.sender;
    const bool isAgent = facts.agents.contains(message.sender);
    row.layout = mine        ? QStringLiteral("mine")
                 : assistant ? QStringLiteral("assistant")
                             : QStringLiteral("other");
    row.unreadDivider = !m_thread && m_readPosition.kind == ReadPosition::Kind::Divider &&
                        source.eventIDs.contains(m_readPosition.event);
    row.awaiting = facts.awaited == message.id && message.assistantWaitDeadline() > facts.now;
    row.awaitingInset = facts.assistantRoom ? 0 : 36;
    row.highlighted = m_highlighted == row.id;

    // Names: "你" for one's own, the room's display name, else the id's local part.
    if (mine)
        row.name = QStringLiteral("你");
    else if (facts.room && facts.room->members.contains(message.sender))
        row.name = facts.room->members.value(message.sender);
    else
        row.name = message.sender.section(u':', 0, 0).isEmpty()
                       ? message.sender
                       : message.sender.section(u':', 0, 0);

    const std::optional<QString> elapsed =
        m_cache.turnDurations().contains(row.id)
            ? std::optional(m_cache.turnDurations().value(row.id))
            : std::nullopt;
    const bool process = source.process.has_value();
    const bool contentShown = !process || source.processOrigin.has_value();
    const QString dateTime = timeText(message.timestamp, true);

    row.headerVisible = !assistant && (elapsed || !mine);
    row.headerNameOnly = elapsed.has_value();
    const std::optional<QString> status = messageHeaderStatus(message, process, std::nullopt);
    row.status = status.value_or(QString());
    row.statusRunning = message.streaming() && !process;
    row.timeText = timeText(message.timestamp, false);
    row.headerSpoken = messageHeaderSpoken(row.name, dateTime, status, std::nullopt);

    // Who the text addresses, less the party a two-person room implies.
    const std::optional<QString> recipient =
        message.redundantAssistantRecipient(facts.user, facts.peer);
    MessageMentions mentions;
    if (facts.room)
        mentions.members = facts.room->members;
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
            row.quoteText = QStringLiteral("原消息尚未加载");
            if (facts.room) {
                const QList<ChatMessage> messages = facts.room->messages();
                const auto found = std::find_if(
                    messages.begin(), messages.end(), [&](const ChatMessage& candidate) {
                        return candidate.id == *quoted || candidate.latestID == *quoted;
                    });
                if (found != messages.end())
                    row.quoteText = found->hidingAssistantAddress(
                        found->excerpt(),
                        found->redundantAssistantRecipient(facts.user, facts.peer));
                else if (redacted)
                    row.quoteText = QStringLiteral("原消息已撤回");
            }
        }
        const QStringList missing = mentions.missing(message.body);
        row.missingMentions = missing.join(QStringLiteral("、"));
    }

    const QList<TeamFile> references = TeamFile::references(message, m_store->teams());
    const std::optional<Approval> approval =
        isAgent ? Approval::from(message, m_destination.id, facts.agents) : std::nullopt;
    if (contentShown) {
        QString text = TeamFile::displayBody(message.captionOrText(), references);
        text = message.hidingAssistantAddress(text, recipient);
        if (!isAgent) {
            row.contentKind = text.isEmpty() ? QString() : QStringLiteral("text");
        } else if (message.execution() || !message.blocks().isEmpty()) {
            row.contentKind = QStringLiteral("run");
        } else if (const auto task = message.assignment();
                   task && std::any_of(m_store->tasks().begin(), m_store->tasks().end(),
                                       [&](const BoardTask& board) {
                                           return board.taskID == *task &&
                                                  board.roomID == m_destination.id;
                                       })) {
            row.contentKind = QStringLiteral("task");
            row.taskID = *task;
        } else if (approval && zudarPrompt(*approval, message.body)) {
            // The approval card shows the runtime's question instead of the text.
            text.clear();
        } else if (!text.isEmpty()) {
            row.contentKind = QStringLiteral("agentText");
        }
        row.text = text;
        row.wide = text.contains(u'\n');
    }
    row.progressive =
        m_following && m_ready && !m_loadingHistory && m_cache.progressiveID() == message.id;
    row.process = process;
    row.images =
        message.imageURI().has_value() || !chatGalleryImages(references, std::nullopt).isEmpty();
    row.fileReferences = int(references.size());
    row.attachment = message.attachment().has_value();
    row.approval = approval.has_value();

    std::optional<QString> receipt;
    if (mine && facts.room) {
        const QList<MessageReader> readers =
            facts.room->readers(message, facts.agents, facts.humans, facts.group);
        const QList<SupplementReceipt> receipts = facts.room->supplementReceipts(message);
        receipt = facts.group ? groupSummary(readers)
                              : supplementSummary(receipts).value_or(summary(readers));
        row.receiptButton = facts.group && !readers.isEmpty();
    }
    row.footerVisible = mine || elapsed || (assistant && !process && !message.execution());
    row.receipt = receipt.value_or(QString());
    const qint64 shownTime = elapsed ? message.updatedAt : message.timestamp;
    row.footerTime = timeText(shownTime, false);
    row.footerElapsed = elapsed.value_or(QString());
    if (!receipt && !assistant && !elapsed)
        row.footerName = row.name;
    const std::optional<QString> footerStatus = messageHeaderStatus(message, false, receipt);
    row.footerStatus = receipt ? QString() : footerStatus.value_or(QString());
    row.footerSpoken =
        messageHeaderSpoken(row.name, timeText(shownTime, true), footerStatus, elapsed);
    return row;
}
