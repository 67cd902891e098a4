import QtQuick
import QtQuick.Controls
import Orvanta.UI

// The app's own file dialog, made for the phone window: one folder at a time, a file's size and
// date under its name, and for saving a name field. It starts in the person's documents folder,
// or the pictures folder for photos. Every way of closing it without a choice reports `rejected`.
Sheet {
    id: root

    property string title
    property bool saving: false
    //! "documents" or "pictures".
    property string place: "documents"
    property alias suffixes: folder.suffixes
    //! The name a save starts with.
    property string currentName: ""
    property bool chosen: false

    signal accepted(url selectedFile)
    signal rejected

    objectName: "fileDialog"
    parent: Overlay.overlay

    function show() {
        root.chosen = false;
        folder.start(root.place);
        name.text = root.currentName;
        root.open();
    }

    function pick(file) {
        root.chosen = true;
        root.accepted(file);
        root.close();
    }

    onDismissed: {
        if (!root.chosen)
            root.rejected();
    }

    LocalFolder {
        id: folder
    }

    Item {
        anchors.fill: parent

        SheetBar {
            id: bar
            width: parent.width
            title: root.title
            doneText: "取消"
            onDone: root.close()
        }

        AbstractButton {
            id: up
            objectName: "fileDialog.up"
            anchors.top: bar.bottom
            x: 8
            width: parent.width - 16
            height: 44
            enabled: folder.canGoUp
            Accessible.name: "上一级文件夹"
            onClicked: folder.up()

            Row {
                anchors.verticalCenter: parent.verticalCenter
                spacing: 6

                SymbolImage {
                    anchors.verticalCenter: parent.verticalCenter
                    visible: folder.canGoUp
                    name: "chevron.left"
                    size: Style.font.copy.pixelSize
                    color: Style.color.running
                }

                Text {
                    objectName: "fileDialog.folder"
                    width: up.width - 30
                    text: folder.title
                    textFormat: Text.PlainText
                    elide: Text.ElideMiddle
                    font: Style.weighted(Style.font.copy, Font.Medium)
                    color: Style.color.ink
                }
            }
        }

        ListView {
            id: list
            objectName: "fileDialog.list"
            anchors.top: up.bottom
            anchors.bottom: saveRow.visible ? saveRow.top : parent.bottom
            width: parent.width
            clip: true
            model: folder.entries
            ScrollBar.vertical: ScrollBar {}

            delegate: AbstractButton {
                id: entry
                // A `folderEntry`; typed, qmllint would flag this delegate's use of the dialog's ids.
                required property var modelData
                objectName: "fileDialog.entry." + entry.modelData.name
                x: 16
                width: ListView.view.width - 32
                height: Math.max(52, lines.implicitHeight + 12)
                Accessible.name: entry.modelData.name
                Accessible.description: entry.modelData.detail
                onClicked: {
                    if (entry.modelData.folder)
                        folder.enter(entry.modelData.path);
                    else if (root.saving)
                        name.text = entry.modelData.name;
                    else
                        root.pick(entry.modelData.url);
                }

                SymbolImage {
                    id: icon
                    anchors.verticalCenter: parent.verticalCenter
                    name: entry.modelData.folder ? "folder" : "doc"
                    size: 20
                    color: entry.modelData.folder ? Style.color.running : Style.color.muted
                }

                Column {
                    id: lines
                    anchors.verticalCenter: parent.verticalCenter
                    x: icon.width + 10
                    width: parent.width - x
                    spacing: 2

                    Text {
                        width: parent.width
                        text: entry.modelData.name
                        textFormat: Text.PlainText
                        elide: Text.ElideMiddle
                        font: Style.font.copy
                        color: Style.color.ink
                    }

                    Text {
                        width: parent.width
                        text: entry.modelData.detail
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        font: Style.font.meta
                        color: Style.color.muted
                    }
                }
            }

            Text {
                anchors.centerIn: parent
                visible: list.count === 0
                text: "此文件夹为空"
                textFormat: Text.PlainText
                font: Style.font.copy
                color: Style.color.muted
            }
        }

        Row {
            id: saveRow
            visible: root.saving
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 12
            x: 16
            width: parent.width - 32
            spacing: 8

            TextField {
                id: name
                objectName: "fileDialog.name"
                width: parent.width - save.width - parent.spacing
                placeholderText: "文件名"
                font: Style.font.copy
            }

            Button {
                id: save
                objectName: "fileDialog.save"
                text: "保存"
                enabled: folder.savable(name.text)
                onClicked: root.pick(folder.saveURL(name.text))
            }
        }
    }
}
