import QtQuick
import QtQuick.Controls
import Orvanta.UI

// The images slot of a chat bubble: the message's gallery when it makes one, else its own
// image as a thumbnail tile, which opens the room's images from this one.
Item {
    id: root

    property AppStore store
    property ChatViewModel chat
    // The bubble's `timelineRow`.
    property timelineRow row

    implicitWidth: 174
    implicitHeight: own.count >= 2 ? ownGallery.implicitHeight : (own.photoURI !== "" ? tile.implicitHeight : 0)

    // Without its row a room id alone would collect the whole room's photos: the slot gets its
    // store and chat before its row.
    ChatImageGalleryViewModel {
        id: own
        store: root.store
        roomID: root.chat && root.row ? root.chat.roomID : ""
        messageID: root.row ? root.row.messageID : ""
    }

    ChatImageGallery {
        id: ownGallery
        objectName: "messageImages.gallery." + (root.row ? root.row.messageID : "")
        visible: own.count >= 2
        width: root.width
        store: visible ? root.store : null
        roomID: root.chat && root.row ? root.chat.roomID : ""
        messageID: root.row ? root.row.messageID : ""
    }

    ImageTile {
        id: tile
        objectName: "messageImages.tile." + (root.row ? root.row.messageID : "")
        visible: own.count < 2 && own.photoURI !== ""
        // The person's own image stands at the trailing edge, as the rest of their message does.
        x: root.row && root.row.layout === RowKind.Mine ? root.width - width : 0
        store: root.store
        uri: own.photoURI
        name: own.photoName
        onClicked: roomGallery.open()
    }

    Sheet {
        id: roomGallery
        objectName: "roomGallery"
        parent: Overlay.overlay
        detent: Sheet.Large

        Loader {
            anchors.fill: parent
            anchors.margins: 12
            active: roomGallery.visible
            sourceComponent: photos
            onLoaded: {
                item.store = root.store;
                item.roomID = root.chat ? root.chat.roomID : "";
                item.selectKey(own.photoURI);
                item.done.connect(roomGallery.close);
            }
        }
    }

    Component {
        id: photos

        RoomGallery {}
    }
}
