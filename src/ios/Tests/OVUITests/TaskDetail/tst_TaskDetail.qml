import QtQuick
import QtTest
import Orvanta.UI
import Orvanta.Fixtures

// The task screen over a real store and the local test deployment: reached from the board, its
// tabs, the topology's zoom, the node pages, the earlier attempts and the node outputs.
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
        id: destinationView

        DestinationView {
            anchors.fill: parent
            index: 0
        }
    }

    TestCase {
        name: "TaskDetail"
        when: windowShown

        function cleanup() {
            deployment.retireStores();
        }

        function readyStore() {
            const store = deployment.signedInStore();
            tryVerify(() => store.signedIn && !store.loading && deployment.taskCount(store) > 0, 15000);
            return store;
        }

        // The demo's main task, opened from its board row.
        function openMainTask() {
            const store = readyStore();
            const board = createTemporaryObject(boardView, scene, {
                    "store": store
                });
            tryVerify(() => findChild(board, "board.task.dev/P-1/T-100") !== null);
            mouseClick(findChild(board, "board.task.dev/P-1/T-100"));
            board.visible = false;
            const page = createTemporaryObject(destinationView, scene, {
                    "store": store
                });
            tryVerify(() => findChild(page, "taskDetail.title") !== null);
            tryVerify(() => !findChild(page, "taskDetail.loading").visible, 15000);
            return page;
        }

        function tab(page, index) {
            mouseClick(findChild(page, "actions.tabs." + index));
        }

        function test_theBoardOpensTheOverview() {
            const page = openMainTask();
            compare(findChild(page, "taskDetail.title").text, "会员登录改版");
            compare(findChild(page, "overview.progressTitle").text, "子任务 · 1 / 5");
            compare(findChild(page, "overview.assignee").text, "leader-dev");
            verify(findChild(page, "node.row.T-105") !== null);
            tryVerify(() => findChild(page, "overview.file.0") !== null);
            compare(findChild(findChild(page, "overview.file.0"), "fileRow.name").text, "总体方案.md");
            verify(!findChild(page, "overview.roomNotice").visible);
        }
    }
}
