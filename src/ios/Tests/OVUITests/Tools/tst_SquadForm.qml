import QtQuick
import QtTest
import Orvanta.UI
import Orvanta.Fixtures

// The squad deployment form of the Manager's chat over the local test deployment: what is typed
// into a field arrives whole, one keystroke after another.
Item {
    id: scene
    width: 390
    height: 844

    readonly property string room: "!manager-zhangwei:orvanta.local"

    DeploymentFixture {
        id: deployment
    }

    ChatViewModel {
        id: screen
        visible: true
    }

    Component {
        id: formComponent

        Item {
            property alias menu: menu

            anchors.fill: parent

            SquadMenuViewModel {
                id: menu
            }

            SquadDeploymentForm {
                menu: menu
                visible: menu.formOpen
            }
        }
    }

    WallClockTestCase {
        name: "SquadForm"
        when: windowShown

        function cleanup() {
            screen.store = null;
            deployment.retireStores();
        }

        function openForm() {
            deployment.setUserDefault("squadCatalog.baseAddress", deployment.address + "/skills/");
            const store = deployment.signedInStore();
            tryVerify(() => store.signedIn && !store.loading, 30000);
            store.sceneActive = true;
            tryVerify(() => deployment.holdsRoom(store, scene.room), 30000);
            deployment.openRoom(store, scene.room);
            screen.store = store;
            screen.pathIndex = 0;
            const page = createTemporaryObject(formComponent, scene);
            page.menu.chat = screen;
            page.menu.store = store;
            tryVerify(() => page.menu.shown, 30000);
            // The development squad, the one with a repository.
            page.menu.open(0);
            tryVerify(() => page.menu.formOpen);
            return page;
        }

        function test_keystrokesInAFieldAddUp_data() {
            return [
                { "tag": "repository", "field": "repository", "index": 1, "typed": "ov/m",
                  "shown": "ov/m" },
                { "tag": "name", "field": "name", "index": 0, "typed": "xy", "shown": "devxy" }
            ];
        }

        function test_keystrokesInAFieldAddUp(data) {
            const page = openForm();
            // The sheet's content lives in the window's overlay.
            const form = findChild(page, "squad.form").contentItem;
            const name = "squad.field." + data.field;
            tryVerify(() => findChild(form, name) !== null && findChild(form, name).visible);
            const field = findChild(form, name);
            field.forceActiveFocus();
            tryVerify(() => field.activeFocus);
            field.cursorPosition = field.length;
            for (const key of data.typed)
                keyClick(key);
            tryCompare(page.menu.fields[data.index], "text", data.shown);
            // The same field, still focused, shows all of it.
            verify(findChild(form, name) === field, "the field was made anew");
            verify(field.activeFocus);
            compare(field.text, data.shown);
        }
    }
}
