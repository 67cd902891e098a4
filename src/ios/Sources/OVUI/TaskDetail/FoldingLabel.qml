import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orvanta.UI

// The label of a folding group, at least 44 points high, with its disclosure chevron.
AbstractButton {
    id: root

    property bool expanded: false

    implicitHeight: Math.max(44, title.implicitHeight)
    Accessible.role: Accessible.Button
    Accessible.name: root.text

    RowLayout {
        anchors.fill: parent
        spacing: 6

        Text {
            id: title
            Layout.fillWidth: true
            text: root.text
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font: Style.font.bar
            color: Style.color.ink
        }

        SymbolImage {
            name: root.expanded ? "chevron.down" : "chevron.right"
            size: Style.font.meta.pixelSize
            color: Style.color.muted
            Accessible.ignored: true
        }
    }
}
