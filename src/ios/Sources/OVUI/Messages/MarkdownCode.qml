import QtQuick
import QtQuick.Controls
import Orvanta.UI

// A code block: selectable, unwrapped, scrolling sideways on a rounded tint.
Rectangle {
    id: code

    property var block: ({})

    signal linkTapped(string link)

    implicitHeight: codeScroll.height
    radius: 6
    color: Style.faded(Style.color.line, 0.6)

    Flickable {
        id: codeScroll
        width: code.width
        height: codeText.implicitHeight + 14
        contentWidth: codeText.implicitWidth + 14
        contentHeight: height
        flickableDirection: Flickable.HorizontalFlick
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        ScrollBar.horizontal: ScrollBar {
            policy: ScrollBar.AsNeeded
        }

        TextEdit {
            id: codeText
            x: 7
            y: 7
            text: code.block.code ?? ""
            textFormat: TextEdit.PlainText
            readOnly: true
            selectByMouse: true
            font.family: "monospace"
            font.pixelSize: Style.font.chatBody.pixelSize
            color: Style.color.ink
        }
    }
}
