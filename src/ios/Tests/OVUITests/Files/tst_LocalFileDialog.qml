import QtQuick
import QtTest
import Orvanta.UI
import Orvanta.Fixtures

// The app's own file dialog in the phone window.
Item {
    id: scene
    width: 390
    height: 844

    Component {
        id: dialogComponent

        LocalFileDialog {
            title: "选择文件"
        }
    }

    SignalSpy {
        id: rejected
        signalName: "rejected"
    }

    WallClockTestCase {
        name: "LocalFileDialog"
        when: windowShown

        function opened(saving) {
            const dialog = createTemporaryObject(dialogComponent, scene, {
                    "saving": saving,
                    "currentName": "原图.png"
                });
            dialog.show();
            tryVerify(() => dialog.opened && dialog.position === 1);
            return dialog;
        }

        function test_itFitsTheWindowAndSpeaksChinese() {
            const dialog = opened(true);
            verify(dialog.width <= scene.width);
            const done = findChild(dialog.contentItem, "sheet.done");
            compare(done.children[0].text, "取消");
            const save = findChild(dialog.contentItem, "fileDialog.save");
            compare(save.text, "保存");
            verify(save.enabled);
            compare(findChild(dialog.contentItem, "fileDialog.name").text, "原图.png");
            const list = findChild(dialog.contentItem, "fileDialog.list");
            verify(list.mapToItem(scene, list.width, 0).x <= scene.width);
            verify(findChild(dialog.contentItem, "fileDialog.folder").text !== "");
        }

        function test_cancellingReportsRejected() {
            const dialog = opened(false);
            rejected.target = dialog;
            rejected.clear();
            verify(!findChild(dialog.contentItem, "fileDialog.save").visible);
            mouseClick(findChild(dialog.contentItem, "sheet.done"));
            tryCompare(rejected, "count", 1);
        }
    }
}
