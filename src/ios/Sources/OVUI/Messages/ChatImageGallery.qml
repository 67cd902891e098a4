pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Orvanta.UI

// A pager of images: the current one large (16:9, opening the full-size preview), a strip of
// thumbnails below it, and the share button once its preview is in. Without a share sheet here,
// sharing saves the downloaded file where the person picks, or copies the image.
Column {
    id: root

    property alias store: gallery.store
    property alias roomID: gallery.roomID
    property alias messageID: gallery.messageID
    readonly property alias gallery: gallery

    spacing: 6

    ChatImageGalleryViewModel {
        id: gallery
        onScrollRequested: position => strip.positionViewAtIndex(position, position === 0 ? ListView.Beginning : ListView.Center)
        onChanged: {
            if (gallery.shareReady && !shareSheet.opened)
                shareSheet.open();
            if (gallery.shareFailed && !failure.opened)
                failure.open();
        }
    }

    AbstractButton {
        objectName: "gallery.open"
        width: root.width
        height: Math.round(root.width * 9 / 16)
        Accessible.role: Accessible.Button
        Accessible.name: gallery.openAccessibleName
        onClicked: preview.open()

        Rectangle {
            anchors.fill: parent
            radius: 13
            color: Style.color.canvas
        }

        GalleryPicture {
            anchors.fill: parent
            phase: gallery.currentState
            image: gallery.currentImage
            name: gallery.currentName
            fill: false
            radius: 13
        }

        AbstractButton {
            objectName: "gallery.share"
            visible: gallery.shareVisible
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.margins: 4
            width: 44
            height: 44
            enabled: !gallery.preparing
            Accessible.role: Accessible.Button
            Accessible.name: gallery.shareAccessibleName
            onClicked: gallery.share()

            Rectangle {
                anchors.centerIn: parent
                width: 34
                height: 34
                radius: 17
                color: Style.faded(Style.color.surface, 0.85)
            }

            BusyIndicator {
                anchors.centerIn: parent
                width: 18
                height: 18
                visible: gallery.preparing
                running: visible
            }

            SymbolImage {
                anchors.centerIn: parent
                visible: !gallery.preparing
                name: "square.and.arrow.up"
                size: 15
                color: Style.color.ink
            }
        }
    }

    ListView {
        id: strip
        objectName: "gallery.strip"
        width: root.width
        height: 52
        orientation: ListView.Horizontal
        spacing: 4
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        highlightMoveDuration: Environment.reduceMotion ? 0 : 180
        model: gallery.items

        delegate: AbstractButton {
            id: thumb
            required property int position
            required property string phase
            required property var image
            required property string accessibleName
            required property bool current

            objectName: "gallery.thumbnail." + position
            width: 52
            height: 52
            Accessible.role: Accessible.Button
            Accessible.name: accessibleName
            Accessible.selected: current
            onClicked: gallery.select(position)
            Component.onCompleted: gallery.shown(position)
            Component.onDestruction: gallery.hidden(position)

            GalleryPicture {
                x: 3
                y: 3
                width: 46
                height: 46
                phase: thumb.phase
                image: thumb.image
                name: ""
                fill: true
                radius: 8
            }

            Rectangle {
                objectName: "gallery.selection"
                anchors.fill: parent
                visible: thumb.current
                radius: 11
                color: "transparent"
                border.width: 1.5
                border.color: Style.color.ink
            }
        }
    }

    FilePreviewPopup {
        id: preview
        store: root.store
        file: gallery.currentFile
        onGalleryDownload: (file, path, size) => gallery.galleryDownload(file, path, size)
    }

    Sheet {
        id: shareSheet
        objectName: "gallery.shareSheet"
        parent: Overlay.overlay
        detent: Sheet.Medium
        onDismissed: gallery.closeShare()

        Column {
            anchors.fill: parent
            anchors.margins: 16
            spacing: 10

            Text {
                width: parent.width
                text: gallery.shareName
                textFormat: Text.PlainText
                elide: Text.ElideMiddle
                font: Style.font.bar
                color: Style.color.ink
            }

            FormButton {
                objectName: "gallery.saveAs"
                width: parent.width
                text: "存储到文件…"
                onClicked: saveDialog.show()
            }

            FormButton {
                objectName: "gallery.copy"
                width: parent.width
                text: "复制图片"
                onClicked: {
                    gallery.copySharedImage();
                    shareSheet.close();
                }
            }
        }
    }

    LocalFileDialog {
        id: saveDialog
        title: "分享原图"
        saving: true
        place: "pictures"
        currentName: gallery.shareName
        onAccepted: selectedFile => {
            gallery.saveShared(selectedFile);
            shareSheet.close();
        }
    }

    Alert {
        id: failure
        objectName: "gallery.shareFailed"
        parent: Overlay.overlay
        title: "原图下载失败，请重试"
        actions: [
            {
                "text": "好",
                "role": "cancel"
            }
        ]
        onAnswered: gallery.closeShareFailed()
    }
}
