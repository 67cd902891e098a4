import QtQuick
import QtQuick.Controls
import Orvanta.UI

// The text of a slide whose text boxes overlap, on a page of its own over the preview.
Popup {
    id: root

    property string title
    property string text

    parent: Overlay.overlay
    x: 0
    y: 0
    width: parent ? parent.width : 0
    height: parent ? parent.height : 0
    padding: 0
    modal: true
    closePolicy: Popup.CloseOnEscape

    background: Rectangle {
        color: Style.color.surface
    }

    DetailBar {
        id: bar
        width: parent.width
        title: root.title
    }

    BackButton {
        objectName: "slideText.back"
        anchors.verticalCenter: bar.verticalCenter
        onClicked: root.close()
    }

    ScrollView {
        anchors.top: bar.bottom
        anchors.bottom: parent.bottom
        width: parent.width
        contentWidth: availableWidth

        TextEdit {
            objectName: "slide.text"
            x: 14
            y: 14
            width: parent.width - 28
            bottomPadding: 14
            readOnly: true
            selectByMouse: true
            text: root.text
            textFormat: TextEdit.PlainText
            wrapMode: TextEdit.Wrap
            font: Style.font.copy
            color: Style.color.ink
        }
    }
}
