#include "SquadCatalogTests.h"

#include "LoopbackServer.h"
#include "Network/APIClient.h"
#include "Network/SquadCatalogFetch.h"
#include "Tasks/SquadCatalog.h"
#include "TestSupport.h"
#include "JSON/APIError.h"

#include <QCoroTimer>
#include <QSettings>
#include <QTest>

#include <functional>

using namespace std::chrono_literals;
using Mutation = std::function<void(JSONObject&)>;

Q_DECLARE_METATYPE(Mutation)

namespace {

JSONObject manifest() {
    return *JSONValue::decode(readFixture("squad-manifest.json")).object();
}

//! The manifest of an ordinary template: no repository field, no MCP server.
JSONObject plainManifest(QString title = "辩论") {
    JSONObject result = manifest();
    JSONObject form = *result.value("form").object();
    form.insert("title", title);
    form.insert("fields", JSONArray{JSONObject{{"key", "name"}, {"label", "名称"}},
                                    JSONObject{{"key", "model"}, {"label", "模型"}}});
    result.insert("form", form);
    result.insert("mcps", JSONArray());
    result.insert("agents", result.value("agents").array()->mid(0, 3));
    result.insert("skills", result.value("skills").array()->mid(0, 3));
    return result;
}

void change(JSONObject& object, const QStringList& path, const JSONValue& value) {
    if (path.size() == 1) {
        if (value.isNull())
            object.remove(path.first());
        else
            object.insert(path.first(), value);
        return;
    }
    JSONValue inner = object.value(path.first());
    if (auto* members = inner.object()) {
        JSONObject copy = *members;
        change(copy, path.mid(1), value);
        object.insert(path.first(), copy);
    } else {
        JSONArray elements = *inner.array();
        JSONObject element = *elements[path[1].toInt()].object();
        change(element, path.mid(2), value);
        elements[path[1].toInt()] = element;
        object.insert(path.first(), elements);
    }
}

Mutation set(QStringList path, JSONValue value) {
    return [=](JSONObject& object) { change(object, path, value); };
}

QByteArray bytes(const JSONObject& object) {
    return JSONValue(object).encode();
}

SquadTemplate development() {
    return SquadCatalog::parse(bytes(manifest()), "development-squad");
}

//! Serves files below "/skills/"; a missing one is a 404, a held one never answers.
LoopbackServer::Handler catalogue(QMap<QByteArray, QByteArray> files, QSet<QByteArray> held = {}) {
    return [=](const RecordedRequest& request) {
        const QByteArray path = request.path().mid(QByteArray("/skills/").size());
        CannedReply reply;
        reply.hold = held.contains(path);
        if (!files.contains(path))
            reply.status = 404;
        reply.body = files.value(path);
        return reply;
    };
}

void pointCatalogueAt(const LoopbackServer& server) {
    QSettings("Orvanta", "OrvantaMobile")
        .setValue(SquadCatalog::settingsKey(), server.address() + "/skills/");
}

QStringList ids(const QList<SquadTemplate>& templates) {
    QStringList result;
    for (const SquadTemplate& squad : templates)
        result.append(squad.id);
    return result;
}

QByteArray index(QByteArrayList ids) {
    return "{\"version\":1,\"squads\":[\"" + ids.join("\",\"") + "\"]}";
}

//! A fetch that answers from `files` without waiting; a held file waits until the load's
//! deadline or cancellation stops it. Nothing but the deadline ends a held wait, so the outcome
//! does not depend on how fast the machine is.
SquadCatalog::Fetch memoryFetch(QMap<QByteArray, QByteArray> files, QSet<QByteArray> held = {}) {
    return [=](QUrl url, std::stop_token stop) -> QCoro::Task<QByteArray> {
        const QByteArray path = url.path().toUtf8().mid(QByteArray("/skills/").size());
        while (held.contains(path) && !stop.stop_requested())
            co_await QCoro::sleepFor(1ms);
        if (held.contains(path))
            throw TransportError::cancelled();
        if (!files.contains(path))
            throw APIError::http(404, {});
        co_return files.value(path);
    };
}

} // namespace

void SquadCatalogTests::initTestCase() {
    QVERIFY(m_config.isValid());
    qputenv("XDG_CONFIG_HOME", m_config.path().toUtf8());
}

void SquadCatalogTests::readsTheIndex_data() {
    QTest::addColumn<QByteArray>("index");
    QTest::addColumn<QStringList>("ids");
    QTest::addColumn<bool>("valid");
    QTest::newRow("version 1.0") << QByteArray(R"({"version":1.0,"squads":["a","b-1","a"]})")
                                 << QStringList{"a", "b-1"} << true;
    QTest::newRow("invalid entries use places")
        << QByteArray(R"({"version":1,"squads":[5,"Bad","a","b","c","d","e","f","g","h","i",
            "j","k","l","m","n","o","p"]})")
        << QStringList{"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m", "n"}
        << true;
    QTest::newRow("version 2") << QByteArray(R"({"version":2,"squads":[]})") << QStringList()
                               << false;
    QTest::newRow("version as text")
        << QByteArray(R"({"version":"1","squads":[]})") << QStringList() << false;
    QTest::newRow("no squads") << QByteArray(R"({"version":1})") << QStringList() << false;
}

void SquadCatalogTests::readsTheIndex() {
    QFETCH(QByteArray, index);
    QFETCH(QStringList, ids);
    QFETCH(bool, valid);
    if (valid)
        QCOMPARE(SquadCatalog::ids(index), ids);
    else
        QVERIFY_THROWS_EXCEPTION(APIError, SquadCatalog::ids(index));
}

void SquadCatalogTests::checksManifests_data() {
    QTest::addColumn<Mutation>("mutation");
    QTest::addColumn<bool>("valid");
    QTest::newRow("as published") << Mutation([](JSONObject&) {}) << true;
    QTest::newRow("version 1.10.3") << set({"version"}, "1.10.3") << true;
    QTest::newRow("model without options")
        << set({"form", "fields", "2", "options"}, JSONValue()) << true;
    QTest::newRow("extra key") << set({"author"}, "x") << false;
    QTest::newRow("extra agent key") << set({"agents", "0", "model"}, "x") << false;
    QTest::newRow("version 2.0.0") << set({"version"}, "2.0.0") << false;
    QTest::newRow("version 1.0") << set({"version"}, "1.0") << false;
    QTest::newRow("no leader") << Mutation([](JSONObject& m) {
        change(m, {"agents", "0", "role"}, "boss");
        change(m, {"skills", "0", "role"}, "boss");
    }) << false;
    QTest::newRow("options on name")
        << set({"form", "fields", "0", "options"}, JSONArray{"a"}) << false;
    QTest::newRow("empty options") << set({"form", "fields", "2", "options"}, JSONArray()) << false;
    QTest::newRow("161 scalars") << set({"form", "title"}, QString(161, u'字')) << false;
    QTest::newRow("160 scalars") << set({"form", "title"}, QString(160, u'字')) << true;
    QTest::newRow("tab in title") << set({"form", "title"}, "研\t发") << false;
    QTest::newRow("developer runs the tester skill") << Mutation([](JSONObject& m) {
        change(m, {"skills", "1", "name"}, "dev-squad-tester");
        change(m, {"skills", "1", "path"}, "v1/dev-squad-tester/SKILL.md");
    }) << false;
    QTest::newRow("no repository field") << Mutation([](JSONObject& m) {
        JSONObject form = *m.value("form").object();
        JSONArray fields = *form.value("fields").array();
        fields.removeAt(1);
        form.insert("fields", fields);
        m.insert("form", form);
    }) << false;
    QTest::newRow("no MCP server") << set({"mcps"}, JSONArray()) << false;
    QTest::newRow("skill path of another skill")
        << set({"skills", "0", "path"}, "v1/dev-squad-tester/SKILL.md") << false;
    QTest::newRow("runtime other than zudar") << set({"agents", "0", "runtime"}, "hermes") << false;
}

void SquadCatalogTests::checksManifests() {
    QFETCH(Mutation, mutation);
    QFETCH(bool, valid);
    JSONObject object = manifest();
    mutation(object);
    if (valid)
        QCOMPARE(SquadCatalog::parse(bytes(object), "development-squad").id,
                 QString("development-squad"));
    else
        QVERIFY_THROWS_EXCEPTION(APIError, SquadCatalog::parse(bytes(object), "development-squad"));
}

void SquadCatalogTests::buildsTemplates() {
    const SquadTemplate squad = development();
    QCOMPARE(squad.title, QString("研发小队"));
    QCOMPARE(squad.name, QString("dev"));
    QCOMPARE(squad.agents.at(1), (SquadTemplate::Agent{"developer", "开发", "dev-squad-developer",
                                                       "v1/dev-squad-developer/SKILL.md"}));
    QCOMPARE(squad.fields.at(2).options, (QStringList{"qwen-plus", "deepseek-chat"}));
    QVERIFY(squad.development());
    // Only the development squad may carry a repository field or an MCP server.
    QVERIFY_THROWS_EXCEPTION(APIError, SquadCatalog::parse(bytes(manifest()), "dev-squad"));
    QCOMPARE(SquadCatalog::parse(bytes(plainManifest()), "debate").agents.size(), 3);
    QVERIFY_THROWS_EXCEPTION(DecodingError, SquadCatalog::parse("not json", "debate"));
}

void SquadCatalogTests::normalisesRepositories_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<std::optional<QString>>("repository");
    QTest::newRow("blanks and slash")
        << "  Owner/Repo.js/ " << std::optional<QString>("Owner/Repo.js");
    QTest::newRow("site prefix in capitals")
        << "HTTPS://GITHUB.COM/a/b" << std::optional<QString>("a/b");
    QTest::newRow("dot dot") << "a/.." << std::optional<QString>();
    QTest::newRow("two slashes") << "a/b//" << std::optional<QString>();
    QTest::newRow("owner alone") << "a" << std::optional<QString>();
    QTest::newRow("hyphen first") << "-a/b" << std::optional<QString>();
}

void SquadCatalogTests::normalisesRepositories() {
    QFETCH(QString, text);
    QFETCH(std::optional<QString>, repository);
    QCOMPARE(SquadCatalog::repository(text), repository);
}

void SquadCatalogTests::checksDeploymentInputs_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("repository");
    QTest::addColumn<QString>("model");
    QTest::addColumn<bool>("valid");
    QTest::newRow("ten characters") << "a1-b2-c3-d"
                                    << "a/b"
                                    << "" << true;
    QTest::newRow("eleven characters") << "a1-b2-c3-dd"
                                       << "a/b"
                                       << "" << false;
    QTest::newRow("capital") << "Alpha"
                             << "a/b"
                             << "" << false;
    QTest::newRow("ends in hyphen") << "alpha-"
                                    << "a/b"
                                    << "" << false;
    QTest::newRow("starts with digit") << "1alpha"
                                       << "a/b"
                                       << "" << false;
    QTest::newRow("surrounding space") << " alpha"
                                       << "a/b"
                                       << "" << false;
    QTest::newRow("listed model, trimmed") << "alpha"
                                           << "a/b"
                                           << " qwen-plus " << true;
    QTest::newRow("unlisted model") << "alpha"
                                    << "a/b"
                                    << "Qwen-plus" << false;
    QTest::newRow("no repository") << "alpha"
                                   << "   "
                                   << "" << false;
    QTest::newRow("owner only") << "alpha"
                                << "a"
                                << "" << false;
}

void SquadCatalogTests::checksDeploymentInputs() {
    QFETCH(QString, name);
    QFETCH(QString, repository);
    QFETCH(QString, model);
    QFETCH(bool, valid);
    const SquadTemplate squad = development();
    if (valid)
        QVERIFY(!squad.deploymentPrompt(name, repository, model, QUuid::createUuid()).isEmpty());
    else
        QVERIFY_THROWS_EXCEPTION(
            APIError, squad.deploymentPrompt(name, repository, model, QUuid::createUuid()));
}

void SquadCatalogTests::writesTheDevelopmentInstructions() {
    const QUuid id("{6F9619FF-8B86-D011-B42D-00CF4FC964FF}");
    const SquadTemplate squad = development();
    const QString text = squad.deploymentPrompt("alpha", "https://github.com/Acme/App/", "", id);
    QCOMPARE(text, squad.deploymentPrompt("alpha", "Acme/App", " ", id));
    const QString base = SquadCatalog::baseAddress();
    QVERIFY(text.startsWith("请部署小队 alpha，持久记录请求 6f9619ff-8b86-d011-b42d-00cf4fc964ff。"
                            "按官网清单 " +
                            base +
                            "development-squad/manifest.json 版本 1.4.0 的以下快照执行。\n\n"
                            "- alpha-leader · zudar · dev-squad-leader · " +
                            base + "development-squad/v1/dev-squad-leader/SKILL.md\n"));
    QVERIFY(text.contains("SKILL.md\n\n统一模型：当前集群默认模型。验证模型可用性"));
    QVERIFY(
        text.contains("验证通过后再以 alpha-leader 为负责人创建团队。\n\n### 管理员与团队\n\n"));
    QVERIFY(text.contains("\n负责仓库：https://github.com/Acme/App。以本次部署请求中的仓库为准"));
    QVERIFY(text.contains("核对 github-alpha、github、mcp-github。只复用已授权给本队、受管且指向 " +
                          SquadCatalog::githubMCPAddress() + " 的连接。"));
    QVERIFY(text.contains("验证实际可读取 Acme/App。通过后"));
    QVERIFY(text.endsWith("未执行的检查标明原因，不推断成功。"));
    QCOMPARE(text.count('\n'), 35);
}

void SquadCatalogTests::writesOtherInstructions() {
    const SquadTemplate squad = SquadCatalog::parse(bytes(plainManifest()), "debate");
    const QUuid id = QUuid::createUuid();
    QVERIFY_THROWS_EXCEPTION(APIError, squad.deploymentPrompt("alpha", " ", "", id));
    const QString text = squad.deploymentPrompt("alpha", "", "Any.Model:1", id);
    QVERIFY(text.contains("的以下快照执行。\n\n- alpha-leader"));
    QCOMPARE(text.count("\n- alpha-"), 3);
    QVERIFY(text.contains("SKILL.md\n\n统一模型：Any.Model:1。"));
    QVERIFY(text.endsWith("- 禁止自行操作对象存储、改 HOME 或调用技能推送脚本。\n"
                          "不得扩大审批权限或启动仓库巡检。"));
}

void SquadCatalogTests::loadsInIndexOrder() {
    LoopbackServer server(catalogue({{"squads.json", index({"a", "b", "c", "a"})},
                                     {"a/manifest.json", bytes(plainManifest("A"))},
                                     {"b/manifest.json", "{}"},
                                     {"c/manifest.json", bytes(plainManifest("C"))}}));
    pointCatalogueAt(server);
    const QList<SquadTemplate> templates = awaitTask(loadSquadCatalog());
    QCOMPARE(ids(templates), (QStringList{"a", "c"}));
    QCOMPARE(templates.last().title, QString("C"));
    int manifestsOfA = 0;
    for (const RecordedRequest& request : server.requests()) {
        manifestsOfA += request.path() == "/skills/a/manifest.json";
        QVERIFY(!request.header("Cookie"));
    }
    QCOMPARE(manifestsOfA, 1);
}

void SquadCatalogTests::dropsWhatMissesTheDeadline() {
    LoopbackServer server;
    pointCatalogueAt(server);
    const QMap<QByteArray, QByteArray> files{{"squads.json", index({"a", "b", "c"})},
                                             {"a/manifest.json", bytes(plainManifest())},
                                             {"b/manifest.json", bytes(plainManifest())},
                                             {"c/manifest.json", bytes(plainManifest())}};
    QCOMPARE(ids(awaitTask(SquadCatalog::load(memoryFetch(files, {"b/manifest.json"}), 50ms))),
             (QStringList{"a", "c"}));
    QVERIFY(awaitTask(SquadCatalog::load(memoryFetch(files, {"squads.json"}), 50ms)).isEmpty());

    std::stop_source cancelled;
    cancelled.request_stop();
    QVERIFY(
        awaitTask(SquadCatalog::load(memoryFetch(files), 5000ms, cancelled.get_token())).isEmpty());
    QCOMPARE(server.requests().size(), 0);
}

void SquadCatalogTests::capsBodiesAndRefusesRedirects() {
    QByteArray exact = bytes(plainManifest());
    exact += QByteArray(32768 - exact.size(), ' ');
    LoopbackServer server(catalogue({{"squads.json", index({"exact", "over", "moved"})},
                                     {"exact/manifest.json", exact},
                                     {"over/manifest.json", exact + ' '}}));
    const auto files = catalogue({{"squads.json", index({"exact", "over", "moved"})},
                                  {"exact/manifest.json", exact},
                                  {"over/manifest.json", exact + ' '}});
    server.setHandler([files, &server](const RecordedRequest& request) {
        if (request.path() != "/skills/moved/manifest.json")
            return files(request);
        const QByteArray target = server.address().toUtf8() + "/skills/exact/manifest.json";
        return CannedReply{302, {{"Location", target}}, {}, false};
    });
    pointCatalogueAt(server);
    QCOMPARE(ids(awaitTask(loadSquadCatalog())), QStringList{"exact"});
    int exactFetches = 0;
    for (const RecordedRequest& request : server.requests())
        exactFetches += request.path() == "/skills/exact/manifest.json";
    QCOMPARE(exactFetches, 1); // the redirect was not followed
}

void SquadCatalogTests::keepsToTheWholeBudget() {
    // A held first manifest neither holds back the second nor outlives the budget.
    LoopbackServer server;
    pointCatalogueAt(server);
    const auto fetch = memoryFetch({{"squads.json", index({"a", "b"})},
                                    {"a/manifest.json", bytes(plainManifest())},
                                    {"b/manifest.json", bytes(plainManifest())}},
                                   {"a/manifest.json"});
    QCOMPARE(ids(awaitTask(SquadCatalog::load(fetch, 50ms))), QStringList{"b"});
}

QTEST_GUILESS_MAIN(SquadCatalogTests)
