import QtQuick
import QtQuick.Controls
import Orvanta.UI

// One referenced team file above the input row: its team and name (tap to preview) and a remove
// button.
Rectangle {
    id: chip

    required property draftReference modelData
    required property int index
    signal open(string id)
    signal remove(string id)

    width: chipRow.implicitWidth + 8
    height: 44
    radius: 8
    color: Style.color.canvas
    opacity: enabled ? 1 : 0.5

    Row {
        id: chipRow
        anchors.verticalCenter: parent.verticalCenter
        x: 8

        AbstractButton {
            objectName: "composer.reference." + chip.index
            width: Math.min(235, Math.max(44, referenceLabel.implicitWidth))
            height: 44
            Accessible.role: Accessible.Button
            Accessible.name: chip.modelData.label
            onClicked: chip.open(chip.modelData.id)

            Row {
                id: referenceLabel
                anchors.verticalCenter: parent.verticalCenter
                spacing: 4

                SymbolImage {
                    anchors.verticalCenter: parent.verticalCenter
                    name: "link"
                    size: 12
                    color: Style.color.ink
                }

                Text {
                    width: Math.min(implicitWidth, 215)
                    text: chip.modelData.text
                    textFormat: Text.PlainText
                    elide: Text.ElideMiddle
                    font: Style.font.meta
                    color: Style.color.ink
                }
            }
        }

        ComposerTool {
            objectName: "composer.reference.remove." + chip.index
            width: 44
            symbol: "xmark.circle.fill"
            tint: Style.color.muted
            text: chip.modelData.removeLabel
            onClicked: chip.remove(chip.modelData.id)
        }
    }
}
