import QtQuick
import Orvanta.UI

// The window's content. Until the application store exists it shows only the brand and the
// app's name; the sign-in form and the tabs replace this.
Rectangle {
    id: root

    color: Style.color.surface

    Column {
        anchors.centerIn: parent
        spacing: 12

        OrvantaMark {
            anchors.horizontalCenter: parent.horizontalCenter
            size: 96
        }

        Text {
            objectName: "root.appName"
            anchors.horizontalCenter: parent.horizontalCenter
            text: "Orvanta"
            font: Style.font.heading
            color: Style.color.ink
        }
    }
}
