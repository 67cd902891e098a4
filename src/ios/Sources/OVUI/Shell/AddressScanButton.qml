import QtQuick
import QtQuick.Controls
import Orvanta.UI

// The scan button of the address row: it opens the scan sheet, and a read text fills the form's
// address and fingerprint; a text that is no address payload ends in the "未能扫码" alert.
AbstractButton {
    id: root

    required property SignInViewModel model
    property bool scanning: false

    implicitWidth: 44
    implicitHeight: 44
    Accessible.role: Accessible.Button
    Accessible.name: "扫码填入地址"
    onClicked: root.scanning = true

    SymbolImage {
        objectName: root.objectName + ".symbol"
        anchors.centerIn: parent
        name: "qrcode.viewfinder"
        size: 20
        color: root.enabled ? Style.lightColor.ink : Style.lightColor.muted
    }

    // A new sheet each time: it starts without a message and checks the camera again.
    Loader {
        id: sheet
        active: root.scanning
        // Named by its file, so that the sign-in form is made without the camera's view: the
        // multimedia module loads with the first scan.
        source: "AddressScanSheet.qml"
        onLoaded: {
            item.parent = Overlay.overlay;
            item.open();
        }
    }

    Connections {
        target: sheet.item
        function onResult(text) {
            root.take(text);
        }
        function onDismissed() {
            root.scanning = false;
        }
    }

    Alert {
        id: failure
        objectName: "addressScan.failure"
        parent: Overlay.overlay
        title: "未能扫码"
        actions: [
            {
                "text": "知道了",
                "role": "cancel"
            }
        ]
    }

    // The sheet closes first, so that the alert shows over the form.
    function take(text) {
        root.scanning = false;
        const error = root.model.applyScan(text);
        if (error !== "") {
            failure.message = error;
            failure.open();
        }
    }
}
