/*
 * Picks a display name for the file of a message, and replaces one that could not serve as a
 * single path component.
 */
#include "Room/MessageAttachment.h"

#include "Wire/WireNames.h"
#include "JSON/JSONContent.h"

using namespace Qt::StringLiterals;

namespace {

bool isSafeName(const QString& name) {
    return !name.isEmpty() && name != u"."_s && name != u".."_s && !name.contains(u'/') &&
           !name.contains(u'\\') && !name.contains(QChar(0));
}

} // namespace

std::optional<QString> attachmentName(const ChatMessage& message) {
    const auto url = content::string(message.content, u"url"_s);
    if (!url || !url->startsWith(u"mxc://"_s))
        return std::nullopt;
    auto name = content::string(message.content, u"filename"_s);
    if (!name) {
        const auto* artifact = content::object(message.content, wire::key::taskArtifact);
        name = artifact ? content::string(*artifact, u"name"_s) : std::nullopt;
    }
    // A "filename" that is present but empty is still chosen over the body, then fails the check
    // and gives the fixed name.
    const QString chosen = name.value_or(message.body);
    return isSafeName(chosen) ? chosen : u"附件"_s;
}
