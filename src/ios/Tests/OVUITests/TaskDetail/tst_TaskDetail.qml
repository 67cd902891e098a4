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
        testControl: true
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

    WallClockTestCase {
        name: "TaskDetail"
        when: windowShown

        function cleanup() {
            Environment.textSize = Environment.Large;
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
            // The bar's hairline runs on from the tabs' line to the bar's end, in one piece.
            const tabs = findChild(page, "actions.tabs");
            const line = findChild(page, "actions.hairline");
            verify(line.visible);
            compare(line.x, tabs.x + tabs.width);
            compare(line.x + line.width, line.parent.width);
            // At least one device pixel high, so it is drawn at 1x too.
            verify(line.height * Screen.devicePixelRatio >= 1, "the hairline is " + line.height);
        }

        function test_topologyZoomsWithButtonsAndAPinch() {
            const page = openMainTask();
            tab(page, 1);
            const percent = findChild(page, "topology.percent");
            tryVerify(() => percent !== null && percent.text !== "");
            tryVerify(() => findChild(page, "topology.card.T-105") !== null);
            const fitted = percent.text;
            mouseClick(findChild(page, "topology.zoomIn"));
            verify(percent.text !== fitted);
            mouseClick(findChild(page, "topology.fit"));
            compare(percent.text, fitted);
            const diagram = findChild(page, "task.topology");
            const before = parseInt(percent.text);
            const pinch = findChild(page, "topology.pinch");
            const touch = touchEvent(diagram);
            touch.press(0, diagram, 160, 40).press(1, diagram, 200, 40).commit();
            // Two fingers spread from 40 to 80 points apart: the pinch starts there.
            touch.move(0, diagram, 140, 40).move(1, diagram, 220, 40).commit();
            tryVerify(() => pinch.active);
            // On to 280 points apart: three and a half times the span it started at.
            touch.move(0, diagram, 40, 40).move(1, diagram, 320, 40).commit();
            tryCompare(pinch, "activeScale", 3.5);
            touch.release(0, diagram, 40, 40).release(1, diagram, 320, 40).commit();
            verify(!pinch.active);
            tryVerify(() => parseInt(percent.text) > before);
            compare(percent.text, "200%");
            verify(!findChild(page, "topology.zoomIn").enabled);
        }

        function test_ctrlWithTheWheelZoomsTheTopology() {
            const page = openMainTask();
            tab(page, 1);
            const percent = findChild(page, "topology.percent");
            tryVerify(() => findChild(page, "topology.card.T-105") !== null);
            const diagram = findChild(page, "task.topology");
            const fitted = parseInt(percent.text);
            // Without Ctrl the wheel only scrolls.
            mouseWheel(diagram, 60, 40, 0, 120);
            compare(parseInt(percent.text), fitted);
            // Each notch with Ctrl is one zoom step, up and down.
            mouseWheel(diagram, 60, 40, 0, 120, Qt.NoButton, Qt.ControlModifier);
            tryCompare(percent, "text", (fitted + 20) + "%");
            mouseWheel(diagram, 60, 40, 0, 120, Qt.NoButton, Qt.ControlModifier);
            tryCompare(percent, "text", (fitted + 40) + "%");
            mouseWheel(diagram, 60, 40, 0, -120, Qt.NoButton, Qt.ControlModifier);
            tryCompare(percent, "text", (fitted + 20) + "%");
            // Out to the smallest scale, where a further notch changes nothing.
            for (let notch = 0; notch < 10; ++notch)
                mouseWheel(diagram, 60, 40, 0, -120, Qt.NoButton, Qt.ControlModifier);
            tryCompare(percent, "text", "60%");
            verify(!findChild(page, "topology.zoomOut").enabled);
        }

        function test_theTitleLeadsItsStatus_data() {
            return [{
                    "tag": "default size",
                    "size": Environment.Large,
                    "large": false
                }, {
                    "tag": "accessibility size",
                    "size": Environment.Accessibility3,
                    "large": true
                }];
        }

        // Beside its status above the tabs; at the accessibility sizes it moves under the tabs
        // into the scrolling content, whole, with its status under it.
        function test_theTitleLeadsItsStatus(data) {
            const page = openMainTask();
            Environment.textSize = data.size;
            waitForRendering(page);
            const header = findChild(page, "taskDetail.header");
            const row = data.large ? findChild(page, "taskDetail.scroll") : header;
            compare(header.visible, !data.large);
            const title = findChild(row, "taskDetail.title");
            const status = findChild(row, "taskDetail.status");
            verify(title.visible && status.visible);
            verify(!title.truncated);
            const tabs = findChild(page, "actions.tabs");
            const titleBox = title.mapToItem(page, 0, 0, title.width, title.height);
            const statusBox = status.mapToItem(page, 0, 0, status.width, status.height);
            const tabsTop = tabs.mapToItem(page, 0, 0).y;
            compare(titleBox.y + titleBox.height <= tabsTop, !data.large);
            compare(titleBox.y >= tabsTop + tabs.height, data.large);
            if (data.large) {
                verify(statusBox.y >= titleBox.y + titleBox.height);
                compare(statusBox.x, titleBox.x);
            } else {
                verify(statusBox.x >= titleBox.x + title.contentWidth);
                verify(statusBox.y < titleBox.y + titleBox.height);
            }
        }

        function test_theTopologyShowsAllItsText_data() {
            return [{
                    "tag": "default size",
                    "size": Environment.Large
                }, {
                    "tag": "accessibility size",
                    "size": Environment.Accessibility3
                }];
        }

        // Every card stands whole inside the diagram with its whole title, and every legend chip
        // inside the legend, also once the text grows.
        function test_theTopologyShowsAllItsText(data) {
            const page = openMainTask();
            tab(page, 1);
            Environment.textSize = data.size;
            tryVerify(() => findChild(page, "topology.card.T-105") !== null);
            const diagram = findChild(page, "task.topology");
            const topology = findChild(page, "taskDetail").model.topology;
            for (const key of ["T-101", "T-102", "T-103", "T-104", "T-105"]) {
                const card = findChild(page, "topology.card." + key);
                tryVerify(() => (card.y + card.height) * topology.magnify <= diagram.height, 5000, key);
                const title = findChild(card, "topology.card." + key + ".title");
                tryVerify(() => !title.truncated, 5000, key);
                // Its lines are of even length, none holding a lone character.
                verify(title.contentWidth <= title.implicitWidth / title.lineCount
                       + title.font.pixelSize, key + " lines " + title.lineCount);
                // Who does it is named in full, shrunk if need be.
                const name = findChild(card, "topology.card." + key + ".name");
                tryVerify(() => name.width > 0 && !name.truncated, 5000, key + " name");
            }
            const legend = findChild(page, "topology.legend");
            for (const status of ["assigned", "completed", "in_progress", "pending"]) {
                const chip = findChild(legend, "topology.legend." + status);
                tryVerify(() => chip.x + chip.width <= legend.width, 5000, status);
            }
            // Back at the default size the legend is one row again.
            Environment.textSize = Environment.Large;
            for (const status of ["completed", "in_progress", "pending"])
                tryCompare(findChild(legend, "topology.legend." + status), "y", 0);
        }

        function test_aNodePageFollowsItsUpstreamLink() {
            const page = openMainTask();
            tab(page, 1);
            tryVerify(() => findChild(page, "topology.card.T-102") !== null);
            mouseClick(findChild(page, "topology.card.T-102"));
            const sheet = findChild(page, "taskDetail.nodeSheet");
            tryVerify(() => sheet.opened);
            tryVerify(() => findChild(sheet.contentItem, "summary.upstream.link.T-101") !== null);
            const upstream = findChild(sheet.contentItem, "summary.upstream.link.T-101");
            compare(findChild(sheet.contentItem, "summary.downstream.link.T-105").visible, true);
            mouseClick(upstream);
            tryVerify(() => findChild(sheet.contentItem, "nodePage.T-101") !== null);
            const pushed = findChild(sheet.contentItem, "nodePage.T-101");
            tryCompare(findChild(pushed, "summary.title"), "text", "梳理登录需求");
            tryVerify(() => findChild(pushed, "summary.result").visible);
            compare(findChild(pushed, "summary.upstream.title").text, "上游 · 无");
            // The card of the page on display is marked.
            tryVerify(() => findChild(page, "topology.card.T-101.focus").visible);
            mouseClick(findChild(pushed, "nodePage.done"));
            tryVerify(() => !sheet.visible);
            const detail = findChild(page, "taskDetail").model;
            verify(!detail.hasSelection);
            compare(detail.focusedNode, "T-101");
        }

        function test_anEarlierAttemptOpensItsSheet() {
            // One node's details answer only under another team: its events cannot be read.
            deployment.addTaskFile("T-104", "ops", "用例.md");
            const page = openMainTask();
            tab(page, 2);
            tryVerify(() => findChild(page, "events.loading") !== null && !findChild(page, "events.loading").visible, 15000);
            const header = findChild(page, "attempts.header");
            verify(header.visible);
            compare(findChild(page, "events.failed").text, "1 个节点暂无可读事件记录");
            mouseClick(header);
            compare(findChild(page, "attempts.chevron").name, "chevron.up");
            tryVerify(() => findChild(page, "attempt.link.T-102-r1") !== null && findChild(page, "attempt.link.T-102-r1").width > 0);
            mouseClick(findChild(page, "attempt.link.T-102-r1"));
            const sheet = findChild(page, "attempts.sheet");
            tryVerify(() => sheet.opened);
            tryVerify(() => findChild(sheet.contentItem, "attempt.verdict") !== null && findChild(sheet.contentItem, "attempt.verdict").visible, 15000);
            compare(findChild(sheet.contentItem, "attempt.verdict").text, "验收未通过 · 要求返工");
            compare(IdentifierText.plain(findChild(sheet.contentItem, "attempt.reviewer").text), "验收人 · leader-dev");
            tryCompare(findChild(sheet.contentItem, "attempt.filesTitle"), "text", "节点产物 · 1");
            verify(findChild(sheet.contentItem, "attempt.file.0") !== null);
            verify(!findChild(sheet.contentItem, "attempt.noteToggle").visible);
            mouseClick(findChild(sheet.contentItem, "attemptSheet.done"));
            tryVerify(() => !sheet.visible);
        }

        function test_aNodesEventOpensItsPage() {
            const page = openMainTask();
            tab(page, 2);
            tryVerify(() => findChild(page, "events.loading") !== null && !findChild(page, "events.loading").visible, 15000);
            const link = findChild(page, "event.node");
            tryVerify(() => link !== null && link.visible && link.width > 0);
            mouseClick(link);
            const sheet = findChild(page, "taskDetail.nodeSheet");
            tryVerify(() => sheet.opened);
            verify(findChild(page, "taskDetail").model.hasSelection);
        }

        // At the accessibility sizes the review's lines wrap inside the sheet, none cut off at
        // its edge.
        function test_anEarlierAttemptsReviewStaysInsideItsSheet() {
            const page = openMainTask();
            tab(page, 2);
            tryVerify(() => findChild(page, "events.loading") !== null && !findChild(page, "events.loading").visible, 15000);
            mouseClick(findChild(page, "attempts.header"));
            tryVerify(() => findChild(page, "attempt.link.T-102-r1") !== null && findChild(page, "attempt.link.T-102-r1").width > 0);
            mouseClick(findChild(page, "attempt.link.T-102-r1"));
            const sheet = findChild(page, "attempts.sheet");
            tryVerify(() => sheet.opened);
            tryVerify(() => findChild(sheet.contentItem, "attempt.verdict") !== null && findChild(sheet.contentItem, "attempt.verdict").visible, 15000);
            Environment.textSize = Environment.Accessibility3;
            waitForRendering(sheet.contentItem);
            const edge = sheet.contentItem.width;
            for (const name of ["attempt.executor", "attempt.verdict", "attempt.reviewer", "attempt.note"]) {
                const line = findChild(sheet.contentItem, name);
                const right = line.mapToItem(sheet.contentItem, line.width, 0).x;
                verify(right <= edge + 0.5, name + " reaches " + right + " in a sheet " + edge + " wide");
            }
        }

        function test_nodeOutputsRetryTheFailedNode() {
            // One node's details answer only under another team, so its files are refused.
            deployment.addTaskFile("T-104", "ops", "用例.md");
            const page = openMainTask();
            mouseClick(findChild(page, "node.row.T-101"));
            const sheet = findChild(page, "taskDetail.nodeSheet");
            tryVerify(() => sheet.opened);
            mouseClick(findChild(sheet.contentItem, "nodePage.tabs.1"));
            const all = findChild(sheet.contentItem, "outputs.all");
            tryVerify(() => all !== null && all.visible);
            mouseClick(all);
            tryVerify(() => findChild(sheet.contentItem, "outputs.error.T-104") !== null, 15000);
            const failed = findChild(sheet.contentItem, "outputs.error.T-104");
            verify(failed.visible);
            verify(failed.text.startsWith("编写测试用例 · "));
            verify(findChild(sheet.contentItem, "outputs.file.T-101.0") !== null);
            // The main task's own files stand under "当前任务", without the error of a foreign file.
            const own = findChild(sheet.contentItem, "outputs.file.T-100.0");
            verify(own !== null);
            compare(findChild(own, "fileRow.name").text, "总体方案.md");
            verify(findChild(sheet.contentItem, "outputs.file.T-100.1") === null);
            verify(!findChild(sheet.contentItem, "outputs.error.T-100").visible);
            const retry = findChild(sheet.contentItem, "outputs.retry");
            verify(retry.visible);
            deployment.addTaskFile("T-104", "dev", "用例.md");
            mouseClick(retry);
            tryVerify(() => findChild(sheet.contentItem, "outputs.file.T-104.0") !== null, 15000);
            verify(findChild(sheet.contentItem, "outputs.error.T-104") === null || !findChild(sheet.contentItem, "outputs.error.T-104").visible);
            // The node that came back shows its file; the others keep what they had.
            verify(findChild(sheet.contentItem, "outputs.file.T-101.0") !== null);
        }
    }
}
