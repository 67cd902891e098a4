import QtQuick
import QtQuick.Controls
import Orvanta.UI

// The plus button of the tool row and its menu: queue the draft, the personal file browser,
// a file, a photo, or a pasted image; the pickers and the read-failure alert.
ComposerTool {
    id: root

    required property ComposerViewModel composer
    property AppStore store
    property ChatViewModel chat
    //! The file browser in pick mode; "我的文件" shows only while it is set.
    property Component personalFilesSlot: null

    objectName: "composer.attach"
    symbol: "plus"
    text: "添加附件"
    // The entries are fixed when the menu opens: rebuilding them on every change of the draft or
    // the room would replace an entry under the person's finger.
    onClicked: {
        menu.options = root.entries();
        // Above the button, in the window's overlay.
        const corner = root.mapToItem(menu.parent, 0, 0);
        menu.x = corner.x;
        menu.y = corner.y - menu.height;
        menu.open();
    }

    function entries() {
        const queue = {
            "text": "排队发送",
            "name": "attach.queue",
            "pick": () => root.composer.enqueue()
        };
        const personal = {
            "text": "我的文件",
            "name": "attach.personal",
            "pick": () => root.composer.picker = ComposerChoice.WorkspacePicker
        };
        const paste = {
            "text": "粘贴图片",
            "name": "attach.paste",
            "pick": () => root.composer.pasteImage()
        };
        const file = {
            "text": "选择文件",
            "name": "attach.file",
            "pick": () => root.composer.picker = ComposerChoice.FilePicker
        };
        const photo = {
            "text": "选择照片",
            "name": "attach.photo",
            "pick": () => root.composer.picker = ComposerChoice.PhotoPicker
        };
        const shown = [];
        for (const entry of [root.composer.queueOffered ? queue : null,
                             root.personalFilesSlot !== null ? personal : null, file, photo,
                             root.composer.pasteEnabled ? paste : null])
            if (entry !== null)
                shown.push(entry);
        return shown;
    }

    OptionMenu {
        id: menu
        objectName: "composer.attachMenu"
        parent: Overlay.overlay
        height: options.length * 44 + topPadding + bottomPadding
    }

    LocalFileDialog {
        id: fileDialog
        title: "选择文件"
        onAccepted: selectedFile => root.composer.pickFile(selectedFile)
        onRejected: root.composer.picker = ComposerChoice.NoPicker
    }

    LocalFileDialog {
        id: photoDialog
        title: "选择照片"
        place: "pictures"
        suffixes: ["png", "jpg", "jpeg", "gif", "webp", "bmp", "heic"]
        onAccepted: selectedFile => root.composer.pickPhoto(selectedFile)
        onRejected: root.composer.picker = ComposerChoice.NoPicker
    }

    Sheet {
        id: browserSheet
        parent: Overlay.overlay
        onDismissed: {
            if (root.composer.picker === ComposerChoice.WorkspacePicker)
                root.composer.picker = ComposerChoice.NoPicker;
        }

        Item {
            anchors.fill: parent

            Item {
                id: browserBar
                width: parent.width
                height: 52

                DetailBar {
                    anchors.fill: parent
                    title: root.composer.pickerTitle
                }

                AbstractButton {
                    objectName: "attach.personal.cancel"
                    anchors.verticalCenter: parent.verticalCenter
                    width: Math.max(44, cancelText.implicitWidth + 16)
                    height: 44
                    Accessible.role: Accessible.Button
                    Accessible.name: "取消"
                    onClicked: root.composer.picker = ComposerChoice.NoPicker

                    Text {
                        id: cancelText
                        anchors.centerIn: parent
                        text: "取消"
                        textFormat: Text.PlainText
                        font: Style.font.copy
                        color: Style.color.ink
                    }
                }
            }

            Loader {
                anchors.top: browserBar.bottom
                anchors.bottom: parent.bottom
                width: parent.width
                active: browserSheet.opened && root.personalFilesSlot !== null
                sourceComponent: root.personalFilesSlot
                onLoaded: {
                    item.store = root.store;
                    item.chat = root.chat;
                    item.composer = root.composer;
                }
            }
        }
    }

    Alert {
        id: failureAlert
        objectName: "attach.failure"
        title: "无法读取文件"
        message: root.composer.failure
        actions: [{
                "text": "关闭",
                "role": "cancel"
            }]
        onAnswered: root.composer.dismissFailure()
    }

    Connections {
        target: root.composer
        function onViewChanged() {
            const picker = root.composer.picker;
            if (picker === ComposerChoice.FilePicker && !fileDialog.opened)
                fileDialog.show();
            if (picker === ComposerChoice.PhotoPicker && !photoDialog.opened)
                photoDialog.show();
            if (picker === ComposerChoice.WorkspacePicker && !browserSheet.opened)
                browserSheet.open();
            if (picker !== ComposerChoice.WorkspacePicker && browserSheet.opened)
                browserSheet.close();
            if (root.composer.failure !== "" && !failureAlert.opened)
                failureAlert.open();
        }
    }
}
