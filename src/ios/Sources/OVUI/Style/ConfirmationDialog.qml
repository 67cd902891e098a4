import QtQuick
import QtQuick.Controls
import Orvanta.UI

// An action sheet at the bottom of the window: an optional title and message, then the actions
// ({text, role} maps), the cancel action set apart at the end. Each presentation answers once: the pressed
// action, or the cancel action when closed by Esc or a tap outside.
Popup {
    id: root

    property string title: ""
    property string message: ""
    property var actions: []
    signal answered(int index)

    function pick(index) {
        choice.choose(index);
        root.close();
    }

    DialogChoice {
        id: choice
        actions: root.actions
        onAnswered: index => root.answered(index)
    }

    modal: true
    // Takes the keyboard focus while open, so Esc reaches it whatever had the focus before.
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    x: 8
    y: parent ? parent.height - height - 8 : 0
    width: parent ? parent.width - 16 : 0
    padding: 0
    onAboutToShow: choice.begin()
    onClosed: choice.closed()
    background: null

    Column {
        width: parent.width
        spacing: 8

        Rectangle {
            width: parent.width
            height: actionList.implicitHeight
            radius: 14
            color: Style.color.surface

            Column {
                id: actionList
                width: parent.width

                Text {
                    visible: root.title !== ""
                    width: parent.width
                    padding: 12
                    text: root.title
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    horizontalAlignment: Text.AlignHCenter
                    font: Style.weighted(Style.font.meta, root.message !== "" ? Font.Medium : Font.Normal)
                    color: Style.color.muted
                }

                Text {
                    visible: root.message !== ""
                    width: parent.width
                    leftPadding: 12
                    rightPadding: 12
                    topPadding: root.title !== "" ? 0 : 12
                    bottomPadding: 12
                    text: root.message
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    horizontalAlignment: Text.AlignHCenter
                    font: Style.font.meta
                    color: Style.color.muted
                }

                Repeater {
                    model: root.actions.map((action, index) => ({
                                "text": action.text,
                                "role": action.role ?? "",
                                "name": root.objectName + ".action." + index,
                                "shown": index !== choice.cancelIndex,
                                "pick": () => root.pick(index)
                            }))

                    delegate: DialogButton {
                        required property var modelData

                        objectName: modelData.name
                        visible: modelData.shown
                        width: parent ? parent.width : 0
                        text: modelData.text
                        role: modelData.role
                        onClicked: modelData.pick()
                    }
                }
            }
        }

        Rectangle {
            visible: choice.cancelIndex >= 0
            width: parent.width
            height: cancelButton.implicitHeight
            radius: 14
            color: Style.color.surface

            DialogButton {
                id: cancelButton
                objectName: root.objectName + ".cancel"
                width: parent.width
                text: choice.cancelIndex >= 0 ? root.actions[choice.cancelIndex].text : ""
                role: "cancel"
                onClicked: root.pick(choice.cancelIndex)
            }
        }
    }
}
