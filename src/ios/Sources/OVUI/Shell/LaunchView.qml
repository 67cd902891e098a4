import QtQuick
import Orvanta.UI

// What a start shows while the keychain is read: the brand mark on the night backdrop, so that
// neither the sign-in form nor the home list is shown before it is known which one is right.
NightBackdrop {
    objectName: "launch"
    asynchronous: true

    OrvantaMark {
        anchors.centerIn: parent
        size: 52
        whiteBackground: true
    }
}
