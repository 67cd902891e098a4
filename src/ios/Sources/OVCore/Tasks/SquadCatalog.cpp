#include "Tasks/SquadCatalog.h"

#include "Wire/AgentRuntimes.h"
#include "JSON/APIError.h"

#include <QHostAddress>
#include <QRegularExpression>
#include <QSet>
#include <QSettings>
#include <QTimer>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

const QString idPattern = u"[a-z][a-z0-9-]{0,47}"_s;
const QString namePattern = u"[a-z](?:[a-z0-9-]{0,8}[a-z0-9])?"_s;
const QString rolePattern = u"[a-z][a-z0-9-]{0,30}"_s;
const QString modelPattern = u"[A-Za-z0-9][A-Za-z0-9._:/-]{0,127}"_s;

[[noreturn]] void refuse() {
    throw APIError::invalidResponse();
}

const JSONObject& object(const JSONValue& value) {
    if (!value.object())
        refuse();
    return *value.object();
}

//! The object must hold exactly the allowed keys, the optional ones aside.
const JSONObject& closed(const JSONValue& value, const QStringList& required,
                         const QStringList& optional = {}) {
    const JSONObject& members = object(value);
    for (auto it = members.cbegin(); it != members.cend(); ++it) {
        if (!required.contains(it.key()) && !optional.contains(it.key()))
            refuse();
    }
    for (const QString& key : required) {
        if (!members.contains(key))
            refuse();
    }
    return members;
}

QString matching(const JSONValue& value, const QString& pattern) {
    const auto text = value.string();
    if (!text || !SquadCatalog::matches(*text, pattern))
        refuse();
    return *text;
}

const JSONArray& array(const JSONValue& value) {
    if (!value.array())
        refuse();
    return *value.array();
}

//! A trimmed text of 1 to `limit` Unicode scalars without control or format characters.
std::optional<QString> text(const JSONValue& value, qsizetype limit) {
    const auto raw = value.string();
    if (!raw)
        return std::nullopt;
    const QString trimmed = raw->trimmed();
    const QList<uint> scalars = trimmed.toUcs4();
    if (scalars.isEmpty() || scalars.size() > limit)
        return std::nullopt;
    for (const uint scalar : scalars) {
        const QChar::Category category = QChar::category(char32_t(scalar));
        if (category == QChar::Other_Control || category == QChar::Other_Format)
            return std::nullopt;
    }
    return trimmed;
}

QString requiredText(const JSONValue& value, qsizetype limit) {
    const auto result = text(value, limit);
    if (!result)
        refuse();
    return *result;
}

const QMap<QString, QString>& developmentSkills() {
    static const QMap<QString, QString> skills{{u"leader"_s, u"dev-squad-leader"_s},
                                               {u"developer"_s, u"dev-squad-developer"_s},
                                               {u"reviewer"_s, u"dev-squad-reviewer"_s},
                                               {u"tester"_s, u"dev-squad-tester"_s}};
    return skills;
}

void checkGitHubConnection(const JSONValue& value) {
    const JSONObject& connection = closed(value, {u"name"_s, u"secureInput"_s});
    const JSONObject& secure = closed(connection.value(u"secureInput"_s), {u"provider"_s});
    if (connection.value(u"name"_s).string() != u"github"_s ||
        secure.value(u"provider"_s).string() != u"github"_s)
        refuse();
}

QList<SquadTemplate::Field> readFields(const JSONArray& elements, bool needsRepository) {
    QList<SquadTemplate::Field> fields;
    QSet<QString> keys;
    for (const JSONValue& element : elements) {
        const JSONObject& field = closed(element, {u"key"_s, u"label"_s}, {u"options"_s});
        const auto key = field.value(u"key"_s).string();
        if (!key || !QStringList{u"name"_s, u"repository"_s, u"model"_s}.contains(*key) ||
            keys.contains(*key))
            refuse();
        keys.insert(*key);
        QStringList options;
        if (field.contains(u"options"_s)) {
            const JSONArray& values = array(field.value(u"options"_s));
            if (*key != u"model"_s || values.isEmpty() || values.size() > 64)
                refuse();
            for (const JSONValue& option : values) {
                const QString model = matching(option, modelPattern);
                if (options.contains(model))
                    refuse();
                options.append(model);
            }
        }
        fields.append({*key, requiredText(field.value(u"label"_s), 64), options});
    }
    if (!keys.contains(u"name"_s) || keys.contains(u"repository"_s) != needsRepository)
        refuse();
    return fields;
}

QList<SquadTemplate::Agent> readAgents(const JSONArray& agents, const JSONArray& skills,
                                       bool development) {
    QMap<QString, std::pair<QString, QString>> skillOf;
    for (const JSONValue& element : skills) {
        const JSONObject& skill = closed(element, {u"role"_s, u"name"_s, u"path"_s});
        const auto role = skill.value(u"role"_s).string();
        if (!role || skillOf.contains(*role))
            refuse();
        const QString name = matching(skill.value(u"name"_s), idPattern);
        const QString path =
            matching(skill.value(u"path"_s),
                     u"v[1-9][0-9]*/"_s + QRegularExpression::escape(name) + u"/SKILL\\.md"_s);
        skillOf.insert(*role, {name, path});
    }
    QList<SquadTemplate::Agent> result;
    QSet<QString> roles;
    for (const JSONValue& element : agents) {
        const JSONObject& agent = closed(element, {u"role"_s, u"title"_s, u"runtime"_s});
        const QString role = matching(agent.value(u"role"_s), rolePattern);
        const QString title = requiredText(agent.value(u"title"_s), 64);
        if (agent.value(u"runtime"_s).string() != agentRuntime::zudar || roles.contains(role) ||
            !skillOf.contains(role))
            refuse();
        roles.insert(role);
        const auto& [skill, path] = skillOf.value(role);
        if (development && developmentSkills().value(role) != skill)
            refuse();
        result.append({role, title, skill, path});
    }
    if (!roles.contains(u"leader"_s))
        refuse();
    return result;
}

QCoro::Task<std::optional<SquadTemplate>> readManifest(SquadCatalog::Fetch fetch, QString base,
                                                       QString id, std::stop_token stop) {
    try {
        const QByteArray bytes = co_await fetch(QUrl(base + id + u"/manifest.json"_s), stop);
        // A manifest that arrives after the deadline no longer counts.
        if (stop.stop_requested())
            co_return std::nullopt;
        co_return SquadCatalog::parse(bytes, id);
    } catch (...) {
        co_return std::nullopt;
    }
}

bool usableBase(const QUrl& url) {
    if (!url.isValid() || url.host().isEmpty() || !url.userInfo().isEmpty() || url.hasQuery() ||
        url.hasFragment())
        return false;
    if (url.scheme() == u"https"_s)
        return true;
    // Plain HTTP only to the device itself, as for a local test deployment.
    const QHostAddress host(url.host());
    return url.scheme() == u"http"_s && (url.host() == u"localhost"_s || host.isLoopback());
}

} // namespace

QString SquadCatalog::settingsKey() {
    return u"squadCatalog.baseAddress"_s;
}

QString SquadCatalog::baseAddress() {
    const QSettings settings(u"Orvanta"_s, u"OrvantaMobile"_s);
    QString address = settings.value(settingsKey()).toString().trimmed();
    if (!usableBase(QUrl(address, QUrl::StrictMode)))
        address = u"https://www.orvanta.com/skills/"_s;
    return address.endsWith(u'/') ? address : address + u'/';
}

bool SquadCatalog::matches(const QString& value, const QString& pattern) {
    // \z, not $: a trailing line break must not pass as the end of the value.
    const QRegularExpression expression(QStringLiteral("\\A(?:") + pattern +
                                        QStringLiteral(")\\z"));
    return expression.isValid() && expression.match(value).hasMatch();
}

std::optional<QString> SquadCatalog::repository(const QString& text) {
    QString value = text.trimmed();
    if (value.toLower().startsWith(repositoryPrefix()))
        value = value.mid(repositoryPrefix().size());
    if (value.endsWith(u'/'))
        value.chop(1);
    if (!matches(value, u"[A-Za-z0-9][A-Za-z0-9_.-]{0,99}/[A-Za-z0-9_.-]{1,100}"_s) ||
        value.endsWith(u"/."_s) || value.endsWith(u"/.."_s))
        return std::nullopt;
    return value;
}

QStringList SquadCatalog::ids(const QByteArray& index) {
    const JSONValue value = JSONValue::decode(index);
    const JSONObject& members = object(value);
    if (members.value(u"version"_s).number() != 1.0 || !members.value(u"squads"_s).array())
        refuse();
    QStringList result;
    const JSONArray squads = members.value(u"squads"_s).array()->mid(0, 16);
    for (const QString& id : JSONValue(squads).strings()) {
        if (matches(id, idPattern) && !result.contains(id))
            result.append(id);
    }
    return result;
}

SquadTemplate SquadCatalog::parse(const QByteArray& manifest, const QString& id) {
    const JSONValue value = JSONValue::decode(manifest);
    if (!matches(id, idPattern))
        refuse();
    const JSONObject& root =
        closed(value, {u"version"_s, u"form"_s, u"team"_s, u"agents"_s, u"mcps"_s, u"skills"_s});
    SquadTemplate result;
    result.id = id;
    result.version = matching(root.value(u"version"_s), u"1\\.[0-9]+\\.[0-9]+"_s);
    result.name =
        matching(closed(root.value(u"team"_s), {u"name"_s}).value(u"name"_s), namePattern);
    const JSONObject& form = closed(root.value(u"form"_s),
                                    {u"title"_s, u"description"_s, u"submitLabel"_s, u"fields"_s});
    result.title = requiredText(form.value(u"title"_s), 160);
    result.description = requiredText(form.value(u"description"_s), 160);
    result.submitLabel = requiredText(form.value(u"submitLabel"_s), 32);
    const JSONArray& fields = array(form.value(u"fields"_s));
    const JSONArray& agents = array(root.value(u"agents"_s));
    const JSONArray& skills = array(root.value(u"skills"_s));
    const JSONArray& mcps = array(root.value(u"mcps"_s));
    if (agents.isEmpty() || agents.size() > 12 || skills.size() != agents.size())
        refuse();
    const bool development = result.development();
    if (development) {
        if (agents.size() != 4 || mcps.size() != 1)
            refuse();
        checkGitHubConnection(mcps.first());
    } else if (!mcps.isEmpty()) {
        refuse();
    }
    result.fields = readFields(fields, development);
    result.agents = readAgents(agents, skills, development);
    return result;
}

QCoro::Task<QList<SquadTemplate>> SquadCatalog::load(Fetch fetch, std::chrono::milliseconds limit,
                                                     std::stop_token stop) {
    const QString base = baseAddress();
    // One deadline for the index, the manifests and every wait: reaching it stops them all.
    auto deadline = std::make_shared<std::stop_source>();
    std::stop_callback cancelled(stop, [deadline] { deadline->request_stop(); });
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, [deadline] { deadline->request_stop(); });
    timer.start(limit);
    const std::stop_token token = deadline->get_token();

    QStringList identifiers;
    try {
        identifiers = ids(co_await fetch(QUrl(base + u"squads.json"_s), token));
    } catch (...) {
        co_return QList<SquadTemplate>();
    }
    if (token.stop_requested())
        co_return QList<SquadTemplate>();
    std::vector<QCoro::Task<std::optional<SquadTemplate>>> manifests;
    for (const QString& id : identifiers)
        manifests.push_back(readManifest(fetch, base, id, token));
    QList<SquadTemplate> templates;
    for (auto& manifest : manifests) {
        if (auto found = co_await manifest)
            templates.append(std::move(*found));
    }
    co_return templates;
}
