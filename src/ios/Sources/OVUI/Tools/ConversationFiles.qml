import QtQuick
import QtQuick.Controls
import Orvanta.UI

// The room's shared files, newest first, with who shared them and when; older history is paged
// in on demand.
Flickable {
    id: root

    property AppStore store
    property string roomID
    signal grow

    objectName: "panel.files"
    clip: true
    contentHeight: column.implicitHeight + 24
    ScrollBar.vertical: ScrollBar {}

    ConversationFilesViewModel {
        id: files
        store: root.store
        roomID: root.roomID
    }

    Column {
        id: column
        x: 12
        y: 12
        width: root.width - 24
        spacing: 7

        Repeater {
            model: files.rows
            delegate: FileRow {
                required property originFile modelData
                objectName: "chat.file"
                file: modelData.file
                origin: modelData.origin
                showOrigin: true
            }
            onItemAdded: (index, item) => {
                item.width = Qt.binding(() => column.width);
                item.store = root.store;
                item.clicked.connect(root.grow);
            }
        }

        ErrorBanner {
            width: parent.width
            visible: files.error !== ""
            text: files.error
        }

        BusyIndicator {
            anchors.horizontalCenter: parent.horizontalCenter
            visible: files.end === "loading"
            running: visible
        }

        AbstractButton {
            objectName: "panel.files.more"
            anchors.horizontalCenter: parent.horizontalCenter
            visible: files.end === "more" || files.end === "retry"
            height: 44
            width: moreLabel.implicitWidth + 24
            Accessible.role: Accessible.Button
            Accessible.name: moreLabel.text
            onClicked: files.more()

            Text {
                id: moreLabel
                anchors.centerIn: parent
                text: files.end === "retry" ? "重试" : "加载更早的文件"
                textFormat: Text.PlainText
                font: Style.font.copy
                color: Style.color.muted
            }
        }

        Text {
            objectName: "panel.files.empty"
            anchors.horizontalCenter: parent.horizontalCenter
            visible: files.end === "empty"
            topPadding: 16
            text: "本会话暂无文件"
            textFormat: Text.PlainText
            font: Style.font.copy
            color: Style.color.muted
        }
    }
}
