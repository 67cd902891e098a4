pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orvanta.UI

// The full-screen preview of one file: where it comes from, then the content by file kind, a
// failure with its way out, or the size-limit notice with "下载原件"; the copy can be saved.
Rectangle {
    id: root

    property alias store: model.store
    property alias file: model.file
    property alias origin: model.origin
    property alias target: model.target

    signal dismissRequested
    signal galleryDownload(browserFile file, string path, real size)

    color: model.wideSlides && !model.controlsShown ? Style.color.canvas : Style.color.surface

    FilePreviewViewModel {
        id: model
        compactHeight: root.height > 0 && root.height < 500
        accessibilitySize: Environment.accessibilitySize
        onGalleryDownload: (file, path, size) => root.galleryDownload(file, path, size)
    }

    DetailBar {
        id: bar
        width: parent.width
        title: model.title
    }

    BackButton {
        objectName: "filePreview.back"
        anchors.verticalCenter: bar.verticalCenter
        onClicked: root.dismissRequested()
    }

    AbstractButton {
        objectName: "filePreview.actions"
        anchors.right: bar.right
        anchors.verticalCenter: bar.verticalCenter
        width: 44
        height: 44
        visible: model.wideSlides
        Accessible.role: Accessible.Button
        Accessible.name: "文件操作"
        onClicked: model.toggleActions()

        SymbolImage {
            anchors.centerIn: parent
            name: model.actionsSymbol
            size: 18
            color: Style.color.ink
        }
    }

    ColumnLayout {
        id: page
        anchors.top: bar.bottom
        anchors.bottom: parent.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: model.controlsShown ? 14 : 0
        anchors.rightMargin: anchors.leftMargin
        anchors.topMargin: 6
        spacing: 6

        Flow {
            objectName: "filePreview.origin"
            Layout.fillWidth: true
            visible: model.controlsShown && model.stage !== FilePreviewViewModel.Refused
            spacing: 12

            AbstractButton {
                id: originLink
                objectName: "artifact.origin"
                visible: model.taskLinked
                width: Math.min(implicitWidth, page.width)
                implicitWidth: link.implicitWidth
                implicitHeight: Math.max(44, link.implicitHeight)
                Accessible.role: Accessible.Link
                Accessible.name: model.linkText
                Accessible.description: "打开" + model.linkKind
                onClicked: {
                    model.openTarget();
                    root.dismissRequested();
                }

                Row {
                    id: link
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 4

                    Text {
                        objectName: "artifact.origin.label"
                        anchors.verticalCenter: parent.verticalCenter
                        width: Math.min(implicitWidth, page.width - 24)
                        text: model.linkLabel
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        maximumLineCount: 2
                        elide: Text.ElideRight
                        font: Style.font.meta
                        color: Style.color.ink
                    }

                    SymbolImage {
                        anchors.verticalCenter: parent.verticalCenter
                        name: "chevron.right"
                        size: Math.min(Style.font.meta.pixelSize, 20)
                        color: Style.color.muted
                    }
                }
            }

            Text {
                id: originText
                objectName: "filePreview.originText"
                visible: !model.taskLinked
                width: Math.min(implicitWidth, page.width)
                text: model.originText
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font: Style.font.meta
                color: Style.color.muted
            }

            Text {
                // Beside the origin it trails at the row's end, centred on it; else it wraps
                // under it.
                readonly property real leadWidth: model.taskLinked ? originLink.width
                                                                   : originText.width
                readonly property real leadHeight: model.taskLinked ? originLink.height
                                                                    : originText.height
                readonly property bool trailing: leadWidth + parent.spacing + implicitWidth
                                                 <= parent.width

                objectName: "preview.bytes"
                visible: text !== ""
                width: trailing ? parent.width - leadWidth - parent.spacing : implicitWidth
                height: trailing ? leadHeight : implicitHeight
                horizontalAlignment: trailing ? Text.AlignRight : Text.AlignLeft
                verticalAlignment: Text.AlignVCenter
                text: model.sizeText
                textFormat: Text.PlainText
                font: Style.font.meta
                color: Style.color.muted
            }
        }

        StoredNameDisclosure {
            Layout.fillWidth: true
            visible: model.controlsShown && model.storedNameShown
                     && model.stage !== FilePreviewViewModel.Refused
            storedName: model.storedName
        }

        DashboardConnection {
            objectName: "filePreview.linkDashboard"
            Layout.fillWidth: true
            visible: model.linkDashboard && model.controlsShown
            store: root.store
            expired: true
        }

        DeniedPreview {
            objectName: "filePreview.denied"
            Layout.fillWidth: true
            visible: model.stage === FilePreviewViewModel.Refused
                     || model.stage === FilePreviewViewModel.Denied
            onDismissRequested: root.dismissRequested()
        }

        DashboardConnection {
            objectName: "filePreview.dashboard"
            Layout.fillWidth: true
            visible: model.stage === FilePreviewViewModel.Dashboard
            store: root.store
            expired: true
        }

        ColumnLayout {
            Layout.fillWidth: true
            visible: model.stage === FilePreviewViewModel.Retry
            spacing: 6

            ErrorBanner {
                objectName: "filePreview.failure"
                Layout.fillWidth: true
                text: model.failureText
            }

            ActionButton {
                objectName: "filePreview.retry"
                text: "重试"
                onClicked: model.retry()
            }
        }

        ColumnLayout {
            Layout.fillWidth: true
            visible: model.stage === FilePreviewViewModel.Limit
            spacing: 6

            SymbolLabel {
                objectName: "filePreview.limit"
                Layout.fillWidth: true
                symbol: "doc"
                text: model.limitText
            }

            ActionButton {
                objectName: "filePreview.downloadOriginal"
                text: "下载原件"
                onClicked: model.downloadOriginal()
            }
        }

        RowLayout {
            objectName: "filePreview.loading"
            visible: model.stage === FilePreviewViewModel.Loading
            spacing: 8

            BusyIndicator {
                Layout.preferredWidth: 28
                Layout.preferredHeight: 28
                running: parent.visible
            }

            Text {
                objectName: "filePreview.loadingText"
                text: model.loadingText
                textFormat: Text.PlainText
                font: Style.font.copy
                color: Style.color.muted
            }
        }

        SymbolLabel {
            objectName: "filePreview.overLimit"
            Layout.fillWidth: true
            visible: model.stage === FilePreviewViewModel.Copy && model.overLimit
            symbol: "arrow.down.doc"
            text: "已下载原件，文件超过预览上限。"
        }

        PreviewContent {
            objectName: "filePreview.content"
            Layout.fillWidth: true
            Layout.fillHeight: true
            visible: model.stage === FilePreviewViewModel.Copy && !model.overLimit
            url: visible ? model.localUrl : ""
            hasSource: model.hasSource
            source: model.source
            compactHeight: model.compactHeight
        }

        AbstractButton {
            objectName: "filePreview.saved"
            Layout.fillWidth: true
            implicitHeight: Math.max(44, savedLabel.implicitHeight)
            visible: model.stage === FilePreviewViewModel.Copy && model.savedShown
            Accessible.role: Accessible.Link
            Accessible.name: model.savedText
            onClicked: savedPreview.open()

            SymbolLabel {
                id: savedLabel
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width
                symbol: "checkmark.circle"
                text: model.savedText
                tint: Style.color.ink
            }
        }

        Text {
            objectName: "filePreview.state"
            Layout.fillWidth: true
            visible: model.stage === FilePreviewViewModel.Copy && !model.savedShown && text !== ""
            text: model.stateText
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font: Style.font.meta
            color: Style.color.muted
        }

        RowLayout {
            Layout.fillWidth: true
            visible: model.stage === FilePreviewViewModel.Copy && model.controlsShown

            AbstractButton {
                objectName: "filePreview.share"
                implicitWidth: shareLabel.fullWidth + 8
                implicitHeight: Math.max(44, shareLabel.implicitHeight)
                Accessible.role: Accessible.Button
                Accessible.name: "下载或分享"
                onClicked: {
                    model.copyLocation();
                    saveDialog.show();
                }

                SymbolLabel {
                    id: shareLabel
                    anchors.verticalCenter: parent.verticalCenter
                    width: shareLabel.fullWidth
                    symbol: "square.and.arrow.up"
                    text: model.shareText
                    tint: Style.color.ink
                }
            }

            Item {
                Layout.fillWidth: true
            }

            AbstractButton {
                id: saveButton
                objectName: "filePreview.save"
                visible: model.saveMenuShown
                enabled: !model.saving
                implicitWidth: saveText.implicitWidth + 20
                implicitHeight: Math.max(44, saveText.implicitHeight + 12)
                Accessible.role: Accessible.Button
                Accessible.name: model.saveLabel
                onClicked: saveMenu.open()

                background: Rectangle {
                    radius: 8
                    color: Style.color.actionPrimary
                }

                Text {
                    id: saveText
                    anchors.centerIn: parent
                    text: model.saveText
                    textFormat: Text.PlainText
                    font: Style.font.copy
                    // The same dark ink on the action colour in both schemes.
                    color: "#22252a"
                }

                OptionMenu {
                    id: saveMenu
                    objectName: "filePreview.saveMenu"
                    // Under its button, and lifted by the popup positioner to keep clear of
                    // the window's edge: a place bound to its own height would send the
                    // positioner round in a loop.
                    y: saveButton.height
                    options: root.saveOptions
                }
            }
        }

        // Keeps the rows at the top when no content fills the page.
        Item {
            Layout.fillHeight: true
            visible: !model.controlsShown || model.stage !== FilePreviewViewModel.Copy
                     || model.overLimit
        }
    }

    // The save menu's items, made anew only when the writable teams change, so that a refresh
    // naming the same teams keeps them.
    readonly property string writableTeams: String(model.writableTeams)
    property var saveOptions: []
    onWritableTeamsChanged: root.saveOptions = root.makeSaveOptions()
    Component.onCompleted: root.saveOptions = root.makeSaveOptions()

    function makeSaveOptions() {
        const options = new Array();
        options.push({
                "text": "保存到我的文件",
                "name": "filePreview.savePersonal",
                "pick": () => model.savePersonal()
            });
        const teams = model.writableTeams;
        if (teams.length > 0)
            options.push({
                    "text": "保存到团队文件区",
                    "name": "filePreview.saveTeams",
                    "heading": true
                });
        for (let index = 0; index < teams.length; ++index) {
            const team = index;
            options.push({
                    "text": teams[index],
                    "name": "filePreview.saveTeam." + index,
                    "pick": () => root.askTeam(team)
                });
        }
        return options;
    }

    function askTeam(index) {
        model.askTeam(index);
    }

    ConfirmationDialog {
        id: teamConfirmation
        objectName: "filePreview.teamConfirmation"
        title: "保存后团队成员可见"
        actions: [
            {
                "text": model.confirmText,
                "role": "default"
            },
            {
                "text": "取消",
                "role": "cancel"
            }
        ]
        onAnswered: index => index === 0 ? model.confirmTeam() : model.cancelTeam()
    }

    Connections {
        target: model
        function onChanged() {
            if (model.confirmText !== "" && !teamConfirmation.opened)
                teamConfirmation.open();
        }
    }

    // The saved file's own preview; loaded by address, since a preview inside a preview would
    // make the type contain itself.
    Loader {
        id: savedPreview
        active: false
        source: "FilePreviewPopup.qml"
        onLoaded: {
            item.store = root.store;
            item.file = model.savedFile;
            item.closed.connect(() => savedPreview.active = false);
            item.open();
        }

        function open() {
            active = true;
        }
    }

    LocalFileDialog {
        id: saveDialog
        title: "下载或分享"
        saving: true
        currentName: model.title
        onAccepted: selectedFile => model.saveCopy(selectedFile)
    }
}
