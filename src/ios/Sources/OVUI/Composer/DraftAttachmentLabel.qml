import QtQuick
import Orvanta.UI

// The chip of the draft's attachment: a 38-point preview (the image, a first page, the start of
// a text file or a document symbol), the name, its extension and size, and a chevron.
Item {
    id: root

    required property ComposerViewModel composer

    implicitWidth: row.implicitWidth
    implicitHeight: Math.max(44, row.implicitHeight)

    Row {
        id: row
        anchors.verticalCenter: parent.verticalCenter
        width: parent.width
        spacing: 8

        Rectangle {
            width: 38
            height: 38
            radius: 5
            color: Style.color.canvas
            clip: true
            Accessible.ignored: true
            anchors.verticalCenter: parent.verticalCenter

            // The attachment's own bytes: decoded within the pixel budget, whatever they hold.
            BoundedImage {
                objectName: "draft.preview.image"
                anchors.fill: parent
                visible: root.composer.attachmentPreview === ComposerChoice.ImagePreview
                source: visible ? root.composer.attachmentImage : ""
                crop: true
            }

            // A thumbnail the app made itself, already small.
            Image {
                objectName: "draft.preview.thumbnail"
                anchors.fill: parent
                visible: root.composer.attachmentPreview === ComposerChoice.ThumbnailPreview
                source: visible ? root.composer.attachmentImage : ""
                sourceSize.width: 76
                sourceSize.height: 76
                fillMode: Image.PreserveAspectFit
                asynchronous: true
            }

            Text {
                objectName: "draft.preview.excerpt"
                anchors.fill: parent
                anchors.margins: 2
                visible: root.composer.attachmentPreview === ComposerChoice.ExcerptPreview
                text: root.composer.attachmentExcerpt
                textFormat: Text.PlainText
                maximumLineCount: 3
                elide: Text.ElideRight
                font.family: "monospace"
                font.pixelSize: 7
                color: Style.color.ink
            }

            SymbolImage {
                anchors.centerIn: parent
                visible: root.composer.attachmentPreview === ComposerChoice.SymbolPreview
                name: "doc.text"
                size: 18
                color: Style.color.muted
            }
        }

        Column {
            anchors.verticalCenter: parent.verticalCenter
            width: row.width - 38 - chevron.width - 16
            spacing: 2

            Text {
                objectName: "draft.name"
                width: parent.width
                text: root.composer.attachmentName
                textFormat: Text.PlainText
                elide: Text.ElideMiddle
                font: Style.font.copy
                color: Style.color.ink
            }

            Row {
                spacing: 6

                Text {
                    text: root.composer.attachmentExtension
                    textFormat: Text.PlainText
                    font: Style.font.meta
                    color: Style.color.muted
                }

                Text {
                    objectName: "draft.size"
                    text: root.composer.attachmentSize
                    textFormat: Text.PlainText
                    font: Style.font.meta
                    color: Style.color.muted
                }
            }
        }

        SymbolImage {
            id: chevron
            anchors.verticalCenter: parent.verticalCenter
            name: "chevron.right"
            size: 12
            color: Style.color.muted
        }
    }
}
