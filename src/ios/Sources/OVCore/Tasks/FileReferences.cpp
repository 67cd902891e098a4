/*
 * Writes and reads the workspace file references a message carries, in two forms: a structured
 * content and a readable list at the end of the body. `payload` and `body` produce the two forms,
 * and `suffix` builds the readable list for both writing and checking. On reading, the structured
 * content takes precedence, and a list found in the body goes through the same checks against
 * known teams. `displayBody` removes the list again, so heading, line format and placeholder have
 * to stay in step between writer and reader.
 */
#include "Room/ChatMessage.h"
#include "Tasks/Dashboard.h"
#include "Tasks/Team.h"
#include "Wire/WireNames.h"
#include "JSON/JSONContent.h"

#include <QRegularExpression>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

constexpr qsizetype referenceLimit = 20;

const QString& heading() {
    static const QString text =
        u"\n\n引用的工作空间文件（请读取这些指定文件，不要重新选择文件）："_s;
    return text;
}

// JSON quoting escapes line breaks and quotation marks, so a name stays on one line and cannot end
// its field early. `listedReferences` undoes it with the JSON decoder.
QString quote(const QString& value) {
    try {
        return QString::fromUtf8(JSONValue(value).encode());
    } catch (const EncodingError&) {
        return QString();
    }
}

QString placeholder(qsizetype count) {
    return u"引用 "_s + QString::number(count) + u" 个工作空间文件"_s;
}

// A size that is negative, fractional or too large for `qint64` is dropped, and the reference
// stays valid without it: 10.0 gives 10, while 1.5 gives none.
std::optional<qint64> referenceSize(const JSONObject& element) {
    const auto number = element.value(u"size"_s).number();
    if (number && *number >= 0 && *number == std::trunc(*number) && *number < 0x1p63)
        return qint64(*number);
    return std::nullopt;
}

std::optional<TeamFile> referencedFile(const JSONValue& value, const QList<Team>& teams) {
    const JSONObject* element = value.object();
    const JSONObject* workspace =
        element && !element->isEmpty() ? content::object(*element, u"workspace"_s) : nullptr;
    if (!content::isNonEmptyObject(workspace) ||
        content::string(*workspace, u"kind"_s) != u"team"_s)
        return std::nullopt;
    const auto owner = content::string(*workspace, u"ownerName"_s);
    // An absent owner matches no team, so `*owner` is set whenever the code goes on past the next
    // check.
    const auto team = std::find_if(teams.cbegin(), teams.cend(),
                                   [&owner](const Team& t) { return owner && t.name == *owner; });
    if (team == teams.cend() || !TeamFile::valid(team->name) || !TeamFile::valid(team->key()))
        return std::nullopt;
    // The root is built from the known team's key and not taken from the reference, so a key
    // pointing into another team's area fails the prefix test.
    const QString root = TeamFile::rootFor(team->key());
    const auto key = content::string(*element, u"key"_s);
    if (!key || !key->startsWith(root))
        return std::nullopt;
    // With the root "teams/k/shared/", the key "teams/k/shared/docs/a.pdf" leaves the components
    // "docs" and "a.pdf", and each must pass the name rule.
    const QStringList pieces = key->mid(root.size()).split(u'/');
    if (pieces.last().size() > 256 || !std::all_of(pieces.cbegin(), pieces.cend(), TeamFile::valid))
        return std::nullopt;
    // The name is optional, but one that is present must be a string equal to the key's last
    // piece.
    if (element->contains(u"name"_s) && element->value(u"name"_s).string() != pieces.last())
        return std::nullopt;
    return TeamFile{*owner, root, pieces, false, referenceSize(*element)};
}

//! The reference objects of a readable list; none when any line is malformed.
std::optional<JSONArray> listedReferences(const QString& list) {
    // Matches a quoted string with its escapes, so an escaped quotation mark does not close the
    // field. The pattern lets any escaped character through, and the JSON decoder below rejects
    // the invalid ones.
    static const QString quoted = uR"("(?:[^"\\]|\\.)*")"_s;
    static const QRegularExpression line(u"\\A- 文件名：("_s + quoted + u")；团队工作空间 ("_s +
                                         quoted + u")；文件键：("_s + quoted + u")\\z"_s);
    const QStringList pieces = list.split(u'\n');
    if (pieces.size() > referenceLimit)
        return std::nullopt;
    JSONArray elements;
    for (const QString& piece : pieces) {
        const QRegularExpressionMatch match = line.match(piece);
        if (!match.hasMatch())
            return std::nullopt;
        QStringList values;
        for (int i = 1; i <= 3; ++i) {
            try {
                const auto text = JSONValue::decode(match.captured(i).toUtf8()).string();
                if (!text)
                    return std::nullopt;
                values.append(*text);
            } catch (const DecodingError&) {
                return std::nullopt;
            }
        }
        // The captures come in line order, name, team, key, and are put into the shape `reference`
        // writes, so one parser serves both forms.
        elements.append(JSONObject{
            {u"name"_s, values[0]},
            {u"key"_s, values[2]},
            {u"workspace"_s, JSONObject{{u"kind"_s, u"team"_s}, {u"ownerName"_s, values[1]}}}});
    }
    return elements;
}

} // namespace

QString TeamFile::contentKey() {
    return wire::key::fileRefs;
}

JSONValue TeamFile::reference() const {
    JSONObject object{{u"key"_s, id()},
                      {u"name"_s, name()},
                      {u"workspace"_s, JSONObject{{u"kind"_s, u"team"_s}, {u"ownerName"_s, team}}}};
    // Without a known size the key is left out, which `referenceSize` reads back as no size.
    if (size)
        object.insert(u"size"_s, JSONValue(*size));
    return object;
}

JSONValue TeamFile::payload(const QList<TeamFile>& files) {
    JSONArray refs;
    for (const TeamFile& file : files.mid(0, referenceLimit))
        refs.append(file.reference());
    return JSONObject{{u"refs"_s, refs}};
}

QList<TeamFile> TeamFile::references(const std::optional<JSONValue>& value,
                                     const QList<Team>& teams) {
    if (!value)
        return {};
    // Accepts an object with "refs" or the array itself; any other value has no array and ends as
    // an empty list.
    JSONValue list = *value;
    if (const JSONObject* object = value->object()) {
        if (!object->contains(u"refs"_s))
            return {};
        list = object->value(u"refs"_s);
    }
    QList<TeamFile> files;
    for (const JSONValue& element : list.array() ? *list.array() : JSONArray()) {
        // The limit counts accepted files, so invalid elements do not use up places: 25 elements
        // of which 5 are invalid still give 20 files.
        if (files.size() == referenceLimit)
            break;
        if (auto file = referencedFile(element, teams))
            files.append(*file);
    }
    return files;
}

QList<TeamFile> TeamFile::references(const ChatMessage& message, const QList<Team>& teams) {
    // The mere presence of the structured content decides. Even when it holds no valid reference,
    // the body is not searched.
    if (message.content.contains(contentKey()))
        return references(message.content.value(contentKey()), teams);
    // `suffix` starts each entry with a line break, so the marker is the heading plus one. The
    // last occurrence is used because the list closes the body and the text before it may contain
    // the same heading.
    const QString marker = heading() + u'\n';
    const qsizetype found = message.body.lastIndexOf(marker);
    if (found < 0)
        return {};
    const auto elements = listedReferences(message.body.mid(found + marker.size()));
    if (!elements)
        return {};
    const QList<TeamFile> files = references(JSONValue(*elements), teams);
    // The list is accepted as a whole or not at all: each entry must resolve to a known team, and
    // rebuilding the list must give back the same text. A list edited by hand or followed by more
    // text therefore stays ordinary body text.
    if (files.size() != elements->size() || message.body.mid(found) != suffix(files))
        return {};
    return files;
}

QString TeamFile::suffix(const QList<TeamFile>& files) {
    QString text = heading();
    for (const TeamFile& file : files) {
        text += u"\n- 文件名："_s + quote(file.name()) + u"；团队工作空间 "_s + quote(file.team) +
                u"；文件键："_s + quote(file.id());
    }
    return text;
}

QString TeamFile::body(const QString& text, const QList<TeamFile>& references) {
    if (references.isEmpty())
        return text;
    const QList<TeamFile> used = references.mid(0, referenceLimit);
    // The placeholder counts the files after the cut, so 25 files are announced as 20, matching
    // the lines that follow.
    return (text.isEmpty() ? placeholder(used.size()) : text) + suffix(used);
}

QString TeamFile::displayBody(const QString& body, const QList<TeamFile>& references) {
    if (references.isEmpty())
        return body;
    const QString list = suffix(references);
    // Compared as UTF-8 bytes, as the list was written.
    if (!body.toUtf8().endsWith(list.toUtf8()))
        return body;
    const QString rest = body.left(body.size() - list.size());
    // A message sent without text holds just the placeholder before the list. For two files that
    // is "引用 2 个工作空间文件", which is shown as an empty body.
    return rest == placeholder(references.size()) ? QString() : rest;
}
