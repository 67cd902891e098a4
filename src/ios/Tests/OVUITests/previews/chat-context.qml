import QtQuick
import Orvanta.UI
import "fixtures"

// The room context sheet of the team's group chat: members, linked tasks, the shared files and
// the latest activity, in that order.
Rectangle {
    readonly property bool ready: steps.ready

    color: Style.color.canvas

    DeploymentSteps {
        id: steps
        steps: [() => steps.openRoom("!team-dev:orvanta.local"), () => {
                steps.chat.openContext();
                sheet.open();
                return true;
            }, () => steps.find(sheet.contentItem, "chat.context.file") !== null]
    }

    RoomContextSheet {
        id: sheet
        store: steps.store
        chat: steps.chat
    }
}
