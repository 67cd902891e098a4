import QtQuick
import QtQuick.Layouts
import Orvanta.UI
import Orvanta.Fixtures

// The approval card pending (compact and expanded with its details), approved and expired, and
// the question card open to answer and read-only for someone it is not addressed to.
Rectangle {
    id: page

    readonly property string room: "!cards:orvanta.local"
    readonly property string agent: "@worker-frontend:orvanta.local"

    color: Style.color.surface

    StoreFixture {
        id: fixture
    }

    RunFixture {
        id: runs
    }

    function approval(event, request, extra, secondsAgo) {
        runs.post(fixture.store, page.room, event, page.agent, JSON.stringify({
                    "msgtype": "m.text",
                    "body": "需要批准",
                    "org.orvanta.approval": Object.assign({
                            "version": 1,
                            "status": "pending",
                            "runtime": "zudar",
                            "request_id": request,
                            "context_id": "ctx-" + request,
                            "tool_name": "deploy_preview",
                            "parameters": "{\"target\":\"preview\",\"branch\":\"login\"}",
                            "severity": "high",
                            "risk_details": "会覆盖预览环境当前的版本。"
                        }, extra)
                }), secondsAgo);
    }

    function question(event, requestedOf, secondsAgo) {
        runs.post(fixture.store, page.room, event, page.agent, JSON.stringify({
                    "msgtype": "m.text",
                    "body": "请回答",
                    "org.orvanta.run": {
                        "version": "1",
                        "run_id": "run-" + event,
                        "blocks": [{
                                "type": "confirmation",
                                "confirmation_id": "ask-" + event,
                                "status": "pending",
                                "requested_of": requestedOf,
                                "expires_at": 4102444800000,
                                "questions": [{
                                        "id": "scope",
                                        "question": "这次上线要覆盖哪些测试？",
                                        "multi_select": true,
                                        "options": [{
                                                "id": "unit",
                                                "label": "单元测试",
                                                "recommended": true
                                            }, {
                                                "id": "e2e",
                                                "label": "端到端测试",
                                                "description": "约需 20 分钟"
                                            }]
                                    }]
                            }]
                    }
                }), secondsAgo);
    }

    Component.onCompleted: {
        fixture.join(page.room, "前端", {
                "@zhangwei:orvanta.local": "张伟",
                "@worker-frontend:orvanta.local": "前端工程师"
            });
        fixture.setWorkers([{
                    "name": "worker-frontend",
                    "matrixUserID": page.agent
                }]);
        approval("$pending", "r1", {}, 600);
        approval("$expanded", "r2", {}, 590);
        approval("$approved", "r3", {}, 580);
        runs.post(fixture.store, page.room, "$approvedAnswer", page.agent, JSON.stringify({
                    "msgtype": "m.notice",
                    "body": "已批准",
                    "org.orvanta.approval": {
                        "version": 1,
                        "status": "approved",
                        "runtime": "zudar",
                        "request_id": "r3",
                        "context_id": "ctx-r3"
                    }
                }), 570);
        approval("$expired", "r4", {
                "expires_at": 1000
            }, 560);
        question("$question", "@zhangwei:orvanta.local", 550);
        question("$readOnly", "@lina:orvanta.local", 540);
    }

    Flickable {
        anchors.fill: parent
        contentHeight: cards.implicitHeight + 24

        ColumnLayout {
            id: cards
            x: 12
            y: 12
            width: parent.width - 24
            spacing: 10

            ApprovalActions {
                Layout.fillWidth: true
                store: fixture.store
                roomID: page.room
                messageID: "$pending"
            }

            ApprovalActions {
                id: expanded
                Layout.fillWidth: true
                store: fixture.store
                roomID: page.room
                messageID: "$expanded"
                Component.onCompleted: expandTimer.start()
            }

            ApprovalActions {
                Layout.fillWidth: true
                store: fixture.store
                roomID: page.room
                messageID: "$approved"
            }

            ApprovalActions {
                Layout.fillWidth: true
                store: fixture.store
                roomID: page.room
                messageID: "$expired"
            }

            QuestionActions {
                Layout.fillWidth: true
                store: fixture.store
                roomID: page.room
                eventID: "$question"
                segment: 0
            }

            QuestionActions {
                Layout.fillWidth: true
                store: fixture.store
                roomID: page.room
                eventID: "$readOnly"
                segment: 0
            }
        }
    }

    // Opens the second card's details the way a tap does.
    Timer {
        id: expandTimer
        interval: 0
        onTriggered: {
            const details = page.findDetails(expanded);
            if (details)
                details.clicked();
        }
    }

    function findDetails(item) {
        if (item.objectName === "approval.details")
            return item;
        for (let at = 0; at < item.children.length; ++at) {
            const found = page.findDetails(item.children[at]);
            if (found)
                return found;
        }
        return null;
    }
}
