#include "Chat/TimelineCache.h"
#include "Conversation/ConversationRow.h"

#include "Wire/WireNames.h"

namespace {

bool isTrue(const JSONObject& content, const QString& key) {
    return content.value(key).boolean().value_or(false);
}

bool isText(const ChatMessage& message) {
    return message.content.value(QStringLiteral("msgtype")).string() == wire::msgtype::text;
}

std::optional<QString> runOf(const ChatMessage& message) {
    std::optional<QString> run = message.runID();
    if (run && run->isEmpty())
        return std::nullopt;
    return run;
}

//! A finished reply that ends its turn and gets a text.
bool endsTurn(const ChatMessage& message) {
    const JSONObject& content = message.content;
    if (message.streaming() || message.stopped || message.execution() || content.isEmpty() ||
        isTrue(content, wire::key::answerPreview) || content.contains(wire::key::approval) ||
        !isText(message))
        return false;
    const QList<JSONObject> blocks = message.blocks();
    if (blocks.isEmpty())
        return !isTrue(content, wire::key::progressOnly) && !message.body.isEmpty();
    return std::any_of(blocks.begin(), blocks.end(), [](const JSONObject& block) {
        return block.value(QStringLiteral("type")).string() == u"text" &&
               !isTrue(block, QStringLiteral("isStreaming"));
    });
}

} // namespace

void TimelineCache::clear() {
    m_snapshot.reset();
    m_progressive.reset();
    m_durations.clear();
    ++m_generation;
}

// Rows without a run add no turn start and end no turn, so the durations stay as they are; and
// as none of them is an agent's, none is revealed progressively.
bool TimelineCache::append(const ChatRoom& room, const QUuid& revision) {
    const std::optional<QList<ConversationRow>> added =
        appendedRows(room, m_snapshot->revision, m_snapshot->agents, m_snapshot->thread);
    if (!added)
        return false;
    m_snapshot->revision = revision;
    m_snapshot->rows.append(*added);
    keepProgressiveIfLast(m_snapshot->rows);
    return true;
}

void TimelineCache::keepProgressiveIfLast(const QList<ConversationRow>& rows) {
    if (rows.isEmpty() || m_progressive != rows.last().message.id)
        m_progressive.reset();
}

const QList<ConversationRow>& TimelineCache::rows(const ChatRoom* room, const QSet<QString>& agents,
                                                  const std::optional<QString>& thread) {
    if (!room) {
        clear();
        m_uncached.clear();
        return m_uncached;
    }
    const std::optional<QUuid> revision = room->messageRevision();
    if (!revision) {
        clear();
        m_uncached = conversationRows(*room, agents, thread);
        return m_uncached;
    }
    if (m_snapshot && m_snapshot->agents == agents && m_snapshot->thread == thread &&
        (m_snapshot->revision == *revision || append(*room, *revision)))
        return m_snapshot->rows;
    ++m_generation;
    QList<ConversationRow> rows = conversationRows(*room, agents, thread);
    m_durations = durations(rows, room->messages());
    pickProgressive(*room, agents, thread, rows);
    m_snapshot = Snapshot{room->id, *revision, agents, thread, std::move(rows)};
    m_uncached.clear();
    return m_snapshot->rows;
}

const QList<ConversationRow>* TimelineCache::current(const ChatRoom& room,
                                                     const QSet<QString>& agents,
                                                     const std::optional<QString>& thread) const {
    const std::optional<QUuid> revision = room.messageRevision();
    if (!revision || !m_snapshot || m_snapshot->room != room.id ||
        m_snapshot->revision != *revision || m_snapshot->agents != agents ||
        m_snapshot->thread != thread)
        return nullptr;
    return &m_snapshot->rows;
}

void TimelineCache::pickProgressive(const ChatRoom& room, const QSet<QString>& agents,
                                    const std::optional<QString>& thread,
                                    const QList<ConversationRow>& rows) {
    const auto chosen = [&]() -> bool {
        if (!m_snapshot || m_snapshot->room != room.id || m_snapshot->thread != thread ||
            m_snapshot->agents != agents || m_snapshot->rows.isEmpty() || rows.isEmpty())
            return false;
        const ChatMessage& last = rows.last().message;
        const ChatMessage& previous = m_snapshot->rows.last().message;
        if (last.id == previous.id || previous.timestamp > last.timestamp)
            return false;
        const std::optional<QString> run = runOf(last);
        if (!agents.contains(last.sender) || !run || last.execution() || last.streaming() ||
            last.stopped || !isText(last) || last.body.isEmpty())
            return false;
        // A reply watched while it streamed is not revealed again.
        return std::none_of(m_snapshot->rows.begin(), m_snapshot->rows.end(),
                            [&](const ConversationRow& row) {
                                return row.message.sender == last.sender &&
                                       runOf(row.message) == run && row.message.streaming();
                            });
    };
    if (chosen())
        m_progressive = rows.last().message.id;
    else
        keepProgressiveIfLast(rows);
}

QHash<QString, QString> TimelineCache::durations(const QList<ConversationRow>& rows,
                                                 const QList<ChatMessage>& messages) {
    QHash<Turn, qint64> starts;
    for (const ChatMessage& message : messages) {
        const std::optional<QString> run = runOf(message);
        if (!run || message.timestamp <= 0 || !isTrue(message.content, wire::key::answerPreview))
            continue;
        // The first preview of a turn gives its start.
        const Turn turn{message.sender, *run, message.threadID()};
        if (!starts.contains(turn))
            starts.insert(turn, message.timestamp);
    }
    QHash<QString, QString> texts;
    for (const ConversationRow& row : rows) {
        const ChatMessage& message = row.message;
        const std::optional<QString> run = runOf(message);
        if (!run)
            continue;
        const Turn turn{message.sender, *run, message.threadID()};
        if (row.process) {
            const qint64 candidate =
                row.processOrigin ? row.processOrigin->timestamp : message.timestamp;
            const std::optional<QString>& status = row.process->status;
            if (candidate > 0 && (!status || *status == u"completed")) {
                const auto found = starts.constFind(turn);
                starts.insert(turn,
                              found == starts.cend() ? candidate : std::min(*found, candidate));
            }
            if (!row.processOrigin)
                continue;
        }
        const auto start = starts.constFind(turn);
        if (start == starts.cend() || *start >= message.updatedAt || !endsTurn(message))
            continue;
        const qint64 seconds = (message.updatedAt - *start) / 1000;
        starts.remove(turn);
        texts.insert(row.id(), durationText(seconds));
    }
    return texts;
}

QString TimelineCache::durationText(qint64 seconds) {
    if (seconds <= 0)
        return QStringLiteral("用时不到 1 秒");
    if (seconds < 60)
        return QStringLiteral("用时 %1 秒").arg(seconds);
    const QString tail = QStringLiteral("%1 秒").arg(seconds % 60, 2, 10, QLatin1Char('0'));
    const qint64 minutes = (seconds / 60) % 60;
    const qint64 hours = (seconds / 3600) % 24;
    const qint64 days = seconds / 86400;
    if (seconds < 3600)
        return QStringLiteral("用时 %1 分 %2").arg(seconds / 60).arg(tail);
    if (seconds < 86400)
        return QStringLiteral("用时 %1 小时 %2 分 %3").arg(hours).arg(minutes).arg(tail);
    return QStringLiteral("用时 %1 天 %2 小时 %3 分 %4")
        .arg(days)
        .arg(hours)
        .arg(minutes)
        .arg(tail);
}
