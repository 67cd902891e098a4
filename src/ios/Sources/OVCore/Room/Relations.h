#pragma once

#include "JSON/JSONValue.h"

#include <optional>
#include <utility>

//! What a content relates to, found in it once: the event it edits or continues in a thread
//! ("m.relates_to"), the event it answers ("m.in_reply_to"), the event it removes ("redacts")
//! and its run id. It points into the content it was read from, so it is valid only as long as
//! that content lives unchanged: `KeptRelations` keeps it with a share of its content.
class Relations {
public:
    explicit Relations(const JSONObject& content);

    //! The id an edit ("m.replace") replaces, without any form check.
    std::optional<QString> replacement() const { return related(Type::Replace); }
    //! The root of an "m.thread" relation.
    std::optional<QString> thread() const { return related(Type::Thread); }
    //! "event_id" of "m.in_reply_to", whatever the relation's type.
    std::optional<QString> reply() const { return text(m_reply); }
    //! The id an explicit reply answers; none for thread fallbacks and edits.
    std::optional<QString> explicitReply() const;
    //! "redacts" of the content (a redaction's target in newer room versions).
    std::optional<QString> redacts() const { return text(m_redacts); }
    //! The run id: "run_id" of the run content, else "org.orvanta.run_id".
    std::optional<QString> run() const { return text(m_run); }

private:
    friend class KeptRelations;
    enum class Type : quint8 { None, Replace, Thread, Other };

    Relations() = default;
    static std::optional<QString> text(const JSONValue* value) {
        return value ? value->string() : std::nullopt;
    }
    std::optional<QString> related(Type type) const {
        return m_type == type ? text(m_target) : std::nullopt;
    }

    //! "event_id" of the relation, kept for edits and threads only.
    const JSONValue* m_target = nullptr;
    const JSONValue* m_reply = nullptr;
    const JSONValue* m_redacts = nullptr;
    const JSONValue* m_run = nullptr;
    Type m_type = Type::None;
    bool m_fallingBack = false;
};

//! The relations of one content object, kept with a share of that object. Every write to a
//! shared object detaches it first, so a content written after they were read no longer matches
//! and is read again: kept relations are never stale, only unused.
class KeptRelations {
public:
    KeptRelations() = default;
    explicit KeptRelations(const JSONObject& content) : m_content(content), m_relations(content) {}

    //! Whether these are the relations of `content` (an empty default object has none).
    bool keeps(const JSONObject& content) const { return content.isSharedWith(m_content); }
    //! `read` applied to the relations of `content`: the kept ones, or ones read now.
    template <class Read> auto read(const JSONObject& content, Read read) const {
        return keeps(content) ? read(m_relations) : read(Relations(content));
    }
    KeptRelations(const KeptRelations&) = default;
    KeptRelations& operator=(const KeptRelations&) = default;
    //! The moved-from relations are those of no content, like its moved-from content.
    KeptRelations(KeptRelations&& other) noexcept
        : m_content(std::move(other.m_content)), m_relations(std::exchange(other.m_relations, {})) {
    }
    KeptRelations& operator=(KeptRelations&& other) noexcept {
        m_content = std::move(other.m_content);
        m_relations = std::exchange(other.m_relations, {});
        return *this;
    }
    //! Always equal: relations follow from the content, which their owner compares.
    bool operator==(const KeptRelations&) const { return true; }

private:
    JSONObject m_content;
    Relations m_relations;
};
