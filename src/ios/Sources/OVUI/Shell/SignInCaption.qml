import QtQuick
import Orvanta.UI

// The caption over a sign-in input; screen readers use the input's own label.
Text {
    font: Style.font.label
    color: Style.lightColor.ink
    Accessible.ignored: true
}
