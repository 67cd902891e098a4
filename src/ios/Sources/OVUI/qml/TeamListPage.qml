import QtQuick
import Orvanta.UI

// The "我的团队" tab's page; its lists are not built yet, so it shows only the tab's title.
Item {
    id: root

    property AppStore store

    Text {
        anchors.centerIn: parent
        text: "我的团队"
        font: Style.font.section
        color: Style.color.muted
    }
}
