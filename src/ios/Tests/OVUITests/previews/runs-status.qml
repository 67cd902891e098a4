import QtQuick
import QtQuick.Layouts
import Orvanta.UI
import Orvanta.Fixtures

// Agent runs in every status: execution rows, and closed timelines of finished, failed, stopped
// and live runs.
Rectangle {
    id: page

    readonly property string room: "!runs:orvanta.local"
    readonly property string agent: "@manager-default:orvanta.local"
    readonly property var statuses: ["running", "completed", "stopped", "failed", "unavailable", "queued"]
    readonly property var ends: ["completed", "failed", "cancelled"]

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

    function tool(id, name, status, extra) {
        return Object.assign({
                "type": "tool_call",
                "tool_call_id": id,
                "tool_name": name,
                "status": status
            }, extra || {});
    }

    function post(event, content) {
        runs.post(fixture.store, page.room, event, page.agent, JSON.stringify(content), 60);
    }

    Component.onCompleted: {
        fixture.join(page.room, "助手", {
                "@zhangwei:orvanta.local": "张伟",
                "@manager-default:orvanta.local": "助手"
            });
        for (const status of page.statuses)
            post("$exec-" + status, {
                    "msgtype": "m.notice",
                    "body": "执行状态：排队中",
                    "com.orvanta.execution": {
                        "run_id": "run-" + status,
                        "status": status
                    }
                });
        for (const end of page.ends)
            post("$end-" + end, {
                    "msgtype": "m.text",
                    "body": "运行",
                    "org.orvanta.run": {
                        "version": "1",
                        "run_id": "end-" + end,
                        "blocks": [tool("a", "read_file", "succeeded", {
                                    "arguments": {
                                        "path": "docs/plan.md"
                                    }
                                }), tool("b", "bash", end === "failed" ? "failed" : "succeeded"), {
                                "type": "end",
                                "kind": end
                            }]
                    }
                });
        post("$live", {
                "msgtype": "m.text",
                "body": "运行",
                "org.orvanta.run": {
                    "version": "1",
                    "run_id": "live",
                    "blocks": [tool("a", "web_search", "succeeded"), tool("b", "grep", "running")]
                }
            });
        shown.model = ["$exec-running", "$exec-completed", "$exec-stopped", "$exec-failed", "$exec-unavailable", "$exec-queued", "$end-completed", "$end-failed", "$end-cancelled", "$live"].map(event => ({
                    "store": fixture.store,
                    "room": page.room,
                    "event": event,
                    "runState": viewState
                }));
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 16
        spacing: 10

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
}
