import QtQuick
import Orvanta.UI

// The regular material of a floating surface: what lies under it, blurred, under a tint of the
// surface colour, in a rounded rectangle. Qt Quick 6.4 has no blur and no rounded clip, so the
// blur is a scaled-down copy of the backdrop drawn smooth, laid as a cross so that none of it
// shows past the rounded corners (there the tint lies on the plain surface).
Item {
    id: root

    //! What the surface floats over, and where the surface's corner lies in the backdrop's own
    //! coordinates.
    property Item backdrop: null
    property point backdropOrigin
    property real radius: 12

    Rectangle {
        anchors.fill: parent
        radius: root.radius
        color: Style.color.surface
    }

    // One arm of the cross: the part `area` of the surface, showing the backdrop from `origin` on.
    component Slice: ShaderEffectSource {
        id: slice

        property rect area
        property point origin

        x: slice.area.x
        y: slice.area.y
        width: slice.area.width
        height: slice.area.height
        visible: slice.sourceItem !== null && width > 0 && height > 0
        sourceRect: Qt.rect(slice.origin.x + slice.area.x, slice.origin.y + slice.area.y, slice.area.width,
                            slice.area.height)
        textureSize.width: Math.max(1, Math.ceil(slice.area.width / 8))
        textureSize.height: Math.max(1, Math.ceil(slice.area.height / 8))
        smooth: true
    }

    Slice {
        area: Qt.rect(0, root.radius, root.width, root.height - 2 * root.radius)
        origin: root.backdropOrigin
        sourceItem: root.backdrop
    }

    Slice {
        area: Qt.rect(root.radius, 0, root.width - 2 * root.radius, root.height)
        origin: root.backdropOrigin
        sourceItem: root.backdrop
    }

    Rectangle {
        anchors.fill: parent
        radius: root.radius
        color: Style.faded(Style.color.surface, 0.78)
    }
}
