import QtQuick
import QtTest
import QtMultimedia
import Orvanta.UI
import Orvanta.Fixtures

Item {
    id: scene
    width: 390
    height: 844

    SignInView {
        id: view
        anchors.fill: parent
    }

    MediaDevices {
        id: devices
    }

    WallClockTestCase {
        name: "AddressScan"
        when: windowShown

        function openSheet() {
            mouseClick(findChild(view, "signIn.scan"));
            const sheet = findChild(view, "addressScan.sheet");
            verify(sheet);
            tryCompare(sheet, "opened", true);
            return sheet;
        }

        function test_withoutACameraThePhotoRouteRemains() {
            if (devices.videoInputs.length > 0)
                skip("this machine has a camera");
            const before = findChild(view, "signIn.address").text;
            const sheet = openSheet();
            tryCompare(findChild(sheet.contentItem, "addressScan.unavailable"), "visible", true);
            verify(findChild(sheet.contentItem, "addressScan.photo").enabled);
            mouseClick(findChild(sheet.contentItem, "addressScan.cancel"));
            tryVerify(() => findChild(view, "addressScan.sheet") === null);
            compare(findChild(view, "signIn.address").text, before);
        }

        function test_photoButtonOpensThePicker() {
            const sheet = openSheet();
            const picker = findChild(sheet, "addressScan.picker");
            verify(picker);
            verify(!picker.visible);
            mouseClick(findChild(sheet.contentItem, "addressScan.photo"));
            tryCompare(picker, "visible", true);
            picker.close();
            tryCompare(picker, "visible", false);
            verify(findChild(sheet.contentItem, "addressScan.photo").enabled);
            sheet.close();
            tryVerify(() => findChild(view, "addressScan.sheet") === null);
        }

        function test_scannedAddressFillsTheForm() {
            const sheet = openSheet();
            sheet.result("https://192.168.1.20:8443");
            tryVerify(() => findChild(view, "addressScan.sheet") === null);
            compare(findChild(view, "signIn.address").text, "https://192.168.1.20:8443");
            verify(!findChild(view, "addressScan.failure").visible);
        }

        function test_otherCodeEndsInTheAlert() {
            const before = findChild(view, "signIn.address").text;
            const sheet = openSheet();
            sheet.result("hello");
            tryVerify(() => findChild(view, "addressScan.sheet") === null);
            const alert = findChild(view, "addressScan.failure");
            tryCompare(alert, "opened", true);
            compare(alert.title, "未能扫码");
            compare(alert.message, "请扫描 Dashboard「局域网连接」中的地址二维码。");
            compare(alert.actions[0].text, "知道了");
            compare(findChild(view, "signIn.address").text, before);
            keyClick(Qt.Key_Escape);
            tryCompare(alert, "visible", false);
        }
    }
}
