/*
 * Checks how a user is turned into a portrait: which name and kind stand for a Matrix user, which
 * preset picture that name hashes to, and which uploaded picture is used in its place. The tests
 * follow that path in pieces, calling Portrait functions with hand-built profiles, assistants and
 * teams, so no store or network is involved. The last tests compare the preset list with the
 * bundled picture files in both directions. The tests share no state and can run in any order.
 */
#include "PortraitTests.h"

#include "Shell/Portrait.h"
#include "Style/ResourceFiles.h"
#include "JSON/JSONValue.h"

#include <QDir>
#include <QFileInfo>
#include <QSvgRenderer>
#include <QTest>

using OptionalString = std::optional<QString>;
// Lets addColumn and QFETCH carry optional strings, so a row can tell an absent value from an
// empty one. The macro specialises a Qt template and therefore has to stay outside the anonymous
// namespace.
Q_DECLARE_METATYPE(OptionalString)

namespace {

// Sets only the two fields these lookups compare or return; the rest keep their defaults.
Assistant agent(const QString& name, const QString& userID) {
    Assistant assistant;
    assistant.name = name;
    assistant.matrixUserID = userID;
    return assistant;
}

// Builds a team member as raw JSON, because humanMembers is a JSONArray. The key is spelled
// matrixUserId here, unlike the matrixUserID field of Assistant.
JSONValue member(const QString& name, const QString& userID) {
    return JSONValue(JSONObject{{QStringLiteral("name"), JSONValue(name)},
                                {QStringLiteral("matrixUserId"), JSONValue(userID)}});
}

} // namespace

void PortraitTests::presetFollowsTheNameHash_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("agent");
    QTest::addColumn<QString>("preset");
    QTest::newRow("alice") << "alice" << false << "open-peeps-6";
    QTest::newRow("bob") << "bob" << false << "open-peeps-3";
    // With no characters to mix in, the hash stays at its starting value, which the test body also
    // checks directly.
    QTest::newRow("empty keeps the offset basis") << "" << false << "open-peeps-2";
    QTest::newRow("default agent") << "default" << true << "orvanta";
    // Matching the built-in agent name is case-sensitive: "default" gives orvanta, while "Default"
    // goes through the hash and lands on animal-15.
    QTest::newRow("Default is another agent") << "Default" << true << "animal-15";
    QTest::newRow("coder") << "coder" << true << "animal-3";
    QTest::newRow("a person named default")
        << "default" << false << Portrait::preset("default", false);
    // Scalar-wise: a byte-wise hash of the UTF-8 text would give open-peeps-4.
    QTest::newRow("two Han characters")
        << QString::fromUtf8("\u5f20\u4e09") << false << "open-peeps-5";
}

void PortraitTests::presetFollowsTheNameHash() {
    QFETCH(QString, name);
    QFETCH(bool, agent);
    QTEST(Portrait::preset(name, agent), "preset");
    // Only the empty row reaches this check; it pins the starting value itself, since a different
    // start could still happen to select the same preset.
    if (name.isEmpty())
        QCOMPARE(Portrait::hash(name), 2166136261u);
}

void PortraitTests::localpartDropsSigilAndServer_data() {
    QTest::addColumn<QString>("userID");
    QTest::addColumn<QString>("localpart");
    QTest::newRow("full id") << "@alice:example.org"
                             << "alice";
    QTest::newRow("no server") << "@bob"
                               << "bob";
    // The name ends at the first colon: "@carol:host:8448" gives "carol", whereas cutting at the
    // last one would give "carol:host".
    QTest::newRow("port in server") << "@carol:host:8448"
                                    << "carol";
    QTest::newRow("empty") << ""
                           << "";
}

void PortraitTests::localpartDropsSigilAndServer() {
    QFETCH(QString, userID);
    QTEST(Portrait::localpart(userID), "localpart");
}

// Takes the sources away one at a time to show their order. With both present the agent "coder"
// wins; without it the account name is used; without either the name is cut from the id. The last
// value of the choice is false only in that third case, marking a name that was derived rather
// than known.
void PortraitTests::choiceTakesAssignedAgentThenAccountThenLocalpart() {
    const AvatarAccount account{QStringLiteral("张伟"), false};
    QCOMPARE(Portrait::choose("@zhangwei:x", QStringLiteral("coder"), account),
             (PortraitChoice{"coder", true, true}));
    QCOMPARE(Portrait::choose("@zhangwei:x", std::nullopt, account),
             (PortraitChoice{"张伟", false, true}));
    QCOMPARE(Portrait::choose("@zhangwei:x", std::nullopt, std::nullopt),
             (PortraitChoice{"zhangwei", false, false}));
}

void PortraitTests::accountNamesTheSignedInPersonFirst() {
    // The profile is present but its name is empty, which is a different case from the nullopt
    // passed in the second check.
    const Profile profile{};
    const QList<Assistant> managers{agent("default", "@me:x")};
    // The profile's name wins even when empty, and even over an agent with the same id.
    QCOMPARE(Portrait::account("@me:x", QStringLiteral("@me:x"), profile, managers, {}, {}),
             (AvatarAccount{QString(), false}));
    // Without a loaded profile the lists are asked.
    QCOMPARE(Portrait::account("@me:x", QStringLiteral("@me:x"), std::nullopt, managers, {}, {}),
             (AvatarAccount{"default", true}));
}

// The worker and the team member share the id @coder:x, so the result shows which list is asked
// first. An id found in neither list gives nullopt, not an account with an empty name.
void PortraitTests::accountFindsAgentsBeforeTeamPeople() {
    const QList<Assistant> workers{agent("coder", "@coder:x")};
    Team team;
    team.humanMembers = JSONArray{member("假冒", "@coder:x")};
    QCOMPARE(Portrait::account("@coder:x", std::nullopt, std::nullopt, {}, workers, {team}),
             (AvatarAccount{"coder", true}));
    QCOMPARE(Portrait::account("@nobody:x", std::nullopt, std::nullopt, {}, workers, {team}),
             std::nullopt);
}

void PortraitTests::accountReadsTeamAdminsAndHumanMembers() {
    Team first;
    first.admin = Team::Admin{QString(), QStringLiteral("@li:x")};
    // Members may be plain strings instead of objects; the lookup has to step over such an entry
    // and still read the one after it.
    first.humanMembers = JSONArray{JSONValue(QStringLiteral("just a name")), member("", "@li:x")};
    Team second;
    second.humanMembers = JSONArray{member("李娜", "@li:x")};
    // An empty admin name and an empty member name are passed over for the next team's entry.
    QCOMPARE(Portrait::account("@li:x", std::nullopt, std::nullopt, {}, {}, {first, second}),
             (AvatarAccount{"李娜", false}));
    // Once the first team's admin has a name, the search ends there and the second team's entry
    // for the same id is not used.
    first.admin->name = QStringLiteral("李管理");
    QCOMPARE(Portrait::account("@li:x", std::nullopt, std::nullopt, {}, {}, {first, second}),
             (AvatarAccount{"李管理", false}));
}

// The columns are optional because absence decides the result. An mxc address is returned as it
// is; otherwise the source is built as dashboard, then /agent/ or /human/, then the name. If the
// dashboard or the name is missing there is no source at all.
void PortraitTests::pictureSourcePrefersMatrixMedia_data() {
    QTest::addColumn<OptionalString>("mxc");
    QTest::addColumn<OptionalString>("dashboard");
    QTest::addColumn<OptionalString>("name");
    QTest::addColumn<bool>("agent");
    QTest::addColumn<OptionalString>("source");
    const QString dashboard = QStringLiteral("6f1c2d3e-0000-4000-8000-000000000001");
    QTest::newRow("mxc") << OptionalString("mxc://x/abc") << OptionalString(dashboard)
                         << OptionalString("coder") << true << OptionalString("mxc://x/abc");
    // An https avatar does not count as Matrix media, so with agent false the result is the
    // dashboard id followed by "/human/李娜".
    QTest::newRow("http avatar goes to the dashboard")
        << OptionalString("https://x/a.png") << OptionalString(dashboard) << OptionalString("李娜")
        << false << OptionalString(dashboard + "/human/李娜");
    QTest::newRow("agent") << OptionalString() << OptionalString(dashboard)
                           << OptionalString("coder") << true
                           << OptionalString(dashboard + "/agent/coder");
    QTest::newRow("no dashboard access") << OptionalString() << OptionalString()
                                         << OptionalString("coder") << true << OptionalString();
    QTest::newRow("derived name only") << OptionalString() << OptionalString(dashboard)
                                       << OptionalString() << false << OptionalString();
    QTest::newRow("case matters") << OptionalString("MXC://x/abc") << OptionalString()
                                  << OptionalString() << false << OptionalString();
}

void PortraitTests::pictureSourcePrefersMatrixMedia() {
    QFETCH(OptionalString, mxc);
    QFETCH(OptionalString, dashboard);
    QFETCH(OptionalString, name);
    QFETCH(bool, agent);
    QTEST(Portrait::pictureSource(mxc, dashboard, name, agent), "source");
}

// The seven ids arrive unsorted as g, c, a, f, b, e, d and the result is a, b, c, d: sorting
// happens before cutting to four. Cutting first would give a, c, f, g. Fewer than four ids are
// returned without padding.
void PortraitTests::mosaicTakesTheFirstFourIdsInOrder() {
    const QStringList members{"@g:x", "@c:x", "@a:x", "@f:x", "@b:x", "@e:x", "@d:x"};
    QCOMPARE(Portrait::mosaic(members), (QStringList{"@a:x", "@b:x", "@c:x", "@d:x"}));
    QCOMPARE(Portrait::mosaic({"@b:x"}), QStringList{"@b:x"});
}

void PortraitTests::everyPresetIsBundled() {
    const QStringList presets = Portrait::presets();
    QVERIFY(!presets.isEmpty());
    // Every name a portrait can be chosen by is a bundled picture that draws.
    QSet<QString> folders;
    for (const QString& name : presets) {
        const QString image = Portrait::image(name);
        QVERIFY2(image.contains(QStringLiteral("/portraits/") + name), qPrintable(name));
        // Dropping three characters turns a qrc:/ URL into the :/ path that QSvgRenderer and
        // QFileInfo can open. Parsing the picture also catches a file that exists but is not valid
        // SVG.
        QVERIFY2(QSvgRenderer(image.mid(3)).isValid(), qPrintable(image));
        // A set, so each folder is listed once below however many presets live in it.
        folders.insert(QFileInfo(image.mid(3)).path());
    }
    // Every preset a name's hash gives is one of them.
    for (int hash = 0; hash < 4096; ++hash) {
        // The counter serves as a name, "0" to "4095", giving a broad sample of hash results for
        // both people and agents.
        const QString name = QString::number(hash);
        for (const bool agent : {true, false})
            QVERIFY2(presets.contains(Portrait::preset(name, agent)), qPrintable(name));
    }
    // The portraits folder holds no picture that no name leads to.
    for (const QString& folder : folders)
        for (const QFileInfo& file : QDir(folder).entryInfoList(QDir::Files))
            QVERIFY2(presets.contains(file.completeBaseName()), qPrintable(file.fileName()));
}

// A name without a bundled picture gives the generic symbol instead of a broken path. The same
// holds for a name containing "../", so a name cannot lead to a picture outside the portraits
// folder.
void PortraitTests::missingPortraitFallsBackToTheSymbol() {
    const QString image = Portrait::image(QStringLiteral("animal-17"));
    QVERIFY(image.endsWith(QStringLiteral("/icons/person-circle.svg")));
    QVERIFY(Portrait::image(QStringLiteral("../brand/OrvantaBrand")).endsWith("person-circle.svg"));
}

// Runs with a QCoreApplication, so no display is needed; the SVG checks only parse.
QTEST_GUILESS_MAIN(PortraitTests)
