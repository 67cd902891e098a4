import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orvanta.UI

// The details of a failed step in a sheet, at the accessibility text sizes.
Sheet {
    id: root

    property string title: ""
    property var details: []

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        RowLayout {
            Layout.fillWidth: true
            Layout.margins: 14

            Text {
                Layout.fillWidth: true
                text: root.title
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font: Style.font.bar
                color: Style.color.ink
            }

            ActionButton {
                objectName: "tool.closeFailure"
                text: "完成"
                onClicked: root.close()
            }
        }

        ScrollView {
            Layout.fillWidth: true
            Layout.fillHeight: true
            ScrollBar.vertical.policy: ScrollBar.AlwaysOn
            contentWidth: availableWidth

            ToolDetails {
                x: 14
                width: root.width - 28
                entries: root.details
            }
        }
    }
}
