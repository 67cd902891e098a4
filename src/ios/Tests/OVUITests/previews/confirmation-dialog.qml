import QtQuick
import Orvanta.UI

Rectangle {
    color: Style.color.canvas

    ConfirmationDialog {
        id: confirmation
        title: "永久删除后无法恢复。"
        actions: [{
                "text": "永久删除",
                "role": "destructive"
            }, {
                "text": "取消",
                "role": "cancel"
            }]
    }

    // Popups open once the view has its window.
    Timer {
        running: true
        interval: 0
        onTriggered: confirmation.open()
    }
}
