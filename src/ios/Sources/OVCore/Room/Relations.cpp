#include "Room/Relations.h"

#include <algorithm>
#include <string_view>

using namespace std::string_view_literals;

namespace {

bool is(const QString& key, std::u16string_view name) {
    const auto* text = reinterpret_cast<const char16_t*>(key.constData());
    for (std::size_t i = 0; i < name.size(); ++i) {
        if (text[i] != name[i])
            return false;
    }
    return true;
}

//! The member at `it` when its name is `name`, whose length the caller compared.
const JSONValue* named(JSONObject::const_iterator it, std::u16string_view name) {
    return is(it.key(), name) ? &*it : nullptr;
}

const JSONObject* objectOf(const JSONValue* value) {
    return value ? value->object() : nullptr;
}

const JSONValue* member(const JSONObject* object, const QString& key) {
    const auto it = object->constFind(key);
    return it == object->cend() ? nullptr : &*it;
}

} // namespace

// One pass over the members, each compared only with the names of its length: most members are
// none of these, and differ from all of them in length.
Relations::Relations(const JSONObject& content) {
    const JSONValue* relates = nullptr;
    const JSONValue* runContent = nullptr;
    const JSONValue* flatRun = nullptr;
    for (auto it = content.cbegin(); it != content.cend(); ++it) {
        switch (it.key().size()) {
        case 7:
            m_redacts = named(it, u"redacts"sv) ? &*it : m_redacts;
            break;
        case 12:
            relates = named(it, u"m.relates_to"sv) ? &*it : relates;
            break;
        case 15:
            runContent = named(it, u"org.orvanta.run"sv) ? &*it : runContent;
            break;
        case 18:
            flatRun = named(it, u"org.orvanta.run_id"sv) ? &*it : flatRun;
            break;
        default:
            break;
        }
    }
    if (const auto* relation = objectOf(relates)) {
        const JSONValue* type = nullptr;
        const JSONValue* target = nullptr;
        for (auto it = relation->cbegin(); it != relation->cend(); ++it) {
            switch (it.key().size()) {
            case 8:
                type = named(it, u"rel_type"sv) ? &*it : type;
                target = named(it, u"event_id"sv) ? &*it : target;
                break;
            case 13:
                if (const auto* reply = objectOf(named(it, u"m.in_reply_to"sv)))
                    m_reply = member(reply, QStringLiteral("event_id"));
                break;
            case 15:
                m_fallingBack = named(it, u"is_falling_back"sv) && it->boolean() == true;
                break;
            default:
                break;
            }
        }
        const auto kind = text(type);
        m_type = kind == QStringLiteral("m.replace")  ? Type::Replace
                 : kind == QStringLiteral("m.thread") ? Type::Thread
                                                      : Type::Other;
        m_target = m_type == Type::Other ? nullptr : target;
    }
    // As `runIDOf`: the run content's "run_id" when it is a string, else the flat one.
    const auto* run = objectOf(runContent);
    const auto* id = run ? member(run, QStringLiteral("run_id")) : nullptr;
    m_run = id && id->kind() == JSONValue::Kind::String ? id : flatRun;
}

std::optional<QString> Relations::explicitReply() const {
    if (m_type == Type::None || m_type == Type::Replace || m_fallingBack)
        return std::nullopt;
    auto id = text(m_reply);
    return id && id->startsWith(QLatin1Char('$')) ? id : std::nullopt;
}
