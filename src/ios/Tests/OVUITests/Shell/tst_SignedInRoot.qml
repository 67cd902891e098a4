import QtQuick
import QtTest
import Orvanta.UI
import Orvanta.Fixtures

// The root view over a real store and the local test deployment.
Item {
    id: scene
    width: 390
    height: 844

    DeploymentFixture {
        id: deployment
    }

    Component {
        id: rootView

        RootView {
            anchors.fill: parent
        }
    }

    WallClockTestCase {
        name: "SignedInRoot"
        when: windowShown

        function cleanup() {
            deployment.retireStores();
        }

        // Replaces the field's text the way a person does: focus, select all, type.
        function type(view, name, text) {
            const input = findChild(view, "signIn." + name);
            mouseClick(input);
            keyClick(Qt.Key_A, Qt.ControlModifier);
            keyClick(Qt.Key_Delete);
            for (const character of text)
                keyClick(character);
            compare(input.text, text);
        }

        function signIn(password) {
            const store = deployment.newStore();
            const view = createTemporaryObject(rootView, scene, {
                    "store": store
                });
            type(view, "address", deployment.address);
            type(view, "username", "zhangwei");
            type(view, "password", password);
            mouseClick(findChild(view, "signIn.submit"));
            return {
                "store": store,
                "view": view
            };
        }

        function test_refusedPasswordShowsTheIssueLine() {
            const run = signIn("not-the-password");
            const issue = findChild(run.view, "signIn.issue.credentials");
            tryCompare(issue, "visible", true, 10000);
            compare(issue.text, "账号或密码未通过 Matrix 验证，请核对后重试。");
            verify(!run.store.signedIn);
            compare(findChild(run.view, "signIn.password").text, "not-the-password");
        }

        function test_tabBarSwitchesPages() {
            const run = signIn("zhangwei-demo");
            tryVerify(() => run.store.signedIn, 10000);
            run.store.sceneActive = true;
            tryVerify(() => findChild(run.view, "root.page.0") !== null
                      && findChild(run.view, "root.page.0").visible, 15000);
            for (const tab of [1, 2, 0]) {
                mouseClick(findChild(run.view, "root.tab." + tab));
                compare(run.store.selectedTab, tab);
                for (let page = 0; page < 3; ++page) {
                    const item = findChild(run.view, "root.page." + page);
                    compare(item.visible && (page !== 2 || item.item !== null), page === tab,
                            "page " + page + " after tapping tab " + tab);
                }
            }
        }
    }
}
