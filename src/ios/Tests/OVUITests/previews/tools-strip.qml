import QtQuick
import Orvanta.UI
import "fixtures"

// The tools strip of the Manager's chat: collapsed on the left half, expanded with the task and
// file buttons on the right.
Rectangle {
    readonly property bool ready: steps.ready

    color: Style.color.canvas

    DeploymentSteps {
        id: steps
        steps: [() => steps.openRoom("!manager-zhangwei:orvanta.local"), () => {
                const toggle = steps.find(expanded, "chat.tools");
                if (toggle === null || !toggle.visible)
                    return false;
                toggle.clicked();
                return true;
            }, () => steps.find(expanded, "chat.tasks").visible]
    }

    Row {
        anchors.fill: parent

        Item {
            width: parent.width / 2
            height: parent.height

            ConversationTools {
                store: steps.store
                chat: steps.chat
            }
        }

        Item {
            width: parent.width / 2
            height: parent.height

            ConversationTools {
                id: expanded
                store: steps.store
                chat: steps.chat
            }
        }
    }
}
