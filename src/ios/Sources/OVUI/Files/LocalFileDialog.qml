pragma ComponentBehavior: Bound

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
    property alias suffixes: listing.suffixes
    //! The name a save starts with.
    property string currentName: ""
    property bool chosen: false

    signal accepted(url selectedFile)
    signal rejected

    objectName: "fileDialog"
    parent: Overlay.overlay

    function show() {
        root.chosen = false;
        listing.start(root.place);
        nameField.text = root.currentName;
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
        id: listing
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
            enabled: listing.canGoUp
            Accessible.name: "上一级文件夹"
            onClicked: listing.up()

            Row {
                anchors.verticalCenter: parent.verticalCenter
                spacing: 6

                SymbolImage {
                    anchors.verticalCenter: parent.verticalCenter
                    visible: listing.canGoUp
                    name: "chevron.left"
                    size: Style.font.copy.pixelSize
                    color: Style.color.running
                }

                Text {
                    objectName: "fileDialog.folder"
                    width: up.width - 30
                    text: listing.title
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
            model: listing
            ScrollBar.vertical: ScrollBar {}

            delegate: AbstractButton {
                id: entry
                required property string name
                required property string path
                required property url url
                required property bool isFolder
                required property bool openable
                required property string detail
                objectName: "fileDialog.entry." + entry.name
                x: 16
                width: ListView.view.width - 32
                height: Math.max(52, lines.implicitHeight + 12)
                enabled: entry.openable
                Accessible.name: entry.name
                Accessible.description: entry.detail
                onClicked: {
                    if (entry.isFolder)
                        listing.enter(entry.path);
                    else if (root.saving)
                        nameField.text = entry.name;
                    else
                        root.pick(entry.url);
                }

                SymbolImage {
                    id: icon
                    anchors.verticalCenter: parent.verticalCenter
                    name: entry.isFolder ? "folder" : "doc"
                    size: 20
                    color: entry.isFolder && entry.openable ? Style.color.running : Style.color.muted
                }

                Column {
                    id: lines
                    anchors.verticalCenter: parent.verticalCenter
                    x: icon.width + 10
                    width: parent.width - x
                    spacing: 2

                    Text {
                        width: parent.width
                        text: entry.name
                        textFormat: Text.PlainText
                        elide: Text.ElideMiddle
                        font: Style.font.copy
                        color: entry.openable ? Style.color.ink : Style.color.muted
                    }

                    Text {
                        width: parent.width
                        text: entry.detail
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        font: Style.font.meta
                        color: Style.color.muted
                    }
                }
            }

            Text {
                objectName: "fileDialog.notice"
                anchors.centerIn: parent
                visible: text !== "" && list.count === 0
                text: listing.notice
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
                id: nameField
                objectName: "fileDialog.name"
                width: parent.width - save.width - parent.spacing
                placeholderText: "文件名"
                font: Style.font.copy
            }

            Button {
                id: save
                objectName: "fileDialog.save"
                text: "保存"
                enabled: listing.savable(nameField.text)
                onClicked: root.pick(listing.saveURL(nameField.text))
            }
        }
    }
}
