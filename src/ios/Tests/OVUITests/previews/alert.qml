import QtQuick
import Orvanta.UI

Rectangle {
    color: Style.color.canvas

    Alert {
        id: alert
        title: "操作未完成"
        message: "网络连接已中断。"
        actions: [{
                "text": "知道了",
                "role": "cancel"
            }]
    }

    // Popups open once the view has its window.
    Timer {
        running: true
        interval: 0
        onTriggered: alert.open()
    }
}
