import QtQuick
import QtTest
import Orvanta.UI
import Orvanta.Fixtures

// The root page's main area follows the connection: "正在连接…" until the profile and the first
// sync are in, then the tab pages.
Item {
    id: scene
    width: 390
    height: 844

    Component {
        id: fixtureComponent

        StoreFixture {}
    }

    Component {
        id: rootComponent

        RootView {
            anchors.fill: parent
        }
    }

    WallClockTestCase {
        name: "RootPage"
        when: windowShown

        function shown(view, name) {
            const item = findChild(view, name);
            return item !== null && item.visible && item.width > 0;
        }

        function test_connectingGivesWayToThePages() {
            const fixture = createTemporaryObject(fixtureComponent, scene);
            const view = createTemporaryObject(rootComponent, scene, {
                    "store": fixture.store
                });
            tryVerify(() => shown(view, "root.connecting"), 5000);
            compare(findChild(view, "root.connecting").text, "正在连接…");
            verify(!shown(view, "root.page.0"));

            fixture.connect("张伟", 1);
            tryVerify(() => shown(view, "root.page.0"), 5000);
            verify(!shown(view, "root.connecting"));
        }
    }
}
