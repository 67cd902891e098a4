import QtQuick
import QtQuick.Controls
import Orvanta.UI

// A centred alert with a title, a message and its actions ({text, role} maps). Each presentation
// answers once: the pressed action, or its cancel action when closed by Esc or a tap outside.
Dialog {
    id: root

    property string message: ""
    property var actions: []
    signal answered(int index)

    DialogChoice {
        id: choice
        actions: root.actions
        onAnswered: index => root.answered(index)
    }

    modal: true
    // Takes the keyboard focus while open, so Esc reaches it whatever had the focus before.
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    anchors.centerIn: parent
    width: Math.min(270, parent ? parent.width - 40 : 270)
    padding: 16
    onAboutToShow: choice.begin()
    onClosed: choice.closed()

    background: Rectangle {
        color: Style.color.surface
        radius: 14
    }

    // The title sits in a plain item with a fixed width: a wrapped text as the header itself makes
    // the dialog's implicit height depend on itself.
    header: Item {
        implicitHeight: heading.implicitHeight

        Text {
            id: heading
            width: root.width
            topPadding: 18
            leftPadding: 16
            rightPadding: 16
            text: root.title
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            font: Style.font.bar
            color: Style.color.ink
            Accessible.role: Accessible.Heading
        }
    }

    contentItem: Text {
        text: root.message
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignHCenter
        font: Style.font.copy
        color: Style.color.ink
        visible: root.message !== ""
    }

    footer: Column {
        width: root.width

        Repeater {
            model: root.actions.map((action, index) => ({
                        "text": action.text,
                        "role": action.role ?? "",
                        "name": root.objectName + ".action." + index,
                        "pick": () => root.pick(index)
                    }))

            delegate: Column {
                id: action

                required property var modelData

                width: parent ? parent.width : 0

                Hairline {
                    width: parent.width
                }

                DialogButton {
                    objectName: action.modelData.name
                    width: parent.width
                    text: action.modelData.text
                    role: action.modelData.role
                    onClicked: action.modelData.pick()
                }
            }
        }
    }

    function pick(index) {
        choice.choose(index);
        root.close();
    }
}
