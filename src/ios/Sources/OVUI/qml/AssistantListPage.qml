import QtQuick
import Orvanta.UI

// The "助手" tab's page; its lists are not built yet, so it shows only the tab's title.
Item {
    id: root

    property AppStore store

    Text {
        anchors.centerIn: parent
        text: "助手"
        font: Style.font.section
        color: Style.color.muted
    }
}
