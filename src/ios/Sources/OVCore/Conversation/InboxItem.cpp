/*
 * Turns questions, approvals, reminders, mentions and work into inbox items of one shape, then
 * picks those to show at a given time. Each factory prefixes the id with its kind, so equal source
 * ids of different kinds stay apart. `visible` relies on the room, event and deadline the
 * factories fill in to hide expired items and work that another item already covers.
 */
#include "Conversation/InboxItem.h"

#include "Tasks/TaskEvent.h"
#include "Wire/WireNames.h"
#include "JSON/JSONContent.h"

#include <QRegularExpression>
#include <QStringList>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

constexpr qsizetype kReminderTextLimit = 160;

// Rounding up keeps a fractional deadline from passing early: 1000.2 becomes 1001, so `visible`
// still shows the item at 1000. An absent or non-finite value means no deadline, and a non-finite
// one could not be converted to an integer.
std::optional<qint64> roundedUp(std::optional<double> milliseconds) {
    if (!milliseconds || !std::isfinite(*milliseconds))
        return std::nullopt;
    return qint64(std::ceil(*milliseconds));
}

bool isLineEnd(QChar c) {
    const char16_t u = c.unicode();
    return (u >= 0x0A && u <= 0x0D) || u == 0x85 || u == 0x2028 || u == 0x2029;
}

//! The lines of a text; "\r\n" is one line end, as it is one character.
QStringList lines(const QString& text) {
    QStringList result;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (!isLineEnd(text.at(i)))
            continue;
        result.append(text.mid(start, i - start));
        if (text.at(i) == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n')
            ++i;
        start = i + 1;
    }
    result.append(text.mid(start));
    return result;
}

//! The first `count` user-perceived characters, or the whole text when it has no more; sets
//! `cut` when characters were left out.
QString graphemePrefix(const QString& text, qsizetype count, bool& cut) {
    // Cutting at grapheme boundaries keeps an emoji sequence or a letter with its combining marks
    // whole, which counting UTF-16 units would not.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype seen = 0;
    qsizetype end = 0;
    while (seen < count) {
        const qsizetype next = finder.toNextBoundary();
        if (next < 0)
            break;
        end = next;
        ++seen;
    }
    cut = end < text.size();
    return text.left(end);
}

} // namespace

InboxItem InboxItem::question(const QuestionRequest& request) {
    const QString title =
        request.questions.isEmpty() ? u"待回答"_s : request.questions.constFirst().text;
    return {u"question/"_s + request.id(),
            request.roomID,
            request.eventID,
            Kind::Decision,
            title,
            1,
            roundedUp(request.responseDeadline)};
}

InboxItem InboxItem::approval(const Approval& approval) {
    return {u"approval/"_s + approval.id,
            approval.roomID,
            approval.eventID,
            Kind::Decision,
            u"审批 · "_s + approval.tool,
            1,
            roundedUp(approval.expiresAt)};
}

InboxItem InboxItem::reminder(const QString& room, const ChatMessage& message) {
    return {u"reminder/"_s + message.id, room, message.id,  Kind::Reminder,
            reminderTitle(message),      1,    std::nullopt};
}

// The id comes from the room, so a room has one mention item whatever its number of highlights.
InboxItem InboxItem::mention(const ChatRoom& room, const QString& user) {
    return {u"mention/"_s + room.id,
            room.id,
            room.latestMention(user),
            Kind::Mention,
            u"@我 · "_s + room.name + u" · "_s + QString::number(room.highlights) + u" 条"_s,
            room.highlights,
            std::nullopt};
}

InboxItem InboxItem::work(const WorkItem& work, qsizetype position, const MatrixState& matrix) {
    const AttentionItem& item = work.item;
    QString id = u"work/"_s + work.id;
    std::optional<QString> event;
    if (item.event_id) {
        const auto room = matrix.rooms.constFind(item.room_id.value_or(QString()));
        // The canonical id lets `visible` compare this item with others by event; when the room is
        // unknown or gives none, the stated id stands in.
        if (room != matrix.rooms.cend())
            event = room->canonicalID(*item.event_id);
        if (!event)
            event = item.event_id;
    } else {
        // Without an event, the position is added to tell apart items that share a work id.
        id += u'/' + QString::number(position);
    }
    return {id, item.room_id.value_or(QString()),    event, Kind::Work, item.question,
            1,  TaskEvent::readDate(item.expires_at)};
}

QString InboxItem::reminderTitle(const ChatMessage& message) {
    QString base = u"助手提醒"_s;
    const auto* reminder = content::object(message.content, wire::key::assistantReminder);
    if (content::isNonEmptyObject(reminder)) {
        if (const auto title = content::string(*reminder, u"title"_s))
            base = *title;
    }

    // Only the first paragraph is used. The body is trimmed before splitting, so leading blank
    // lines do not end the paragraph before it begins.
    QStringList paragraph;
    for (const QString& line : lines(message.body.trimmed())) {
        if (line.trimmed().isEmpty())
            break;
        paragraph.append(line);
    }
    // Keeps the label of a Markdown link and drops its target, so the target does not use up the
    // length limit.
    static const QRegularExpression link(uR"(\[([^\]]+)\]\([^)]+\))"_s);
    const QString text = paragraph.join(u' ').replace(link, u"\\1"_s).simplified();
    if (text.isEmpty())
        return base;
    bool cut = false;
    QString shown = graphemePrefix(text, kReminderTextLimit, cut);
    // One place is given up for the ellipsis: 160 characters are shown whole, while 161 become 159
    // and "…", again 160.
    if (cut) {
        bool unused = false;
        shown = graphemePrefix(text, kReminderTextLimit - 1, unused) + u"…"_s;
    }
    return base + u" · "_s + shown;
}

// Other kinds are gathered first because work gives way to them. A decision due at 1000 is already
// dropped when `at` is 1000, so it no longer covers work on the same event, and that work appears.
QList<InboxItem> visible(const QList<InboxItem>& items, qint64 at) {
    QList<InboxItem> kept;
    for (const InboxItem& item : items) {
        if (item.kind != InboxItem::Kind::Work && (!item.deadline || *item.deadline > at))
            kept.append(item);
    }
    QList<InboxItem> work;
    const auto covers = [](const InboxItem& other, const InboxItem& item) {
        return (other.kind == InboxItem::Kind::Decision || other.kind == InboxItem::Kind::Work) &&
               other.room == item.room && other.event == item.event;
    };
    for (InboxItem item : items) {
        if (item.kind != InboxItem::Kind::Work)
            continue;
        // Work without an event is never treated as covered; two absent events would compare equal
        // and hide unrelated items of the same room.
        if (item.event) {
            const auto covered = [&](const InboxItem& other) { return covers(other, item); };
            if (std::any_of(kept.cbegin(), kept.cend(), covered) ||
                std::any_of(work.cbegin(), work.cend(), covered))
                continue;
        }
        // Expired work stays in the list with a marked title, unlike the other kinds, which
        // disappear at their deadline.
        if (item.deadline && *item.deadline <= at)
            item.title.prepend(u"已超时 · "_s);
        work.append(std::move(item));
    }
    return kept + work;
}
