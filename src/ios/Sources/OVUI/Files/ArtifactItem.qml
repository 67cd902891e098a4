import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orvanta.UI

// One row of the artifact list: a project group, a task, a task's header row (its detail
// screen), its failure lines with "重试", its progress, one delivered file, or the empty line.
// Named "artifacts.open.<title>" and "artifacts.file.<name>".
Item {
    id: root

    required property ArtifactsViewModel artifacts
    required property AppStore store
    required property int kind
    required property string title
    required property string subtitle
    required property string icon
    required property string rowID
    required property var file
    required property string origin
    required property var target
    required property int index
    readonly property bool navigation: root.kind <= 2

    objectName: "artifacts.row." + root.index
    width: ListView.view ? ListView.view.width : 0
    height: column.implicitHeight

    Column {
        id: column
        width: root.width

        AbstractButton {
            objectName: "artifacts.open." + root.title
            width: parent.width
            visible: root.navigation
            implicitHeight: Math.max(54, texts.implicitHeight + 12)
            Accessible.role: Accessible.Button
            Accessible.name: root.title
            onClicked: {
                if (root.kind === 0)
                    root.artifacts.openGroup(root.rowID);
                else if (root.kind === 1)
                    root.artifacts.openTask(root.rowID);
                else
                    root.artifacts.openDetail(root.rowID);
            }

            RowLayout {
                anchors.fill: parent
                spacing: 10

                Rectangle {
                    Layout.preferredWidth: 28
                    Layout.preferredHeight: 28
                    radius: 6
                    color: Style.color.canvas

                    SymbolImage {
                        anchors.centerIn: parent
                        name: root.icon
                        size: Math.min(Style.font.copy.pixelSize, 20)
                        color: Style.color.ink
                    }
                }

                Column {
                    id: texts
                    Layout.fillWidth: true
                    spacing: 3

                    Text {
                        width: parent.width
                        text: root.title
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        maximumLineCount: Environment.accessibilitySize ? 1000 : 2
                        elide: Text.ElideRight
                        font.family: Style.font.copy.family
                        font.pixelSize: Style.font.copy.pixelSize
                        font.weight: Font.Medium
                        color: Style.color.ink
                    }

                    Text {
                        objectName: "artifacts.subtitle." + root.index
                        width: parent.width
                        text: root.subtitle
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        font: Style.font.meta
                        color: Style.color.muted
                    }
                }

                SymbolImage {
                    name: "chevron.right"
                    size: Math.min(Style.font.meta.pixelSize, 20)
                    color: Style.color.muted
                }
            }
        }

        Hairline {
            width: parent.width
            visible: root.kind === 0 || root.kind === 1
        }

        ErrorBanner {
            objectName: "artifacts.failure"
            width: parent.width
            visible: root.kind === 3
            text: root.title
        }

        ActionButton {
            objectName: "artifacts.retry"
            visible: root.kind === 3
            text: "重试"
            onClicked: root.artifacts.reload()
        }

        BusyIndicator {
            objectName: "artifacts.progress"
            visible: root.kind === 4
            height: visible ? 32 : 0
            running: visible
        }

        Item {
            width: parent.width
            visible: root.kind === 5
            implicitHeight: fileRow.implicitHeight + 6

            FileRow {
                id: fileRow
                objectName: "artifacts.file." + root.title
                y: 3
                width: parent.width
                store: root.store
                file: root.file
                origin: root.origin
                showOrigin: true
                target: root.target
            }
        }

        Text {
            objectName: "artifacts.empty"
            width: parent.width
            visible: root.kind === 6
            topPadding: 16
            bottomPadding: 16
            text: root.title
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font: Style.font.copy
            color: Style.color.muted
        }
    }
}
