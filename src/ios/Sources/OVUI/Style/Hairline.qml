import QtQuick
import QtQuick.Window
import Orvanta.UI

// A divider of 0.5 points that never gets thinner than one device pixel: at 1x half a pixel
// would not be drawn at all.
Rectangle {
    implicitHeight: Math.max(0.5, 1 / Screen.devicePixelRatio)
    color: Style.color.line
}
