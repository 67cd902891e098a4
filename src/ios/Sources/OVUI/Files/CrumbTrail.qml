import QtQuick
import QtQuick.Controls

// A breadcrumb's steps side by side, as high as its tallest step; a trail wider than the screen
// scrolls sideways and shows where it stands while it moves.
Flickable {
    id: root

    default property alias steps: trail.data
    property alias spacing: trail.spacing

    implicitHeight: trail.implicitHeight
    contentWidth: trail.implicitWidth
    contentHeight: height
    flickableDirection: Flickable.HorizontalFlick
    interactive: contentWidth > width
    clip: true
    ScrollIndicator.horizontal: ScrollIndicator {}

    Row {
        id: trail
        height: root.height
    }
}
