import QtQuick
import QtQuick.Layouts
import Orvanta.UI

// The refusal of a file the account may not see, with the way back.
ColumnLayout {
    id: root

    signal dismissRequested

    spacing: 6

    ErrorBanner {
        objectName: "deniedPreview.banner"
        Layout.fillWidth: true
        text: "当前账号无权查看此文件。"
    }

    ActionButton {
        objectName: "deniedPreview.back"
        text: "返回上一页"
        onClicked: root.dismissRequested()
    }
}
