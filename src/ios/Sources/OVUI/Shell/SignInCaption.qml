import QtQuick
import Orvanta.UI

// The caption over a sign-in input; screen readers use the input's own label.
Text {
    font.pixelSize: 14
    font.weight: Font.Medium
    color: Style.color.ink
    Accessible.ignored: true
}
