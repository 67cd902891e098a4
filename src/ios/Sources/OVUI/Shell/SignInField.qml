import QtQuick
import QtQuick.Controls
import Orvanta.UI

// One input of the sign-in card: no border, on the canvas colour in a rounded rectangle.
TextField {
    id: root

    leftPadding: 12
    rightPadding: 12
    // At least 44 high, and as high as the text at the largest text sizes.
    implicitHeight: Math.max(44, contentHeight + topPadding + bottomPadding)
    font: root.echoMode === TextInput.Password ? Style.font.password : Style.font.copy
    passwordCharacter: "\u2022"
    color: Style.lightColor.ink
    placeholderTextColor: Style.lightColor.muted
    // Out of editing, a text longer than the field shows from its start, as a whole first glyph.
    onActiveFocusChanged: if (!activeFocus)
                              root.cursorPosition = 0
    onTextChanged: if (!activeFocus)
                       root.cursorPosition = 0

    background: Rectangle {
        radius: 10
        color: Style.lightColor.canvas
    }
}
