import QtQuick
import QtQuick.Controls
import Orvanta.UI

// "存储文件名": the name the file is really stored under, selectable, behind a disclosure.
Column {
    id: root

    property string storedName
    property bool expanded: false

    spacing: 2

    AbstractButton {
        objectName: "filePreview.storedNameToggle"
        width: root.width
        implicitHeight: 44
        Accessible.role: Accessible.Button
        Accessible.name: "存储文件名"
        onClicked: root.expanded = !root.expanded

        Row {
            anchors.verticalCenter: parent.verticalCenter
            spacing: 4

            SymbolImage {
                anchors.verticalCenter: parent.verticalCenter
                name: root.expanded ? "chevron.down" : "chevron.right"
                size: Style.font.meta.pixelSize
                color: Style.color.muted
            }

            Text {
                text: "存储文件名"
                textFormat: Text.PlainText
                font: Style.font.meta
                color: Style.color.ink
            }
        }
    }

    TextEdit {
        objectName: "filePreview.storedName"
        width: root.width
        visible: root.expanded
        readOnly: true
        selectByMouse: true
        text: root.storedName
        textFormat: TextEdit.PlainText
        wrapMode: TextEdit.WrapAnywhere
        font: Style.font.meta
        color: Style.color.muted
    }
}
