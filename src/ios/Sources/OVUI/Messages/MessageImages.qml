import QtQuick
import QtQuick.Controls
import Orvanta.UI

// The parts made on demand reach this file's ids from inside their components. qmllint counts
// that unqualified unless components are bound, and bound ones fail to load in list delegates.
// qmllint disable unqualified

// The images slot of a chat bubble: the message's gallery when it makes one, else its own
// image as a thumbnail tile, which opens the room's images from this one. Only the one it shows
// is made, and the room's images the first time they open.
Item {
    id: root

    property AppStore store
    property ChatViewModel chat
    // The bubble's `timelineRow`.
    property timelineRow row

    implicitWidth: 174
    implicitHeight: shown.implicitHeight

    // Without its message a room id alone would collect the whole room's photos.
    ChatImageGalleryViewModel {
        id: own
        store: root.store
        roomID: root.chat && root.row.messageID !== "" ? root.chat.roomID : ""
        messageID: root.row.messageID
    }

    Loader {
        id: shown
        width: root.width
        sourceComponent: own.count >= 2 ? gallery : own.photoURI !== "" ? tile : null
    }

    Component {
        id: gallery

        ChatImageGallery {
            objectName: "messageImages.gallery." + (root.row ? root.row.messageID : "")
            store: root.store
            roomID: root.chat ? root.chat.roomID : ""
            messageID: root.row.messageID
        }
    }

    Component {
        id: tile

        Item {
            implicitHeight: ownTile.implicitHeight

            ImageTile {
                id: ownTile
                objectName: "messageImages.tile." + (root.row ? root.row.messageID : "")
                // The person's own image stands at the trailing edge, as the rest of their
                // message does.
                x: root.row && root.row.layout === RowKind.Mine ? root.width - width : 0
                store: root.store
                uri: own.photoURI
                name: own.photoName
                onClicked: {
                    roomGallery.active = true;
                    (roomGallery.item as Sheet).open();
                }
            }
        }
    }

    Loader {
        id: roomGallery
        active: false
        sourceComponent: Sheet {
            id: sheet
            objectName: "roomGallery"
            parent: Overlay.overlay
            detent: Sheet.Large

            Loader {
                anchors.fill: parent
                anchors.margins: 12
                active: sheet.visible
                sourceComponent: RoomGallery {
                    store: root.store
                    roomID: root.chat ? root.chat.roomID : ""
                    Component.onCompleted: selectKey(own.photoURI)
                    onDone: sheet.close()
                }
            }
        }
    }
}
