/*
 * Finds a term in a room's messages and prepares what a result shows. searchMatches() merges
 * suitable server events into a copy of the room and filters its timeline, matchingStep() looks
 * inside a message's run for the step that holds the term, and RoomSearchSnippet::make() cuts the
 * excerpt. Comparison ignores case, and excerpt lengths count user-perceived characters, so a cut
 * does not split an emoji or a combined letter.
 */
#include "Tools/RoomSearch.h"

#include "Wire/WireNames.h"

#include <QTextBoundaryFinder>

using namespace Qt::StringLiterals;

namespace {

//! Code-unit offsets of the user-perceived character boundaries, both ends included.
QList<qsizetype> boundaries(const QString& text) {
    // Starting with 0 gives n + 1 offsets for n characters, so callers count with size() - 1;
    // empty text gives just 0.
    QList<qsizetype> result{0};
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    while (finder.toNextBoundary() != -1)
        result.append(finder.position());
    if (result.last() != text.size())
        result.append(text.size());
    return result;
}

QString firstCharacters(const QString& text, qsizetype count) {
    const QList<qsizetype> cuts = boundaries(text);
    return cuts.size() - 1 <= count ? text : text.left(cuts.at(count));
}

QString lastCharacters(const QString& text, qsizetype count) {
    const QList<qsizetype> cuts = boundaries(text);
    const qsizetype characters = cuts.size() - 1;
    // With 15 characters and a count of 12, the cut is at(3), which leaves the last 12.
    return characters <= count ? text : text.mid(cuts.at(characters - count));
}

bool holds(const QString& text, const QString& term) {
    return text.contains(term, Qt::CaseInsensitive);
}

bool searchable(const MatrixEvent& event, const ChatRoom& room) {
    if (!event.room_id || *event.room_id != room.id)
        return false;
    // Loaded events are already in the copied timeline, so only new ones are taken from the
    // server's answer.
    if (room.events().contains(event.event_id.value_or(QString())))
        return false;
    if (event.type == wire::event::message)
        return true;
    // Of the group control events, only those whose action is "steer" take part in the search.
    return event.type == wire::event::groupControl &&
           event.content.value(u"action"_s) == JSONValue(u"steer"_s);
}

std::optional<QString> stringMember(const JSONObject& data, const QString& key) {
    const auto found = data.constFind(key);
    return found == data.constEnd() ? std::nullopt : found->string();
}

} // namespace

QList<ChatMessage> searchMatches(const ChatRoom& room, const QString& term,
                                 const QList<MatrixEvent>& remote) {
    const QString trimmed = term.trimmed();
    if (trimmed.isEmpty() || room.encrypted)
        return {};
    // Ingesting into a copy lets server events go through the room's own timeline building without
    // appearing in the real chat.
    ChatRoom copy = room;
    if (!remote.isEmpty()) {
        QList<MatrixEvent> selected;
        for (const MatrixEvent& event : remote)
            if (searchable(event, room))
                selected.append(event);
        copy.ingest(selected);
    }
    QList<ChatMessage> hits;
    const QList<ChatMessage> timeline = copy.timeline();
    for (auto message = timeline.crbegin(); message != timeline.crend(); ++message)
        if (holds(message->body, trimmed))
            hits.append(*message);
    return hits;
}

std::optional<RunProcess::Step> matchingStep(const ChatMessage& message, const QString& term) {
    if (term.isEmpty())
        return std::nullopt;
    for (const RunSegment& segment : message.segments()) {
        if (!segment.process)
            continue;
        for (const RunProcess::Step& step : segment.process->steps) {
            // A tool step is matched by its name alone, not by its arguments or output.
            std::optional<QString> text =
                stringMember(step.data(), step.thinking() ? u"content"_s : u"tool_name"_s);
            // A thinking step without a string under "content" is tried under "text".
            if (!text && step.thinking())
                text = stringMember(step.data(), u"text"_s);
            if (text && holds(*text, term))
                return step;
        }
    }
    return std::nullopt;
}

RoomSearchSnippet RoomSearchSnippet::make(const QString& body, const QString& term) {
    QString text = body;
    // One character replaces one character, so offsets and lengths stay the same.
    text.replace(u'\n', u' ');
    // indexOf() would find an empty term at 0, hence the explicit -1 that leads to the plain
    // 50-character excerpt.
    const qsizetype at = term.isEmpty() ? -1 : text.indexOf(term, 0, Qt::CaseInsensitive);
    if (at < 0)
        return {firstCharacters(text, 50), {}, {}};
    const QString head = text.left(at);
    const QString tail = text.mid(at + term.size());
    RoomSearchSnippet snippet;
    // A head of 20 characters becomes "…" and its last 12; one of 12 or fewer stays whole.
    snippet.before = boundaries(head).size() - 1 <= 12 ? head : u"…"_s + lastCharacters(head, 12);
    // Taken from the text rather than from the term, so the message's own capitals are kept.
    snippet.match = text.mid(at, term.size());
    snippet.after = boundaries(tail).size() - 1 <= 32 ? tail : firstCharacters(tail, 32) + u"…"_s;
    return snippet;
}
