/*
 * Checks the list of archived rooms: its team filter, row labels, placeholders and deletion
 * notice. Sheet joins a store with two teams and six rooms to the view model, and a model tester
 * watches the rows. Tests change the store or the picked team and read the result from the model,
 * which follows the store without being set up again.
 */
#include "ArchiveListViewModelTests.h"

#include "Board/ArchiveListViewModel.h"
#include "Support/StoreSupport.h"
#include "JSON/JSONDecoding.h"

#include <QAbstractItemModelTester>
#include <QTest>

namespace {

// The parameters put the metadata before the name, the reverse of the Room fields, so that most
// calls can leave the name out.
ArchivedRoomList::Room room(const QString& id, const std::optional<JSONObject>& meta,
                            const std::optional<QString>& name = std::nullopt) {
    return {id, name, meta};
}

QStringList roomIDs(ArchiveRows& rows) {
    QStringList ids;
    for (const ArchiveRow& row : rows.rows())
        ids.append(row.roomID);
    return ids;
}

// The order of members matters: the tester goes before the model it watches, and the model before
// its store.
struct Sheet {
    TestStore store{sessionFor(QStringLiteral("@me:h"))};
    ArchiveListViewModel model;
    // Attached before the store is set, so it also checks the row changes made by setStore() and
    // reports a broken model signal as a test failure.
    QAbstractItemModelTester tester{model.rows(),
                                    QAbstractItemModelTester::FailureReportingMode::QtTest};
    Sheet() {
        store->setTeams(decodeJSON<QList<Team>>(
            R"([{"name":"dev","teamName":"研发团队"},{"name":"ops","teamName":""}])"));
        // The rooms cover each way to match: no metadata, the team's label, the team's name, a
        // value that is not a string, and a team the store lacks.
        store->setArchived({
            room("!none", std::nullopt),
            room("!dev", JSONObject{{"teamName", "研发团队"}}),
            room("!devByName", JSONObject{{"teamName", "dev"}}),
            room("!number", JSONObject{{"teamName", 3}}),
            room("!ops", JSONObject{{"teamName", "ops"}}),
            room("!other", JSONObject{{"teamName", "设计团队"}}),
        });
        model.setStore(store.store.get());
    }
};

} // namespace

void ArchiveListViewModelTests::teamFilter_data() {
    QTest::addColumn<int>("option");
    QTest::addColumn<QStringList>("rooms");
    // Option 0 filters nothing, so even rooms without a usable team appear, in the store's order.
    QTest::newRow("every accessible team")
        << 0 << QStringList({"!none", "!dev", "!devByName", "!number", "!ops", "!other"});
    // Team "dev" is labelled "研发团队", and a room may carry either text. The number 3 in "!number"
    // matches neither.
    QTest::newRow("by name and display label") << 1 << QStringList({"!dev", "!devByName"});
    QTest::newRow("an empty display label matches by name") << 2 << QStringList({"!ops"});
}

void ArchiveListViewModelTests::teamFilter() {
    QFETCH(int, option);
    QFETCH(QStringList, rooms);
    Sheet sheet;
    // The second team has an empty label and is therefore offered under its name, "ops".
    QCOMPARE(sheet.model.teamOptions(), QStringList({"全部可访问团队", "研发团队", "ops"}));
    sheet.model.chooseTeam(option);
    QCOMPARE(roomIDs(*sheet.model.rows()), rooms);
    QCOMPARE(sheet.model.teamIndex(), option);
}

void ArchiveListViewModelTests::labelsAndShortcuts() {
    Sheet sheet;
    BoardTask task;
    task.id = QStringLiteral("dev/P/T");
    task.title = QStringLiteral("需求梳理");
    // This room id links the task to the archived room.
    task.roomID = QStringLiteral("!dev");
    sheet.store->setTasks({task});
    sheet.store->setArchived({room("!dev", std::nullopt, QStringLiteral("任务房间")),
                              room("!named", std::nullopt, QStringLiteral("任务房间 2")),
                              room("!bare", std::nullopt)});
    const QList<ArchiveRow>& rows = sheet.model.rows()->rows();
    QCOMPARE(rows.size(), 3);
    // The label is the task's title if a task has this room, otherwise the room's name, and
    // failing both the room's id. The three rows take these in turn.
    QCOMPARE(rows[0].label, QString("需求梳理"));
    QCOMPARE(rows[0].taskKey, QString("dev/P/T"));
    QCOMPARE(rows[1].label, QString("任务房间 2"));
    // Without a task there is no key, so this row has no task to open.
    QCOMPARE(rows[1].taskKey, QString());
    QCOMPARE(rows[2].label, QString("!bare"));
    sheet.model.openTask(QStringLiteral("dev/P/T"));
    QCOMPARE(sheet.store->path(), QList<Route>{Route::task("dev/P/T")});
}

void ArchiveListViewModelTests::placeholders() {
    Sheet sheet;
    // A picked team that has left the store still filters by its name.
    sheet.model.setTeam(QStringLiteral("gone"));
    // No option stands for the missing team, hence -1, though the filter is still on.
    QCOMPARE(sheet.model.teamIndex(), -1);
    QVERIFY(sheet.model.rows()->rows().isEmpty());
    QCOMPARE(sheet.model.placeholder(), QString("该团队暂无归档房间"));
    sheet.model.setTeam(QString());
    sheet.store->setArchived({});
    // With no team picked the text speaks of the whole archive, not of one team.
    QCOMPARE(sheet.model.placeholder(), QString("暂无归档房间"));
    QVERIFY(!sheet.model.placeholderBusy());
}

void ArchiveListViewModelTests::deletionNotice() {
    Sheet sheet;
    QCOMPARE(sheet.model.deletionNotice(), QString());
    sheet.store->setDeletedRoom(QStringLiteral("任务：需求梳理"));
    QCOMPARE(sheet.model.deletionNotice(), QString("已删除「任务：需求梳理」及关联任务文件"));
    sheet.model.closeNotice();
    // The notice lives in the store, so closing it must clear it there or it would appear again.
    QVERIFY(!sheet.store->deletedRoom());
    QCOMPARE(sheet.model.deletionNotice(), QString());
}

QTEST_GUILESS_MAIN(ArchiveListViewModelTests)
