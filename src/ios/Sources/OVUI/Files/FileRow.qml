import QtQuick
import QtQuick.Controls
import Orvanta.UI

// The one row of a file: the symbol, the name and the metadata line; a tap opens the file's
// full-screen preview. At the accessibility sizes the metadata items stand one under another.
AbstractButton {
    id: root

    property AppStore store
    property alias file: rowModel.file
    property alias origin: rowModel.origin
    property alias showOrigin: rowModel.showOrigin
    property bool inList: false
    //! The task and node of a task artifact, for the preview's way to the task.
    property var target
    //! A Matrix image's URI: the row is then its image tile.
    property string imageURI: ""
    readonly property bool largeText: Environment.accessibilitySize
    readonly property var metaItems: rowModel.metaItems

    // What the row asks for follows its content only: the content takes its width from the row,
    // so a width read back from it would feed every layout change into the next.
    implicitWidth: root.imageURI !== "" ? tile.implicitWidth
                                        : 16 + 26 + 8 + Math.ceil(nameWidth.advanceWidth) + (chevron.visible ? chevron.width + 8 : 0)
    implicitHeight: root.imageURI !== "" ? tile.implicitHeight : Math.max(44, content.implicitHeight + 12)
    Accessible.role: Accessible.Button
    Accessible.name: root.imageURI !== "" ? tile.Accessible.name : rowModel.accessibleName
    onClicked: preview.open()

    FileRowViewModel {
        id: rowModel
    }

    TextMetrics {
        id: nameWidth
        font: Style.font.copy
        text: rowModel.name
    }

    background: Rectangle {
        visible: root.imageURI === ""
        radius: 8
        color: Style.color.canvas
    }

    // Taps reach the row through the disabled tile.
    ImageTile {
        id: tile
        objectName: "fileRow.tile"
        visible: root.imageURI !== ""
        enabled: false
        store: root.store
        uri: root.imageURI
        name: root.file.storedName
    }

    Row {
        id: content
        visible: root.imageURI === ""
        x: 8
        anchors.verticalCenter: parent.verticalCenter
        width: root.width - 16
        spacing: 8

        SymbolImage {
            anchors.verticalCenter: parent.verticalCenter
            width: 26
            name: "doc.text"
            size: Math.min(Style.font.copy.pixelSize, 23) + 3
            color: Style.color.ink
        }

        Column {
            id: texts
            anchors.verticalCenter: parent.verticalCenter
            width: content.width - 26 - 16 - (chevron.visible ? chevron.width + 8 : 0)
            spacing: 2

            Text {
                objectName: "fileRow.name"
                width: parent.width
                text: rowModel.name
                textFormat: Text.PlainText
                wrapMode: Text.WrapAnywhere
                maximumLineCount: root.largeText ? 1000 : 2
                elide: Text.ElideMiddle
                font: Style.font.copy
                color: Style.color.ink
            }

            Flow {
                objectName: "fileRow.meta"
                width: parent.width
                flow: root.largeText ? Flow.TopToBottom : Flow.LeftToRight
                spacing: root.largeText ? 2 : 6

                Repeater {
                    // Each item carries the layout it needs, so the delegate reads nothing else.
                    // The width is read through a function: a new width of the row moves the
                    // items' edges and rebuilds none of them.
                    model: root.metaItems.map(text => ({
                                "text": text,
                                "large": root.largeText,
                                "width": () => texts.width
                            }))

                    delegate: Text {
                        required property var modelData
                        required property int index

                        objectName: "fileRow.meta." + index
                        width: modelData.large ? modelData.width() : Math.min(implicitWidth,
                                                                               modelData.width())
                        text: modelData.text
                        textFormat: Text.PlainText
                        wrapMode: modelData.large ? Text.Wrap : Text.NoWrap
                        elide: modelData.large ? Text.ElideNone : Text.ElideRight
                        font: Style.font.meta
                        color: Style.color.muted
                    }
                }
            }
        }

        SymbolImage {
            id: chevron
            objectName: "fileRow.chevron"
            anchors.verticalCenter: parent.verticalCenter
            visible: !root.inList
            name: "chevron.right"
            size: Math.min(Style.font.meta.pixelSize, 20)
            color: Style.color.muted
        }
    }

    FilePreviewPopup {
        id: preview
        store: root.store
        file: root.file
        origin: root.origin
        target: root.target
    }
}
