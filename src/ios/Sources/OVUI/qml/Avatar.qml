import QtQuick
import Orvanta.UI

// The rounded picture of a person, an agent or a room: a user's preset portrait, or for a room
// the two-person symbol on the placeholder fill.
Item {
    id: root

    required property real side
    property string userID: ""
    property string assignedAgent: ""

    implicitWidth: root.side
    implicitHeight: root.side
    Accessible.ignored: true

    RoundedImage {
        anchors.fill: parent
        radius: root.side * 0.28
        fill: Style.color.selected
        source: root.userID === "" && root.assignedAgent === "" ? "" : Portraits.imageForUser(root.userID, root.assignedAgent)
    }

    SymbolImage {
        anchors.centerIn: parent
        visible: root.userID === "" && root.assignedAgent === ""
        name: "person.2"
        size: root.side * 0.5
        color: Style.color.muted
    }
}
