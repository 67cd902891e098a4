import QtQuick
import Orvanta.UI
import "fixtures"

// The tools strip of the Manager's chat as a task asked there reaches the board: the notice
// beside the strip, and the red dot once the task has moved on since the person last looked.
Rectangle {
    readonly property bool ready: steps.ready

    color: Style.color.canvas

    function record(status) {
        return {
            "task_id": "T-300",
            "main_task_id": "T-300",
            "title": "整理发布清单",
            "status": status,
            "assigned_to": "manager-default",
            "source_room_id": "room:!manager-zhangwei:orvanta.local",
            "created_at": created
        };
    }

    property double created: 0

    DeploymentSteps {
        id: steps
        steps: [() => steps.openRoom("!manager-zhangwei:orvanta.local"), () => {
                created = Date.now();
                steps.deployment.putTask(steps.store, record("pending"));
                return true;
            }, () => steps.find(strip, "chat.taskNotice") !== null && steps.find(strip, "chat.taskNotice").visible, () => {
                steps.deployment.putTask(steps.store, record("in_progress"));
                return true;
            }, () => steps.find(strip, "chat.tools").badge]
    }

    ConversationTools {
        id: strip
        anchors.fill: parent
        store: steps.store
        chat: steps.chat
    }
}
