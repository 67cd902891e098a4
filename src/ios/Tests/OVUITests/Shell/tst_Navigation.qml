import QtQuick
import QtTest
import Orvanta.UI
import Orvanta.Fixtures

// The navigation stack follows the store's path, through the screens' own back buttons.
Item {
    id: scene
    width: 390
    height: 844

    StoreFixture {
        id: fixture
        Component.onCompleted: {
            fixture.connect("张伟", 1);
            fixture.join("!team-dev:orvanta.local", "研发群", {});
            fixture.setTeams([{
                        "name": "dev",
                        "teamRoomID": "!team-dev:orvanta.local",
                        "humanMembers": ["lina"]
                    }]);
        }
    }

    RootView {
        id: root
        anchors.fill: parent
        store: fixture.store
    }

    WallClockTestCase {
        name: "Navigation"
        when: windowShown

        function init() {
            fixture.clearPath();
        }

        function stack() {
            return findChild(root, "root.stack");
        }

        function tap(item, name) {
            // A page made when its tab is first selected builds its rows at the next layout.
            tryVerify(() => findChild(item, name) !== null, 5000, name);
            const target = findChild(item, name);
            tryVerify(() => target.width > 0 && target.visible, 5000, name + " on screen");
            mouseClick(target);
        }

        function test_backLeavesOneScreen() {
            root.store.selectedTab = 1;
            tap(root, "home.team:dev.row");
            compare(fixture.path(), ["team:dev"]);
            compare(stack().depth, 2);
            const teamScreen = stack().currentItem;
            tap(teamScreen, "team.chat.button");
            compare(fixture.path(), ["team:dev", "room:!team-dev:orvanta.local"]);
            compare(stack().depth, 3);

            // The room's chat screen has its own back button.
            tap(stack().currentItem, "chat.back");
            compare(fixture.path(), ["team:dev"]);
            compare(stack().depth, 2);
            // The team screen that stayed on the path is the one shown, not a rebuilt one.
            compare(stack().currentItem, teamScreen);
            compare(findChild(teamScreen, "team.title").text, "dev");

            tap(teamScreen, "destination.back");
            compare(fixture.path(), []);
            compare(stack().depth, 1);
        }

        // The alert is made with the first error; each later error opens the same one again.
        function test_anOperationErrorShowsTheAlertUntilAnswered() {
            verify(findChild(root, "root.alert") === null);
            for (const text of ["房间权限已变化，请重试。", "消息未能撤回。"]) {
                fixture.store.error = text;
                tryVerify(() => findChild(root, "root.alert") !== null && findChild(root, "root.alert").opened, 5000);
                const alert = findChild(root, "root.alert");
                compare(alert.title, "操作未完成");
                compare(alert.message, text);
                const answer = findChild(alert.footer, "root.alert.action.0");
                tryVerify(() => answer.visible && answer.width > 0, 5000);
                mouseClick(answer);
                compare(fixture.store.error, "");
                tryCompare(alert, "visible", false);
            }
        }
    }
}
