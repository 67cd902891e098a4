/*
 * Checks how team lists and task indexes decode, which names count as a team's humans, which key
 * identifies a team, and how whole values are matched against patterns. Decoding is tested from
 * both sides: unknown keys and odd human entries are tolerated, while a missing required key or a
 * wrong type throws. The team tests share one constant JSON sample, so a change to it affects
 * several expectations.
 */
#include "TeamTests.h"

#include "Tasks/SquadCatalog.h"
#include "Tasks/TaskRecord.h"
#include "Tasks/Team.h"

#include <QTest>

namespace {

// The sample mixes good and odd data. humanMembers holds a text, an object, an object with a
// numeric name and a bare number, and dan is a human found only in members.
const QByteArray teamJSON = R"({"name":"alpha","teamName":"阿尔法","admin":{"name":"ann"},
  "humanMembers":["bob",{"name":"cid","matrixUserId":"@cid:h"},{"name":5},7],
  "members":[{"name":"dan","role":"human"},{"name":"lead","role":"team_leader"}],
  "workerNames":["w1"],"unknown":{"x":1}})";

} // namespace

void TeamTests::decodesTheTeamList() {
    const auto list = decodeJSON<TeamList>("{\"teams\":[" + teamJSON + "]}");
    QCOMPARE(list.teams->size(), 1);
    const Team& team = list.teams->first();
    QCOMPARE(team.name, QString("alpha"));
    QCOMPARE(team.teamName, std::optional<QString>("阿尔法"));
    QCOMPARE(team.admin->name, std::optional<QString>("ann"));
    QCOMPARE(team.admin->matrixUserId, std::nullopt);
    QCOMPARE(team.members->at(1).role, std::optional<QString>("team_leader"));
    QCOMPARE(team.workerNames, std::optional<QStringList>(QStringList{"w1"}));
    // All four entries are kept, the two unusable ones included, so one bad human does not cost
    // the whole team.
    QCOMPARE(team.humanMembers->size(), 4);
    // A missing teams key gives nullopt, which callers can tell from an empty list.
    QCOMPARE(decodeJSON<TeamList>("{}").teams, std::nullopt);
}

void TeamTests::refusesATeamWithoutName() {
    // The first team is valid, yet the second one's missing name fails the whole list; no partial
    // result is returned.
    QVERIFY_THROWS_EXCEPTION(DecodingError,
                             decodeJSON<TeamList>(R"({"teams":[{"name":"a"},{"teamName":"b"}]})"));
    // Tolerance ends at humanMembers: an optional field such as workerNames may be absent, but a
    // text in place of a list throws.
    QVERIFY_THROWS_EXCEPTION(DecodingError,
                             decodeJSON<TeamList>(R"({"teams":[{"name":"a","workerNames":"x"}]})"));
}

void TeamTests::includesHumans_data() {
    QTest::addColumn<QString>("human");
    QTest::addColumn<bool>("included");
    QTest::newRow("admin") << "ann" << true;
    QTest::newRow("text member") << "bob" << true;
    QTest::newRow("object member") << "cid" << true;
    // Membership is read from admin and humanMembers. The role human inside members is not enough
    // here, although the directory does list such a person.
    QTest::newRow("human in members only") << "dan" << false;
    QTest::newRow("agent") << "lead" << false;
    QTest::newRow("case differs") << "Bob" << false;
    QTest::newRow("empty") << "" << false;
}

void TeamTests::includesHumans() {
    QFETCH(QString, human);
    QFETCH(bool, included);
    QCOMPARE(decodeJSON<Team>(teamJSON).includes(human), included);
}

void TeamTests::collaborationKey() {
    // The key is teamName when it has text, otherwise name; an empty teamName counts as absent.
    QCOMPARE(decodeJSON<Team>(teamJSON).key(), QString("阿尔法"));
    QCOMPARE(decodeJSON<Team>(R"({"name":"beta","teamName":""})").key(), QString("beta"));
    QCOMPARE(decodeJSON<Team>(R"({"name":"beta"})").key(), QString("beta"));
    // An empty admin name never makes an empty human a member.
    QVERIFY(
        !decodeJSON<Team>(R"({"name":"b","admin":{"name":""},"humanMembers":[""]})").includes(""));
}

void TeamTests::decodesTheTaskIndex() {
    const auto index = decodeJSON<TaskIndex>(R"({"complete":true,"tasks":[
      {"task_id":"t1","parent_task_id":null,"task_kind":"main","room_id":"room:!r:h",
       "depends_on":["t0"],"created_at":"2024-01-02T03:04:05Z","extra":[1]},
      {"task_id":"t2","created_at":1700000000000}]})");
    QCOMPARE(index.complete, std::optional<bool>(true));
    QCOMPARE(index.tasks->size(), 2);
    const TaskRecord& first = index.tasks->first();
    // An explicit null reads the same as a missing key.
    QCOMPARE(first.parent_task_id, std::nullopt);
    QCOMPARE(first.room_id, std::optional<QString>("room:!r:h"));
    QCOMPARE(first.depends_on, std::optional<QStringList>(QStringList{"t0"}));
    // created_at keeps the JSON value as it came, text here and a number in the second record, so
    // interpreting the time is left to later code.
    QCOMPARE(first.created_at, std::optional<JSONValue>("2024-01-02T03:04:05Z"));
    QCOMPARE(index.tasks->at(1).created_at, std::optional<JSONValue>(1700000000000.0));
    QCOMPARE(decodeJSON<TaskIndex>("{}").tasks, std::nullopt);
}

void TeamTests::taskIndexIsStrict_data() {
    QTest::addColumn<QByteArray>("json");
    // In these rows one bad field fails the whole index. Even the optional status and depends_on
    // must have the right type when present.
    QTest::newRow("task without id") << QByteArray(R"({"tasks":[{"title":"t"}]})");
    QTest::newRow("numeric task id") << QByteArray(R"({"tasks":[{"task_id":1}]})");
    QTest::newRow("numeric status") << QByteArray(R"({"tasks":[{"task_id":"t","status":3}]})");
    QTest::newRow("complete as text") << QByteArray(R"({"complete":"yes"})");
    QTest::newRow("depends_on of numbers")
        << QByteArray(R"({"tasks":[{"task_id":"t","depends_on":[1]}]})");
}

void TeamTests::taskIndexIsStrict() {
    QFETCH(QByteArray, json);
    QVERIFY_THROWS_EXCEPTION(DecodingError, decodeJSON<TaskIndex>(json));
}

void TeamTests::wholeValueMatches_data() {
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<bool>("matches");
    // One lowercase letter and up to 47 further characters, so 1 to 48 in all.
    const QString skill = "[a-z][a-z0-9-]{0,47}";
    QTest::newRow("skill") << "dev-squad" << skill << true;
    QTest::newRow("blank") << "dev squad" << skill << false;
    QTest::newRow("capital") << "Dev-squad" << skill << false;
    // In Perl-style expressions a plain $ also matches just before a final line break, so
    // anchoring with it would wrongly accept this value.
    QTest::newRow("trailing line break") << "dev\n" << skill << false;
    // Adding ^ and $ without a group would give ^a|b$, which finds the b at the end of xb. The
    // pattern has to be grouped before it is anchored.
    QTest::newRow("alternation stays anchored") << "xb"
                                                << "a|b" << false;
    // The group may be absent, so a single letter is a full match.
    QTest::newRow("optional group") << "a"
                                    << "[a-z](?:[a-z0-9-]{0,8}[a-z0-9])?" << true;
    QTest::newRow("escaped dot") << "1.2"
                                 << "1\\.[0-9]+" << true;
    QTest::newRow("escaped dot refuses others") << "1x2"
                                                << "1\\.[0-9]+" << false;
    // A pattern that does not compile must yield false, not match everything.
    QTest::newRow("broken pattern") << "a"
                                    << "(" << false;
}

void TeamTests::wholeValueMatches() {
    QFETCH(QString, value);
    QFETCH(QString, pattern);
    QFETCH(bool, matches);
    QCOMPARE(SquadCatalog::matches(value, pattern), matches);
}

// Supplies main with a QCoreApplication, so the tests run without a display.
QTEST_GUILESS_MAIN(TeamTests)
