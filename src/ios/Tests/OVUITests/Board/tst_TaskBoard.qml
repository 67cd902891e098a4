import QtQuick
import QtTest
import Orvanta.UI
import Orvanta.Fixtures

// The board, its action bar and the archived rooms over a real store and the local test
// deployment, each test with a store of its own.
Item {
    id: scene
    width: 390
    height: 844

    DeploymentFixture {
        id: deployment
    }

    Component {
        id: boardView

        TaskBoardView {
            anchors.fill: parent
        }
    }

    Component {
        id: actionsView

        TaskActions {
            width: 390
            tabbed: true
        }
    }

    Component {
        id: destinationView

        DestinationView {
            anchors.fill: parent
            index: 0
        }
    }

    Component {
        id: archiveView

        ArchiveList {
            anchors.fill: parent
        }
    }

    WallClockTestCase {
        name: "TaskBoard"
        when: windowShown

        function cleanup() {
            deployment.retireStores();
        }

        function readyStore() {
            const store = deployment.signedInStore();
            tryVerify(() => store.signedIn && !store.loading && deployment.taskCount(store) > 0, 15000);
            return store;
        }

        function board(store) {
            return createTemporaryObject(boardView, scene, {
                    "store": store
                });
        }

        function headers(view) {
            const titles = [];
            for (const group of ["待开始", "进行中", "待验收", "已完成", "受阻", "已取消", "未知状态"]) {
                const header = findChild(view, "board.header." + group);
                if (header && header.visible)
                    titles.push(group);
            }
            return titles;
        }

        function pick(button, index) {
            mouseClick(button);
            const item = findChild(button.menu.contentItem, button.objectName + ".item." + index);
            tryVerify(() => item && item.visible);
            mouseClick(item);
        }

        // Keys as a person types them; the test keyboard knows ASCII only.
        function typeInto(field, text) {
            mouseClick(field);
            keyClick(Qt.Key_A, Qt.ControlModifier);
            keyClick(Qt.Key_Delete);
            for (const character of text)
                keyClick(character);
        }

        function test_listsByStatusAndByProjectAndSearches() {
            const view = board(readyStore());
            tryVerify(() => findChild(view, "board.task.dev/P-1/T-102") !== null);
            compare(headers(view)[0], "待开始");
            verify(headers(view).includes("进行中"));
            verify(!findChild(view, "board.projectRow").visible);

            pick(findChild(view, "board.view"), 1);
            tryVerify(() => findChild(view, "board.projectRow").visible);
            tryVerify(() => findChild(view, "board.header.dev/P-1") !== null);
            compare(findChild(findChild(view, "board.header.dev/P-1"), "board.header.title").text,
                    "会员登录改版 · dev   6");

            // The node itself, and its main task through the node's execution record.
            typeInto(findChild(view, "board.search"), "t-103");
            tryCompare(findChild(findChild(view, "board.header.dev/P-1"), "board.header.title"), "text",
                       "会员登录改版 · dev   2");
            verify(findChild(view, "board.task.dev/P-1/T-103") !== null);
            verify(findChild(view, "board.task.dev/P-1/T-100") !== null);
            tryVerify(() => findChild(view, "board.task.dev/P-1/T-102") === null);

            typeInto(findChild(view, "board.search"), "no-such-task");
            tryCompare(findChild(view, "board.empty"), "text", "暂无匹配任务");
            // The stage mode kept its own, empty search.
            pick(findChild(view, "board.view"), 0);
            tryCompare(findChild(view, "board.search"), "text", "");
            tryVerify(() => findChild(view, "board.task.dev/P-1/T-102") !== null);
        }

        // The pull shows its indicator in the gap it opens, above the rows, never over them.
        function test_aPullShowsItsIndicatorInTheGap() {
            const view = board(readyStore());
            const list = findChild(view, "board.list");
            const indicator = findChild(view, "board.refreshing");
            tryVerify(() => findChild(view, "board.task.dev/P-1/T-102") !== null);
            mousePress(list, list.width / 2, 40);
            for (let y = 50; y <= 250; y += 10)
                mouseMove(list, list.width / 2, y, 10);
            tryVerify(() => indicator.visible, 2000, "shown while pulling");
            const gap = -list.verticalOvershoot;
            verify(indicator.y >= 0 && indicator.y + indicator.height <= gap,
                   "inside the gap of " + gap + " at " + indicator.y);
            mouseRelease(list, list.width / 2, 250);
        }

        // The view menu opens clear of the window's edge and marks the view in force.
        function test_theViewMenuMarksItsChoiceInsideTheWindow() {
            const view = board(readyStore());
            const button = findChild(view, "board.view");
            tryVerify(() => button.visible && button.width > 0);
            pick(button, 1);
            const menu = button.menu;
            tryVerify(() => !menu.visible);
            mouseClick(button);
            tryVerify(() => menu.opened);
            const shown = menu.contentItem.mapToItem(null, 0, 0);
            verify(shown.x >= 8 && shown.x + menu.contentItem.width <= view.width - 8,
                   "inside at " + shown.x);
            verify(findChild(menu.contentItem, "board.view.item.1.check").visible);
            verify(!findChild(menu.contentItem, "board.view.item.0.check").visible);
            menu.close();
        }

        function test_collapsedSectionSurvivesARefresh() {
            const store = readyStore();
            const view = board(store);
            tryVerify(() => findChild(view, "board.header.进行中") !== null);
            const header = findChild(view, "board.header.进行中");
            const rows = findChild(view, "board.task.dev/P-1/T-102") !== null;
            verify(rows);
            mouseClick(header);
            tryVerify(() => findChild(view, "board.task.dev/P-1/T-102") === null);
            compare(header.Accessible.description, "已折叠");
            mouseClick(findChild(view, "board.refresh"));
            tryVerify(() => store.loading);
            tryVerify(() => !store.loading, 15000);
            verify(findChild(view, "board.task.dev/P-1/T-102") === null);
            verify(findChild(view, "board.header.进行中").visible);
        }

        function test_taskRowOpensItsRoute() {
            const store = readyStore();
            const view = board(store);
            tryVerify(() => findChild(view, "board.task.dev/P-1/T-102") !== null);
            const row = findChild(view, "board.task.dev/P-1/T-102");
            compare(findChild(row, "board.task.assignee").text, "worker-frontend");
            mouseClick(row);
            compare(deployment.path(store), ["task:dev/P-1/T-102"]);
        }

        // A task's pushed screen holds its action bar, and its traces under "事件".
        function test_taskRouteShowsActionsAndTraces() {
            const store = readyStore();
            const view = board(store);
            tryVerify(() => findChild(view, "board.task.dev/P-1/T-100") !== null);
            mouseClick(findChild(view, "board.task.dev/P-1/T-100"));
            const page = createTemporaryObject(destinationView, scene, {
                    "store": store
                });
            tryVerify(() => findChild(page, "actions.tabs") !== null);
            mouseClick(findChild(page, "actions.tabs.2"));
            tryVerify(() => findChild(page, "taskDetail.traces") !== null);
            verify(findChild(page, "actions.taskRoom").visible);
            mouseClick(findChild(page, "trace.action"));
            tryVerify(() => findChild(page, "trace.summary") !== null, 20000);
            deployment.clearPath(store);
        }

        function test_cancelWithAReason() {
            const store = readyStore();
            const bar = createTemporaryObject(actionsView, scene, {
                    "store": store,
                    "task": "dev/P-1/T-103",
                    "name": "对接认证接口"
                });
            const more = findChild(bar, "actions.more");
            tryVerify(() => more.visible);
            mouseClick(more);
            const entry = findChild(findChild(bar, "actions.menu").contentItem, "actions.menu.cancel");
            tryVerify(() => entry && entry.visible);
            // Each entry carries its symbol.
            const icon = findChild(entry, "actions.menu.cancel.icon");
            verify(icon.visible);
            compare(icon.name, "xmark.circle");
            mouseClick(entry);
            const confirm = findChild(bar, "actions.cancelAlert.confirm");
            tryVerify(() => confirm.visible);
            verify(!confirm.enabled);
            typeInto(findChild(bar, "actions.reason"), "   ");
            verify(!confirm.enabled);
            typeInto(findChild(bar, "actions.reason"), "scope changed");
            verify(confirm.enabled);
            mouseClick(confirm);
            tryCompare(findChild(bar, "actions.status"), "text", "已确认任务状态为已取消，已完成的结果仍保留。",
                       15000);
            verify(!bar.model.allowed);
        }

        function test_archiveFindRestore() {
            const store = readyStore();
            const room = "!task-login:orvanta.local";
            const bar = createTemporaryObject(actionsView, scene, {
                    "store": store,
                    "room": room,
                    "name": "任务：实现登录页面",
                    "tabbed": false
                });
            tryVerify(() => bar.model.roomActions.length === 1, 10000, "failure: " + bar.model.failure);
            const archive = findChild(bar, "actions.button.0");
            verify(archive && archive.visible);
            mouseClick(archive);
            const alert = findChild(bar, "actions.roomAlert");
            tryVerify(() => alert.opened);
            compare(alert.title, "归档房间？");
            mouseClick(findChild(alert.footer, "actions.roomAlert.action.1"));
            tryVerify(() => findChild(bar, "actions.archived").visible, 15000);

            const sheet = createTemporaryObject(archiveView, scene, {
                    "store": store
                });
            tryVerify(() => findChild(sheet, "archives.room." + room) !== null, 15000);
            const row = findChild(sheet, "archives.room." + room);
            // The row's own bar reads the room's state before it offers "恢复".
            tryVerify(() => findChild(row, "actions.button.1") !== null, 10000);
            mouseClick(findChild(row, "actions.button.1"));
            const restoreAlert = findChild(row, "actions.roomAlert");
            tryVerify(() => restoreAlert.opened);
            compare(restoreAlert.title, "恢复房间？");
            mouseClick(findChild(restoreAlert.footer, "actions.roomAlert.action.1"));
            tryVerify(() => !restoreAlert.visible);
            tryVerify(() => findChild(sheet, "archives.room." + room) === null, 15000);
        }
    }
}
