import QtQuick
import QtQuick.Layouts
import Orvanta.UI

// The status chip: the stage's coloured dot and the status label.
RowLayout {
    id: root

    required property string label
    // A colour token name.
    required property string tone
    property real dot: 7
    property color ink: Style.color.ink

    spacing: 4
    Accessible.name: root.label

    Rectangle {
        Layout.alignment: Qt.AlignVCenter
        width: root.dot
        height: root.dot
        radius: root.dot / 2
        // Rows that show no chip carry no tone.
        color: root.tone !== "" ? Style.color[root.tone] : "transparent"
    }

    Text {
        text: root.label
        textFormat: Text.PlainText
        font: Style.font.meta
        color: root.ink
    }
}
