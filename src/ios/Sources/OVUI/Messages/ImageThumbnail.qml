import QtQuick
import QtQuick.Controls
import Orvanta.UI

// One small picture filling the frame its host gives: the decoded image fitted in, the "photo"
// symbol after a failure, a small spinner while it loads.
Item {
    id: root

    property alias store: loader.store
    property alias uri: loader.uri
    property alias draftID: loader.draftID
    property alias draftData: loader.draftData
    property bool fill: false
    readonly property bool failed: loader.failed
    readonly property bool loaded: picture.shown

    ImageThumbnailViewModel {
        id: loader
    }

    DecodedImage {
        id: picture
        objectName: "thumbnail.image"
        anchors.fill: parent
        image: loader.image
        fill: root.fill
        radius: 8
    }

    SymbolImage {
        objectName: "thumbnail.failed"
        anchors.centerIn: parent
        visible: loader.failed
        name: "photo"
        size: Math.min(22, Math.max(12, root.height / 3))
        color: Style.color.muted
    }

    BusyIndicator {
        objectName: "thumbnail.loading"
        anchors.centerIn: parent
        width: 20
        height: 20
        visible: loader.loading
        running: visible
    }
}
