import QtQuick
import QtQuick.Layouts
import Orvanta.UI

// One selectable text of the paper card, the width of the card.
TextEdit {
    Layout.fillWidth: true
    textFormat: TextEdit.PlainText
    readOnly: true
    selectByMouse: true
    wrapMode: TextEdit.Wrap
    font: Style.font.copy
    color: Style.color.ink
}
