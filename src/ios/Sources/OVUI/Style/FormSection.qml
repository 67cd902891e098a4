import QtQuick
import QtQuick.Layouts
import Orvanta.UI

// One grouped section of a form: an optional header above the rounded group of rows and an
// optional footer under it.
ColumnLayout {
    id: root

    property string header: ""
    property string footer: ""
    default property alias rows: group.data

    spacing: 6

    Text {
        Layout.fillWidth: true
        Layout.leftMargin: 16
        Layout.rightMargin: 16
        visible: root.header !== ""
        text: root.header
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font: Style.font.meta
        color: Style.color.muted
        Accessible.role: Accessible.Heading
    }

    Rectangle {
        Layout.fillWidth: true
        implicitHeight: group.implicitHeight + 20
        radius: 10
        color: Style.color.surface

        ColumnLayout {
            id: group
            x: 16
            y: 10
            width: parent.width - 32
            spacing: 10
        }
    }

    Text {
        Layout.fillWidth: true
        Layout.leftMargin: 16
        Layout.rightMargin: 16
        visible: root.footer !== ""
        text: root.footer
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font: Style.font.meta
        color: Style.color.muted
    }
}
