import QtQuick
import QtQuick.Controls
import QtMultimedia
import Orvanta.UI
import Orvanta.Media

// The address scan sheet on black: the live camera scanner when a camera is usable, otherwise
// the note to pick a photo; the photo button and the last failure text. A read text leaves
// through `result`; "取消" and every other way of closing report `dismissed` only.
Sheet {
    id: root

    signal result(string text)

    objectName: "addressScan.sheet"
    detent: Sheet.Large
    onOpened: model.checkCamera()

    AddressScanSheetViewModel {
        id: model
        onResult: text => root.result(text)
    }

    background: Rectangle {
        color: "black"
        radius: 12
    }

    Column {
        anchors.fill: parent
        spacing: 16

        Item {
            id: bar
            width: parent.width
            height: Math.max(44, title.implicitHeight + 12)

            AbstractButton {
                id: cancel
                objectName: "addressScan.cancel"
                anchors.verticalCenter: parent.verticalCenter
                x: 8
                implicitWidth: Math.max(44, cancelLabel.implicitWidth + 16)
                implicitHeight: 44
                Accessible.role: Accessible.Button
                Accessible.name: cancelLabel.text
                onClicked: root.close()

                Text {
                    id: cancelLabel
                    anchors.centerIn: parent
                    text: "取消"
                    font: Style.font.chatBody
                    color: "white"
                }
            }

            Text {
                id: title
                anchors.centerIn: parent
                width: Math.min(implicitWidth, parent.width - 2 * (cancel.width + 16))
                text: "扫描局域网地址"
                elide: Text.ElideRight
                font: Style.font.bar
                color: "white"
                Accessible.role: Accessible.Heading
            }
        }

        Rectangle {
            id: scannerArea
            objectName: "addressScan.area"
            width: parent.width
            height: parent.height - bar.height - photoButton.height - messageLine.height - 3 * parent.spacing - 16
            color: "black"
            clip: true

            Column {
                anchors.centerIn: parent
                spacing: 8
                visible: model.indicatorVisible

                BusyIndicator {
                    anchors.horizontalCenter: parent.horizontalCenter
                    running: parent.visible
                    palette.dark: "white"
                }

                Text {
                    objectName: "addressScan.reading"
                    text: "正在识别二维码…"
                    font: Style.font.copy
                    color: "white"
                }
            }

            Text {
                objectName: "addressScan.unavailable"
                anchors.centerIn: parent
                width: parent.width - 48
                visible: model.cameraUnavailableVisible
                text: "相机不可用，请从相册选择二维码。"
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignHCenter
                font: Style.font.copy
                color: "white"
            }

            VideoOutput {
                id: output
                anchors.fill: parent
                visible: model.scannerVisible
                fillMode: VideoOutput.PreserveAspectCrop
            }

            // Created while it shows, removed (which stops the camera) when it does not.
            Loader {
                id: scanner
                active: model.scannerVisible
                sourceComponent: AddressScanner {}
                onLoaded: (item as AddressScanner).videoSink = output.videoSink
            }

            Connections {
                target: scanner.item as AddressScanner
                function onScanned(text) {
                    model.liveText(text);
                }
                function onUnavailable() {
                    model.liveUnavailable();
                }
            }
        }

        Text {
            id: messageLine
            objectName: "addressScan.message"
            x: 16
            width: parent.width - 32
            height: text === "" ? 0 : implicitHeight
            text: model.message
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            font: Style.weighted(Style.font.section, Font.Normal)
            color: "white"
        }

        AbstractButton {
            id: photoButton
            objectName: "addressScan.photo"
            x: 16
            width: parent.width - 32
            implicitHeight: Math.max(44, photoRow.implicitHeight + 16)
            enabled: model.photoButtonEnabled
            opacity: enabled ? 1 : 0.4
            Accessible.role: Accessible.Button
            Accessible.name: photoLabel.text
            onClicked: model.choosePhoto()

            background: Rectangle {
                radius: 10
                color: photoButton.pressed ? "#3A3A3C" : "#2C2C2E"
            }

            Row {
                id: photoRow
                anchors.centerIn: parent
                spacing: 8

                SymbolImage {
                    anchors.verticalCenter: parent.verticalCenter
                    name: "photo"
                    size: 18
                    color: "white"
                }

                Text {
                    id: photoLabel
                    anchors.verticalCenter: parent.verticalCenter
                    text: "从相册选择"
                    font: Style.font.bar
                    color: "white"
                }
            }
        }
    }

    LocalFileDialog {
        id: picker
        objectName: "addressScan.picker"
        title: "从相册选择"
        place: "pictures"
        suffixes: model.photoSuffixes
        onAccepted: selectedFile => model.photoChosen(selectedFile)
        onRejected: model.pickerClosed()
    }

    Connections {
        target: model
        function onStateChanged() {
            if (model.choosing && !picker.visible)
                picker.show();
        }
    }
}
