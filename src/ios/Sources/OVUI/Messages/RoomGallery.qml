import QtQuick
import Orvanta.UI

// The room's images in a sheet: its bar with "返回会话", then the gallery of the room's photos.
Column {
    id: root

    property alias store: gallery.store
    property alias roomID: gallery.roomID

    signal done

    function selectKey(key) {
        gallery.gallery.selectKey(key);
    }

    spacing: 10

    SheetBar {
        width: root.width
        title: "会话图片"
        onDone: root.done()
    }

    ChatImageGallery {
        id: gallery
        objectName: "roomGallery.gallery"
        width: root.width
    }
}
