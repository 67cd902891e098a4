import QtQuick
import QtQuick.Controls
import Orvanta.UI

// The composer's microphone button: a tap dictates at once or opens the permission sheet, a long
// press chooses the recognition language. Leaving the screen abandons the dictation.
Item {
    id: root

    property AppStore store: null
    property ChatViewModel chat: null
    //! The composer's view model; its `voiceEnabled`, where it has one, keeps dictation off in
    //! states of its own.
    property var composer: null
    // The composer's own chat where it has one, else the one given.
    readonly property ChatViewModel screen: root.composer && root.composer.chat ? root.composer.chat : root.chat
    //! The permission sheet, for the previews that draw it without its slide.
    readonly property alias sheet: sheet

    implicitWidth: Environment.accessibilitySize ? 44 : 36
    implicitHeight: 44

    VoiceButtonViewModel {
        id: button
        voice: root.screen ? root.screen.voice : null
        scope: root.screen ? root.screen.key : ""
        textSize: Environment.textSize
        scenePhase: Environment.scenePhase
    }

    function choose(raw: string) {
        button.chooseLanguage(raw);
        menu.close();
    }

    Component.onDestruction: button.disappear()

    AbstractButton {
        objectName: "voice.button"
        anchors.fill: parent
        enabled: button.enabled && (!root.composer || root.composer.voiceEnabled !== false)
        opacity: enabled ? 1 : 0.4
        Accessible.role: Accessible.Button
        Accessible.name: "语音输入"
        Accessible.description: button.accessibilityValue + "，长按选择识别语言"
        onClicked: button.tap()
        onPressAndHold: {
            if (button.menuLanguages.length > 0)
                menu.open();
        }

        SymbolImage {
            anchors.centerIn: parent
            name: "mic"
            // The symbol stops growing at the largest standard text size.
            size: Style.font.bodyCapped.pixelSize
            color: Style.color.ink
        }
    }

    Popup {
        id: menu
        objectName: "voice.languageMenu"
        // Kept inside the window whole.
        margins: 8
        // Above the button by the size it asks for: the size the positioner gives it would
        // move it again with every placing.
        y: -implicitHeight
        padding: 8
        background: Rectangle {
            color: Style.color.surface
            border.color: Style.color.line
            radius: 8
        }

        Column {
            Text {
                text: "识别语言"
                textFormat: Text.PlainText
                font: Style.font.meta
                color: Style.color.muted
            }

            Repeater {
                model: button.menuLanguages

                delegate: ItemDelegate {
                    required property languageChoice modelData
                    signal picked(string raw)
                    objectName: "voice.languageMenu." + modelData.raw
                    width: 160
                    text: modelData.raw
                    font: Style.font.copy
                    checkable: true
                    checked: modelData.checked
                    onClicked: picked(modelData.raw)
                }
                onItemAdded: (index, item) => item.picked.connect(root.choose)
            }
        }
    }

    Sheet {
        id: sheet
        objectName: "voice.sheet"
        visible: button.sheetOpen
        detent: button.sheetHeight === 0 ? Sheet.Medium : Sheet.Large
        // A prompt height never cuts the start button off: the content's own height is the least.
        height: button.sheetHeight > 0 ? Math.max(button.sheetHeight, content.implicitHeight + 16) : (parent ? (detent === Sheet.Medium ? parent.height / 2 : parent.height - 48) : 0)
        interactive: !button.sheetLocked
        closePolicy: button.sheetLocked ? Popup.NoAutoClose : (Popup.CloseOnEscape | Popup.CloseOnPressOutside)
        onDismissed: button.dismissSheet()

        Column {
            id: content
            x: 16
            width: sheet.width - 32
            spacing: 10

            Item {
                width: parent.width
                height: 48

                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: "语音输入"
                    textFormat: Text.PlainText
                    font: Style.font.bar
                    color: Style.color.ink
                }

                AbstractButton {
                    objectName: "voice.sheet.cancel"
                    anchors.right: parent.right
                    width: Math.max(48, cancelLabel.implicitWidth)
                    height: 48
                    Accessible.role: Accessible.Button
                    Accessible.name: "取消"
                    onClicked: button.cancel()

                    Text {
                        id: cancelLabel
                        anchors.centerIn: parent
                        text: "取消"
                        textFormat: Text.PlainText
                        font: Style.font.copy
                        color: Style.color.ink
                    }
                }
            }

            ErrorBanner {
                objectName: "voice.sheet.failure"
                visible: button.failure.length > 0
                width: parent.width
                text: button.failure
            }

            Row {
                objectName: "voice.sheet.requesting"
                visible: button.sheetContent === "requesting"
                spacing: 8

                BusyIndicator {
                    width: 24
                    height: 24
                    running: parent.visible
                }

                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: "正在确认录音权限…"
                    textFormat: Text.PlainText
                    font: Style.font.copy
                    color: Style.color.ink
                }
            }

            Column {
                readonly property bool canStart: button.sheetContent === "start"
                visible: canStart || button.sheetContent === "unsupported"
                width: parent.width
                spacing: 10

                Tabs {
                    id: picker
                    objectName: "voice.sheet.languages"
                    width: parent.width
                    labels: button.languageNames
                    Accessible.name: "识别语言"
                    onSelectedChanged: button.pickLanguage(labels[selected])
                }

                Binding {
                    target: picker
                    property: "selected"
                    value: button.languageIndex
                }

                Text {
                    objectName: "voice.sheet.notice"
                    width: parent.width
                    text: button.notice
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font: Style.font.copy
                    color: Style.color.ink
                }

                Text {
                    visible: parent.canStart
                    width: parent.width
                    text: "最长录音 60 秒，转写后可编辑。"
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font: Style.font.meta
                    color: Style.color.muted
                }

                ActionButton {
                    objectName: "voice.sheet.start"
                    visible: parent.canStart
                    primary: true
                    text: button.startLabel
                    onClicked: button.startFromSheet()
                }
            }
        }
    }
}
