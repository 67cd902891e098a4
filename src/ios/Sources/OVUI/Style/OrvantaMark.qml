import QtQuick
import Orvanta.UI

// The product's logo as a square; a missing image draws nothing and takes no space.
Item {
    id: root

    required property real size
    property bool whiteBackground: false

    readonly property string source: Brand.image(root.whiteBackground ? "OrvantaLoginBrand" : "OrvantaBrand")

    implicitWidth: root.source === "" ? 0 : root.size
    implicitHeight: implicitWidth
    visible: implicitWidth > 0
    Accessible.ignored: true

    Image {
        anchors.fill: parent
        source: root.source
        sourceSize.width: root.size * 2
        sourceSize.height: root.size * 2
        fillMode: Image.PreserveAspectFit
        // Read on the image thread: the first file image a process reads makes Qt look through
        // every image plugin it has.
        asynchronous: true
    }
}
