import QtQuick
import QtQuick.Controls
import QtTest
import Orvanta.UI
import Orvanta.Fixtures

// The context meter of the Manager's chat over the local test deployment: its popover opens
// over the ring alone and closes as every popup does.
Item {
    id: scene
    width: 390
    height: 844

    readonly property string room: "!manager-zhangwei:orvanta.local"

    DeploymentFixture {
        id: deployment
    }

    ChatViewModel {
        id: chat
    }

    Component {
        id: meterComponent

        ContextMeter {
            x: 24
            y: parent ? parent.height - 104 : 0
        }
    }

    WallClockTestCase {
        name: "ContextMeter"
        when: windowShown

        function cleanup() {
            chat.store = null;
            deployment.retireStores();
        }

        function openMeter() {
            const store = deployment.signedInStore();
            tryVerify(() => store.signedIn && !store.loading, 30000);
            store.sceneActive = true;
            tryVerify(() => deployment.holdsRoom(store, scene.room), 30000);
            deployment.openRoom(store, scene.room);
            chat.store = store;
            chat.pathIndex = 0;
            const meter = createTemporaryObject(meterComponent, scene, {
                    "store": store,
                    "chat": chat
                });
            tryVerify(() => meter.visible && meter.meter.rows.length > 0 && meter.meter.fraction > 0, 30000);
            return meter;
        }

        function test_theOpenPopoverLeavesNoHintBeneathIt() {
            const meter = openMeter();
            const ring = findChild(meter, "chat.contextMeter");
            // The offscreen platform shows no hover effects; a desktop's pointer does.
            ring.hoverEnabled = true;
            mouseMove(ring, ring.width / 2, ring.height / 2);
            tryVerify(() => ring.hovered);
            tryVerify(() => ring.ToolTip.visible);
            mouseClick(ring);
            const popover = findChild(meter, "context.popover");
            tryVerify(() => popover.opened);
            // The pointer still rests on the ring.
            verify(ring.hovered);
            verify(!ring.ToolTip.visible, "the hint " + ring.ToolTip.text + " shows under the popover");
        }

        function test_theConfirmationShowsTheAgentBesideItsName() {
            const meter = openMeter();
            mouseClick(findChild(meter, "chat.contextMeter"));
            const popover = findChild(meter, "context.popover");
            tryVerify(() => popover.opened);
            const agent = meter.meter.rows[0].id;
            compare(meter.meter.rows[0].actionKind, "optimize");
            // What the row's "优化" does.
            meter.meter.act(agent);
            tryVerify(() => meter.meter.confirming);
            tryVerify(() => findChild(popover.contentItem, "context.confirm.avatar") !== null);
            const avatar = findChild(popover.contentItem, "context.confirm.avatar");
            tryVerify(() => avatar.visible && avatar.width === 24);
            compare(avatar.userID, agent);
            compare(avatar.store, meter.store);
            compare(avatar.roomID, scene.room);
        }

        function test_escapeClosesThePopover() {
            const meter = openMeter();
            const ring = findChild(meter, "chat.contextMeter");
            const popover = findChild(meter, "context.popover");
            for (let round = 0; round < 2; ++round) {
                mouseClick(ring);
                tryVerify(() => popover.opened);
                keyClick(Qt.Key_Escape);
                tryVerify(() => !popover.visible);
                verify(!meter.meter.opened);
            }
        }
    }
}
