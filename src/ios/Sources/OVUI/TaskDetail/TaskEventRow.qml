import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orvanta.UI

// One event of the timeline: its marker on the line, label and time, actor, note and the link to
// its node's page or its attempt's sheet. Named "event.<id>".
RowLayout {
    id: root

    required property taskEventEntry modelData
    property TaskEventListViewModel timeline
    readonly property bool large: Environment.accessibilitySize

    // The attempt's event was tapped: its sheet opens.
    signal showAttempt(string id)

    objectName: "event." + root.modelData.id
    width: root.parent ? root.parent.width : 0
    spacing: 10

    Rectangle {
        Layout.alignment: Qt.AlignTop
        Layout.topMargin: 4
        implicitWidth: 9
        implicitHeight: 9
        radius: 4.5
        color: Style.color.surface
        border.width: 1.5
        border.color: Style.color.muted
    }

    ColumnLayout {
        Layout.fillWidth: true
        Layout.bottomMargin: root.modelData.hasNode ? 4 : 14
        spacing: 3

        GridLayout {
            Layout.fillWidth: true
            columns: root.large ? 1 : 3
            rowSpacing: 3

            Text {
                text: root.modelData.label
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font: Style.font.bar
                color: Style.color.ink
            }

            Item {
                Layout.fillWidth: true
                visible: !root.large
            }

            Text {
                text: root.modelData.date
                textFormat: Text.PlainText
                font: Style.font.meta
                color: Style.color.muted
            }
        }

        Text {
            visible: root.modelData.actor !== ""
            text: root.modelData.actor
            textFormat: Text.PlainText
            font: Style.font.meta
            color: Style.color.muted
        }

        TextEdit {
            Layout.fillWidth: true
            visible: root.modelData.note !== ""
            text: Style.keepEndTogether(root.modelData.note)
            textFormat: TextEdit.PlainText
            readOnly: true
            selectByMouse: true
            wrapMode: TextEdit.Wrap
            font: Style.font.copy
            color: Style.color.ink
        }

        AbstractButton {
            objectName: root.modelData.link === "node" ? "event.node" : "event.attempt"
            visible: root.modelData.link !== ""
            Layout.fillWidth: true
            implicitHeight: Math.max(44, link.implicitHeight)
            Accessible.role: Accessible.Button
            Accessible.name: root.modelData.linkText
            onClicked: {
                if (root.modelData.link === "node")
                    root.timeline.openNode(root.modelData.node);
                else
                    root.showAttempt(root.modelData.node);
            }

            RowLayout {
                id: link
                anchors.verticalCenter: parent.verticalCenter
                spacing: 4

                SymbolImage {
                    visible: root.modelData.link === "attempt"
                    name: "clock.arrow.circlepath"
                    size: Style.font.meta.pixelSize
                    color: Style.color.ink
                    Accessible.ignored: true
                }

                Text {
                    Layout.maximumWidth: root.width - 60
                    text: root.modelData.linkText
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    maximumLineCount: root.large ? 1000 : 2
                    elide: Text.ElideRight
                    font: Style.font.meta
                    color: Style.color.ink
                }

                SymbolImage {
                    visible: root.modelData.link === "node"
                    name: "chevron.right"
                    size: Style.font.meta.pixelSize
                    color: Style.color.muted
                    Accessible.ignored: true
                }
            }

        }
    }
}
