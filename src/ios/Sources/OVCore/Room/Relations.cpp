/*
 * Finds the related ids of a content in one pass and keeps pointers to their values, not copies. A
 * text is produced only when an id is asked for, and a value that is not a string then counts as
 * absent.
 */
#include "Room/Relations.h"

#include "Wire/WireNames.h"

using namespace Qt::StringLiterals;

namespace {

const JSONObject* objectOf(const JSONValue* value) {
    return value ? value->object() : nullptr;
}

// `object` must not be null. The result points into it and dies with it.
const JSONValue* member(const JSONObject* object, const QString& key) {
    const auto it = object->constFind(key);
    return it == object->cend() ? nullptr : &*it;
}

} // namespace

Relations::Relations(const JSONObject& content) {
    m_redacts = member(&content, u"redacts"_s);
    if (const auto* relation = objectOf(member(&content, wire::key::relatesTo))) {
        const auto kind = text(member(relation, u"rel_type"_s));
        m_type = kind == wire::rel::replace  ? Type::Replace
                 : kind == wire::rel::thread ? Type::Thread
                                             : Type::Other;
        m_target = m_type == Type::Other ? nullptr : member(relation, u"event_id"_s);
        if (const auto* reply = objectOf(member(relation, wire::key::inReplyTo)))
            m_reply = member(reply, u"event_id"_s);
        const auto* fallingBack = member(relation, u"is_falling_back"_s);
        // Only a real true counts; a missing or non-boolean value leaves the reply explicit.
        m_fallingBack = fallingBack && fallingBack->boolean() == true;
    }
    // The run content's "run_id" when it is a string, else the flat one.
    const auto* run = objectOf(member(&content, wire::key::run));
    const auto* id = run ? member(run, u"run_id"_s) : nullptr;
    m_run = id && id->kind() == JSONValue::Kind::String ? id : member(&content, wire::key::runID);
}

// A thread event with "is_falling_back" true gives none, since its reply is only there for clients
// without threads. With false it gives the answered id, provided that starts with "$".
std::optional<QString> Relations::explicitReply() const {
    if (m_type == Type::None || m_type == Type::Replace || m_fallingBack)
        return std::nullopt;
    auto id = text(m_reply);
    return id && id->startsWith(QLatin1Char('$')) ? id : std::nullopt;
}
