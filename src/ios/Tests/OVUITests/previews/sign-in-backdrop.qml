import QtQuick
import Orvanta.UI

Image {
    source: Brand.image("WorkspaceNight")
    sourceSize.width: 780
    fillMode: Image.PreserveAspectCrop

    OrvantaMark {
        anchors.centerIn: parent
        size: 52
        whiteBackground: true
    }
}
