import QtQuick
import QtQuick.Layouts
import Orvanta.UI
import Orvanta.Fixtures

// An open process timeline with every step kind (thinking folded into its call, a file read, a
// command with its exit code, a failed call, a compaction, a sub-agent group, a running call),
// one opened tool row, agent text with a task card, and a review card; the elapsed-time tip of
// the first timed step stands over it as while that step's time is pressed.
Rectangle {
    id: page

    readonly property string room: "!runs:orvanta.local"
    readonly property string agent: "@manager-default:orvanta.local"

    color: Style.color.surface

    StoreFixture {
        id: fixture
    }

    RunFixture {
        id: runs
    }

    RunViewState {
        id: viewState
    }

    function post(event, blocks) {
        runs.post(fixture.store, page.room, event, page.agent, JSON.stringify({
                    "msgtype": "m.text",
                    "body": "运行",
                    "org.orvanta.run": {
                        "version": "1",
                        "run_id": "run-" + event,
                        "blocks": blocks
                    }
                }), 60);
    }

    Component.onCompleted: {
        fixture.join(page.room, "助手", {
                "@zhangwei:orvanta.local": "张伟",
                "@manager-default:orvanta.local": "助手"
            });
        runs.setTasks(fixture.store, [{
                    "id": "dev/p1/T-100",
                    "taskID": "T-100",
                    "projectID": "p1",
                    "roomID": page.room,
                    "title": "登录改版",
                    "status": "in_progress",
                    "assignee": "@manager-default:orvanta.local"
                }]);
        post("$timeline", [{
                    "type": "thinking",
                    "content": "先读一下计划文档。"
                }, {
                    "type": "tool_call",
                    "tool_call_id": "read",
                    "tool_name": "read_file",
                    "status": "succeeded",
                    "arguments": {
                        "path": "docs/plan.md"
                    },
                    "result": "# 计划\n登录改版分五个节点。",
                    "started_at": 1000,
                    "finished_at": 1240
                }, {
                    "type": "tool_call",
                    "tool_call_id": "make",
                    "tool_name": "bash",
                    "status": "succeeded",
                    "arguments": {
                        "command": "make test"
                    },
                    "result": {
                        "exit_code": 0
                    },
                    "started_at": 2000,
                    "finished_at": 5300
                }, {
                    "type": "tool_call",
                    "tool_call_id": "deploy",
                    "tool_name": "deploy",
                    "status": "failed",
                    "error": "权限不足"
                }, {
                    "type": "tool_call",
                    "tool_call_id": "wand",
                    "tool_name": "context_compaction",
                    "status": "succeeded",
                    "step_interval_ms": 80
                }, {
                    "type": "tool_call",
                    "tool_call_id": "spawn",
                    "tool_name": "spawn_agent",
                    "status": "succeeded",
                    "result": {
                        "agents": [{
                                "id": "a1",
                                "name": "小蓝",
                                "task": "整理测试报告",
                                "status": "completed"
                            }]
                    }
                }, {
                    "type": "tool_call",
                    "tool_call_id": "grep",
                    "tool_name": "grep",
                    "status": "running",
                    "arguments": {
                        "query": "login"
                    }
                }]);
        post("$answer", [{
                    "type": "text",
                    "text": "已派发，进展见任务卡。\n\n[查看任务](#workbench/tasks/T-100/collaboration?room=%21runs%3Aorvanta.local)"
                }, {
                    "type": "review.report",
                    "payload": {
                        "round": 2,
                        "verdict": "revision_needed",
                        "title": "登录页审查",
                        "summary": "整体可用，两处需要修改。",
                        "project_id": "p1",
                        "issues": [{
                                "id": "i1",
                                "severity": "blocker",
                                "anchor": "密码框没有错误提示",
                                "repro": "输入错误密码后提交",
                                "owner_node": "前端"
                            }, {
                                "id": "i2",
                                "severity": "suggestion",
                                "anchor": "按钮文案可以更短"
                            }]
                    }
                }]);
        const timeline = "$timeline/process/0";
        viewState.setOpen(timeline, true);
        viewState.setOpen(timeline + "/group/child-a1", true);
        viewState.setOpen(timeline + "/step/call:make", true);
        shown.model = ["$timeline", "$answer"].map(event => ({
                    "store": fixture.store,
                    "room": page.room,
                    "event": event,
                    "runState": viewState
                }));
        tipTimer.start();
    }

    Timer {
        id: tipTimer
        interval: 0
        onTriggered: {
            const area = page.findTimed(column);
            if (area)
                viewState.showTip(area.parent, area.parent.detail);
        }
    }

    function findTimed(item) {
        if (item.objectName === "chat.tool.elapsed" && item.parent.detail !== "")
            return item;
        for (let at = 0; at < item.children.length; ++at) {
            const found = page.findTimed(item.children[at]);
            if (found)
                return found;
        }
        return null;
    }

    ChatViewModel {
        id: placement
    }

    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.margins: 16
        spacing: 12

        Repeater {
            id: shown

            // Each entry carries what its run view shows.
            delegate: RunView {
                required property var modelData
                Layout.fillWidth: true
                store: modelData.store
                roomID: modelData.room
                eventID: modelData.event
                runState: modelData.runState
            }
        }

        Item {
            Layout.fillHeight: true
        }
    }

    ElapsedTip {
        anchors.fill: parent
        runState: viewState
        chat: placement
        backdrop: column
    }
}
