import QtQuick
import Orvanta.UI

// The night photograph under the sign-in form and the launch screen, darkened for white text.
Rectangle {
    id: root

    // The launch screen draws its first frame before the photograph is decoded.
    property bool asynchronous: false

    color: "#101E26"

    Image {
        anchors.fill: parent
        source: Brand.image("WorkspaceNight")
        fillMode: Image.PreserveAspectCrop
        asynchronous: root.asynchronous
        Accessible.ignored: true
    }

    Rectangle {
        anchors.fill: parent
        Accessible.ignored: true
        gradient: Gradient {
            GradientStop {
                position: 0
                color: Qt.rgba(16 / 255, 30 / 255, 38 / 255, 0.36)
            }
            GradientStop {
                position: 0.5
                color: Qt.rgba(16 / 255, 30 / 255, 38 / 255, 0.56)
            }
            GradientStop {
                position: 1
                color: Qt.rgba(16 / 255, 30 / 255, 38 / 255, 0.43)
            }
        }
    }
}
