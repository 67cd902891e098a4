import QtQuick
import Orvanta.UI

// The files of a message in its bubble, one file row each; a row opens the file's preview.
Column {
    id: root

    property AppStore store
    property var chat
    property var row
    readonly property var files: model.files

    spacing: 6

    MessageFilesViewModel {
        id: model
        store: root.store
        roomID: root.chat ? root.chat.roomID : ""
        messageID: root.row ? root.row.messageID : ""
    }

    Repeater {
        // Each item carries what its row needs, so the delegate reads nothing else; the width
        // through a function, so that a new width of the bubble rebuilds no row.
        model: root.files.map(file => ({
                    "file": file,
                    "store": root.store,
                    "width": () => root.width,
                    "name": "messageFiles." + (root.row ? root.row.messageID : "")
                }))

        delegate: FileRow {
            required property var modelData
            required property int index

            objectName: modelData.name + "." + index
            width: modelData.width()
            store: modelData.store
            file: modelData.file
        }
    }
}
