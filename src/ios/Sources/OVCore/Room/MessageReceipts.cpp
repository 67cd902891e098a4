/*
 * Sorts a room's events into its receipt book: redactions, read positions, session receipts and
 * answers to group controls. State events and events naming another room are dropped first.
 * Confirmations are filed under the event they confirm and then under their own id, so the same
 * one arriving twice is stored once. Redacted ids are only collected in `removed`; entries already
 * filed stay, and whoever reads the book has to compare the two.
 */
#include "Room/MessageReceipts.h"

#include "Wire/WireNames.h"
#include "JSON/JSONContent.h"

using namespace Qt::StringLiterals;

namespace {

bool isEventID(const std::optional<QString>& id) {
    return id && id->startsWith(QLatin1Char('$'));
}

} // namespace

void MessageReceipts::ingest(const MatrixEvent& event, const QString& room) {
    if (event.state_key || (event.room_id && *event.room_id != room))
        return;
    if (event.type == wire::event::redaction) {
        if (const auto target = event.redactedID())
            removed.insert(*target);
    } else if (event.type == wire::event::receipt) {
        // Matrix read receipts are ephemeral and carry neither id nor sender, so one that has
        // either is ignored.
        if (!event.event_id && !event.sender)
            ingestReadReceipts(event.content);
    } else if (event.type == wire::event::sessionReceipt ||
               event.type == wire::event::groupControlAck) {
        ingestConfirmation(event);
    }
}

void MessageReceipts::ingestReadReceipts(const JSONObject& content) {
    for (auto it = content.cbegin(); it != content.cend(); ++it) {
        const auto* receipt = it->object();
        if (!it.key().startsWith(QLatin1Char('$')) || !receipt)
            continue;
        const auto* readers = content::object(*receipt, wire::key::read);
        if (!readers)
            continue;
        for (auto reader = readers->cbegin(); reader != readers->cend(); ++reader) {
            if (const auto* details = reader->object()) {
                const QString thread =
                    content::string(*details, u"thread_id"_s).value_or(QString());
                // The last one ingested wins for each user and thread; times are not compared, so
                // receipts must arrive in order. A receipt without "thread_id" is kept under the
                // empty text.
                positions[reader.key()][thread] = it.key();
            }
        }
    }
}

void MessageReceipts::ingestConfirmation(const MatrixEvent& event) {
    if (!isEventID(event.event_id))
        return;
    // Must come before the content checks: redaction strips the content, which would then fail
    // them and leave the id unrecorded.
    if (event.isRedacted()) {
        removed.insert(*event.event_id);
        return;
    }
    const auto status = content::string(event.content, u"status"_s);
    if (!content::isVersionOne(event.content) || !event.sender ||
        !event.sender->startsWith(QLatin1Char('@')) || !status)
        return;
    if (event.type == wire::event::groupControlAck) {
        ingestAcknowledgement(event, *status);
        return;
    }
    if (*status != QStringLiteral("received") && *status != QStringLiteral("read"))
        return;
    // The relation type must repeat the event's own type, so a reply or thread relation does not
    // count as a receipt.
    const auto* relation = content::object(event.content, wire::key::relatesTo);
    if (!relation || content::string(*relation, u"rel_type"_s) != event.type)
        return;
    const auto target = content::string(*relation, u"event_id"_s);
    if (!isEventID(target))
        return;
    evidence[*target][*event.event_id] =
        Evidence{*event.sender, *status == QStringLiteral("read"), std::nullopt};
}

void MessageReceipts::ingestAcknowledgement(const MatrixEvent& event, const QString& status) {
    const auto request = content::string(event.content, u"request_event_id"_s);
    const auto run = content::string(event.content, u"run_id"_s);
    if (!isEventID(request) || !run || run->isEmpty())
        return;
    // Other statuses are ignored. An acceptance counts as read and keeps its run, which tells it
    // apart from a session receipt.
    if (status == QStringLiteral("rejected")) {
        rejections[*request][*event.event_id] =
            Rejection{*event.sender, *run, content::string(event.content, u"reason"_s)};
    } else if (status == QStringLiteral("accepted")) {
        evidence[*request][*event.event_id] = Evidence{*event.sender, true, *run};
    }
}
