import QtQuick
import QtTest
import Orvanta.UI
import Orvanta.Fixtures

Item {
    id: scene
    width: 390
    height: 844

    Component {
        id: fixtureComponent

        AccountFixture {
            profileName: "张伟"
        }
    }

    Component {
        id: viewComponent

        AccountView {
            anchors.fill: parent
        }
    }

    Component {
        id: pasteTarget

        TextInput {}
    }

    Component {
        id: rootComponent

        RootView {
            anchors.fill: parent
        }
    }

    WallClockTestCase {
        name: "AccountView"
        when: windowShown

        property AccountFixture fixture

        function init() {
            fixture = createTemporaryObject(fixtureComponent, scene);
        }

        function cleanup() {
            Environment.textSize = Environment.Large;
        }

        function showView() {
            const view = createTemporaryObject(viewComponent, scene, {
                "store": fixture.store
            });
            verify(view);
            return view;
        }

        function askToClear(view) {
            const confirmation = findChild(view, "account.clearConfirmation");
            const button = findChild(view, "account.clearMessages");
            // Scrolled into view as a person would, whatever the text size.
            const form = findChild(view, "account.form");
            const top = button.mapToItem(form.contentItem, 0, 0).y;
            form.contentY = Math.max(0, Math.min(top - 20, form.contentHeight - form.height));
            waitForRendering(view);
            mouseClick(button);
            settle(confirmation);
            return confirmation;
        }

        // The dialog's columns place their rows in the next layout pass.
        function settle(dialog) {
            tryCompare(dialog, "opened", true);
            tryVerify(() => dialog.contentItem.height > 0 && dialog.height > 0 && dialog.y + dialog.height <= scene.height);
        }

        function test_rowsShowTheAccount() {
            const view = showView();
            compare(IdentifierText.plain(findChild(view, "account.name.value").text), "张伟");
            compare(IdentifierText.plain(findChild(view, "account.userID.value").text), "@zhangwei:orvanta.local");
            compare(IdentifierText.plain(findChild(view, "account.controller.value").text), "http://127.0.0.1:9");
            verify(!findChild(view, "account.cacheResult").visible);
        }

        // At the largest text sizes the user id takes two lines: the first ends after a separator,
        // not inside "local" or after the "@"; a copy of it is the id as it is.
        function test_userIDWrapsAfterItsSeparators() {
            Environment.textSize = Environment.Accessibility3;
            const view = showView();
            const value = findChild(view, "account.userID.value");
            tryVerify(() => value.lineCount > 1);
            for (let index = 1; index < value.length; ++index) {
                if (value.positionToRectangle(index).y <= value.positionToRectangle(index - 1).y)
                    continue;
                const before = IdentifierText.plain(value.getText(0, index));
                verify(":/.".includes(before[before.length - 1]), "a line ends in \"" + before + "\"");
            }
            value.forceActiveFocus();
            value.selectAll();
            keyClick(Qt.Key_C, Qt.ControlModifier);
            const input = createTemporaryObject(pasteTarget, scene);
            input.paste();
            compare(input.text, "@zhangwei:orvanta.local");
        }

        function test_cancelChangesNothing_data() {
            return [{
                    "tag": "cancel button"
                }, {
                    "tag": "escape"
                }, {
                    "tag": "tap outside"
                }];
        }

        function test_cancelChangesNothing(data) {
            const view = showView();
            const confirmation = askToClear(view);
            compare(confirmation.title, "清除所有房间的本地消息缓存？");
            compare(confirmation.message, "保留登录状态和服务端消息，最近消息会重新同步。");
            if (data.tag === "cancel button")
                mouseClick(findChild(confirmation.contentItem, "account.clearConfirmation.cancel"));
            else if (data.tag === "escape")
                keyClick(Qt.Key_Escape);
            else
                mouseClick(scene, 20, 20);
            tryCompare(confirmation, "visible", false);
            verify(!findChild(view, "account.cacheResult").visible);
            compare(fixture.cachedFiles(), 1);
            verify(fixture.roomsInMemory());
        }

        function test_confirmClearsAndShowsTheResult() {
            const view = showView();
            const confirmation = askToClear(view);
            const clear = findChild(confirmation.contentItem, "account.clearConfirmation.action.0");
            compare(clear.text, "清除缓存");
            compare(clear.role, "destructive");
            mouseClick(clear);
            tryCompare(confirmation, "visible", false);
            const result = findChild(view, "account.cacheResult");
            tryCompare(result, "visible", true);
            compare(result.text, "消息缓存已清除");
            compare(fixture.cachedFiles(), 0);
            verify(!fixture.roomsInMemory());
            verify(fixture.store.signedIn);
        }

        function test_accountButtonPresentsTheSheet() {
            const root = createTemporaryObject(rootComponent, scene, {
                "store": fixture.store
            });
            const button = findChild(root, "root.account");
            verify(button);
            const sheet = findChild(root, "root.accountSheet");
            mouseClick(button);
            tryCompare(sheet, "opened", true);
            const done = findChild(sheet.contentItem, "account.done");
            verify(done);
            mouseClick(done);
            tryCompare(sheet, "visible", false);
            // Presented again, and closed from outside this time.
            mouseClick(button);
            tryCompare(sheet, "opened", true);
            keyClick(Qt.Key_Escape);
            tryCompare(sheet, "visible", false);
            mouseClick(button);
            tryCompare(sheet, "opened", true);
        }

        function test_signingOutClosesTheSheetFirst() {
            const root = createTemporaryObject(rootComponent, scene, {
                "store": fixture.store
            });
            const sheet = findChild(root, "root.accountSheet");
            mouseClick(findChild(root, "root.account"));
            tryCompare(sheet, "opened", true);
            const view = findChild(sheet.contentItem, "account.form").parent;
            const button = findChild(view, "account.logout");
            const form = findChild(view, "account.form");
            form.contentY = Math.max(0, form.contentHeight - form.height);
            waitForRendering(view);
            mouseClick(button);
            const confirmation = findChild(view, "account.logoutConfirmation");
            compare(confirmation.title, "退出当前账号？");
            settle(confirmation);
            mouseClick(findChild(confirmation.contentItem, "account.logoutConfirmation.action.0"));
            // The sheet is closing before the sign-out has even started.
            verify(!sheet.opened);
            verify(fixture.store.signedIn);
            // Signed out, the navigation and its sheet give way to the sign-in form.
            tryCompare(fixture.store, "signedIn", false);
            tryVerify(() => fixture.cachedFiles() === 0);
        }
    }
}
