import QtQuick
import QtTest
import Orvanta.UI
import Orvanta.Fixtures

// The run view inside a scrolling list, over a store filled with an agent's run.
Item {
    id: scene
    width: 390
    height: 600

    readonly property string room: "!runs:orvanta.local"
    readonly property string agent: "@manager-default:orvanta.local"

    StoreFixture {
        id: fixture
    }

    RunFixture {
        id: runs
    }

    property RunViewState viewState

    Component {
        id: stateComponent

        RunViewState {}
    }

    // A list of 30 rows, the first a run view; each row carries what it draws.
    Component {
        id: listComponent

        ListView {
            anchors.fill: parent
            cacheBuffer: 0
            delegate: Item {
                id: entry
                required property var modelData
                width: ListView.view.width
                implicitHeight: entry.modelData.store ? view.implicitHeight : 160
                height: implicitHeight

                RunView {
                    id: view
                    objectName: "runView"
                    visible: entry.modelData.store !== null
                    width: parent.width
                    store: entry.modelData.store
                    roomID: entry.modelData.room
                    eventID: "$run"
                    runState: entry.modelData.runState
                }
            }
        }
    }

    WallClockTestCase {
        name: "RunView"
        when: windowShown

        function postRun(blocks) {
            runs.post(fixture.store, scene.room, "$run", scene.agent, JSON.stringify({
                        "msgtype": "m.text",
                        "body": "运行",
                        "org.orvanta.run": {
                            "version": "1",
                            "run_id": "run-1",
                            "blocks": blocks
                        }
                    }), 5);
        }

        function init() {
            fixture.join(scene.room, "测试", {
                    "@zhangwei:orvanta.local": "张伟",
                    "@manager-default:orvanta.local": "助手"
                });
            fixture.clearPath();
            scene.viewState = createTemporaryObject(stateComponent, scene);
        }

        function makeList() {
            const rows = [];
            for (let i = 0; i < 30; ++i)
                rows.push({
                        "store": i === 0 ? fixture.store : null,
                        "room": scene.room,
                        "runState": scene.viewState
                    });
            return createTemporaryObject(listComponent, scene, {
                    "model": rows
                });
        }

        function openTimeline(list) {
            const header = findChild(list, "chat.process");
            verify(header !== null);
            mouseClick(header);
            tryVerify(() => findChild(list, "chat.tool") !== null);
            // The rows take taps once the list has laid them out.
            const row = findChild(list, "chat.tool");
            tryVerify(() => row.mapToItem(list, 0, 0).y > header.mapToItem(list, 0, 0).y);
        }

        function test_aToolStepOpensAndCopiesItsValues() {
            postRun([{
                        "type": "tool_call",
                        "tool_call_id": "a",
                        "tool_name": "read_file",
                        "status": "succeeded",
                        "arguments": {
                            "path": "docs/plan.md"
                        },
                        "result": "计划内容"
                    }, {
                        "type": "end",
                        "kind": "completed"
                    }]);
            const list = makeList();
            openTimeline(list);
            const row = findChild(list, "chat.tool");
            compare(row.Accessible.name, "读取文件，读取文件 · docs/plan.md，成功");
            mouseClick(row);
            const details = findChild(list, "chat.tool.details");
            tryCompare(details, "visible", true);
            const copy = findChild(details, "tool.copy.参数");
            verify(copy !== null);
            compare(copy.text, "复制参数");
            // The sections stack once their values are laid out.
            const next = findChild(details, "tool.copy.结果");
            tryVerify(() => next.mapToItem(list, 0, 0).y >= copy.mapToItem(list, 0, 0).y + copy.height);
            mouseClick(copy);
            compare(copy.text, "已复制");
            compare(runs.clipboard(), "{\n    \"path\": \"docs/plan.md\"\n}");
        }

        function test_anOpenTimelineStaysOpenAfterScrollingAwayAndBack() {
            postRun([{
                        "type": "tool_call",
                        "tool_call_id": "a",
                        "tool_name": "bash",
                        "status": "running",
                        "arguments": {
                            "command": "make"
                        }
                    }]);
            const list = makeList();
            openTimeline(list);
            list.positionViewAtEnd();
            tryVerify(() => list.itemAtIndex(0) === null);
            list.positionViewAtBeginning();
            tryVerify(() => findChild(list, "chat.process") !== null);
            verify(findChild(list, "chat.tool") !== null);
            compare(findChild(list, "chat.process").Accessible.description, "已展开");

            // The run grows while the timeline is open: its new step shows at once.
            postRun([{
                        "type": "tool_call",
                        "tool_call_id": "a",
                        "tool_name": "bash",
                        "status": "succeeded",
                        "arguments": {
                            "command": "make"
                        }
                    }, {
                        "type": "tool_call",
                        "tool_call_id": "b",
                        "tool_name": "grep",
                        "status": "running"
                    }]);
            tryVerify(() => findChild(list, "chat.tool") !== null && findChild(list, "chat.process").Accessible.name.indexOf("2 步") >= 0);
        }

        function test_theTaskCardOpensTheTaskRoute() {
            runs.setTasks(fixture.store, [{
                        "id": "team/p1/T-100",
                        "taskID": "T-100",
                        "projectID": "p1",
                        "roomID": "!task-login:orvanta.local",
                        "title": "登录改版",
                        "status": "in_progress",
                        "assignee": "@manager-default:orvanta.local"
                    }]);
            postRun([{
                        "type": "text",
                        "text": "已派发。\n\n[查看任务](#workbench/tasks/T-100/collaboration?room=%21task-login%3Aorvanta.local)"
                    }]);
            const list = makeList();
            const open = findChild(list, "taskCard.open");
            tryVerify(() => open !== null && open.visible);
            compare(findChild(list, "taskCard.meta").text, "助手 派发 · 负责人 @manager-default:orvanta.local");
            mouseClick(open);
            compare(fixture.path(), ["task:team/p1/T-100"]);
        }
    }
}
