import QtQuick
import Orvanta.UI
import "fixtures"

// The in-room search of the Manager's chat with the hits of "密钥": the scope line and one row
// per message with its excerpt.
Rectangle {
    readonly property bool ready: steps.ready

    color: Style.color.surface

    DeploymentSteps {
        id: steps
        steps: [() => steps.openRoom("!manager-zhangwei:orvanta.local"), () => {
                search.term = "密钥";
                return true;
            }, () => steps.find(search, "search.scope") !== null && steps.find(search, "search.scope").text !== ""]
    }

    RoomSearchView {
        id: search
        anchors.fill: parent
        anchors.topMargin: 8
        store: steps.store
        chat: steps.chat
    }
}
