import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orvanta.UI

// The outputs panel of a node page: the scope menu, the file count or the progress, and the
// files grouped by node with a line for each node that failed and "重试未加载节点". Named
// "outputs.*".
ColumnLayout {
    id: root

    required property NodeDetailsViewModel page
    property AppStore store
    readonly property var scopeItems: root.page.scopeItems
    readonly property var groups: root.page.groups
    readonly property var everyNode: [{
            "text": "全部节点",
            "name": "node.source.all",
            "pick": () => root.page.choose("")
        }]

    spacing: 0

    GridLayout {
        Layout.fillWidth: true
        Layout.leftMargin: 14
        Layout.rightMargin: 14
        columns: Environment.accessibilitySize ? 1 : 3
        rowSpacing: 4

        AbstractButton {
            id: scope
            objectName: "node.scope"
            implicitWidth: label.implicitWidth
            implicitHeight: Math.max(44, label.implicitHeight)
            Accessible.role: Accessible.Button
            Accessible.name: root.page.scopeLabel
            onClicked: menu.open()

            RowLayout {
                id: label
                anchors.verticalCenter: parent.verticalCenter
                spacing: 4

                SymbolImage {
                    name: "square.stack.3d.up"
                    size: Style.font.copy.pixelSize
                    color: Style.color.ink
                    Accessible.ignored: true
                }

                Text {
                    objectName: "outputs.scopeLabel"
                    Layout.maximumWidth: root.width - 160
                    text: root.page.scopeLabel
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    font: Style.font.copy
                    color: Style.color.ink
                }

                SymbolImage {
                    name: "chevron.down"
                    size: Style.font.meta.pixelSize
                    color: Style.color.muted
                    Accessible.ignored: true
                }
            }

            OptionMenu {
                id: menu
                objectName: "outputs.menu"
                y: scope.height
                options: root.everyNode.concat(root.scopeItems.map(item => ({
                                "text": item.title + "\n" + item.id,
                                "name": "node.source." + item.id,
                                "pick": () => root.page.choose(item.id)
                            })))
            }
        }

        Item {
            Layout.fillWidth: true
            Layout.minimumWidth: 4
            visible: !Environment.accessibilitySize
        }

        RowLayout {
            spacing: 8

            BusyIndicator {
                objectName: "outputs.loading"
                visible: root.page.loading
                running: visible
                implicitWidth: 24
                implicitHeight: 24
                Accessible.name: "正在读取产物"
            }

            Text {
                objectName: "outputs.count"
                visible: !root.page.loading
                text: root.page.countText
                textFormat: Text.PlainText
                font: Style.font.meta
                color: Style.color.muted
            }

            ActionButton {
                objectName: "outputs.all"
                visible: root.page.hasScope
                text: "查看全部"
                onClicked: root.page.choose("")
            }
        }
    }

    Flickable {
        Layout.fillWidth: true
        Layout.fillHeight: true
        clip: true
        contentWidth: width
        contentHeight: list.implicitHeight + 28
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: list
            x: 14
            y: 14
            width: parent.width - 28
            spacing: 8

            Text {
                objectName: "outputs.notice"
                Layout.fillWidth: true
                visible: text !== ""
                text: root.page.notice
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font: Style.font.copy
                color: Style.color.muted
            }

            Repeater {
                model: root.groups
                onItemAdded: (index, item) => item.store = Qt.binding(() => root.store)

                delegate: ColumnLayout {
                    id: group

                    required property nodeOutputGroup modelData
                    property AppStore store

                    objectName: "outputs.group." + modelData.id
                    Layout.fillWidth: true
                    spacing: 8

                    ErrorBanner {
                        objectName: "outputs.error." + group.modelData.id
                        Layout.fillWidth: true
                        visible: group.modelData.error !== ""
                        text: group.modelData.error
                    }

                    Text {
                        Layout.topMargin: 4
                        visible: group.modelData.heading
                        text: group.modelData.title
                        textFormat: Text.PlainText
                        font: Style.font.bar
                        color: Style.color.ink
                        Accessible.role: Accessible.Heading
                    }

                    Repeater {
                        model: group.modelData.files

                        delegate: FileRow {
                            required property originFile modelData
                            required property int index

                            Layout.fillWidth: true
                            file: modelData.file
                            origin: modelData.origin
                        }
                        onItemAdded: (index, item) => {
                            item.objectName = "outputs.file." + group.modelData.id + "." + index;
                            item.store = Qt.binding(() => group.store);
                        }
                    }
                }
            }

            ActionButton {
                objectName: "outputs.retry"
                visible: root.page.retryShown
                text: "重试未加载节点"
                onClicked: root.page.retry()
            }
        }
    }
}
