import QtQuick
import QtTest
import Orvanta.UI
import Orvanta.Fixtures

// A search hit inside an agent run, far above the newest message: the chat screen jumps to the
// run, opens its timeline on the matched step, outlines the step and brings it into view.
Item {
    id: scene
    width: 390
    height: 844

    readonly property string room: "!search-jump:orvanta.local"
    readonly property string agent: "@worker-frontend:orvanta.local"

    StoreFixture {
        id: fixture
    }

    RunFixture {
        id: runs
    }

    Component {
        id: chatView

        ChatView {
            anchors.fill: parent
            searchSlot: Component {
                RoomSearchView {}
            }
        }
    }

    WallClockTestCase {
        name: "SearchJump"
        when: windowShown

        function init() {
            fixture.join(scene.room, "前端", {
                    "@zhangwei:orvanta.local": "张伟",
                    [scene.agent]: "前端工程师"
                });
            fixture.setWorkers([{
                        "name": "worker-frontend",
                        "matrixUserID": scene.agent
                    }]);
            // A read-only room opens and searches without a homeserver.
            fixture.setReadOnly(scene.room);
        }

        function test_aToolStepHitIsOutlinedInView() {
            for (let i = 0; i < 10; ++i)
                fixture.say(scene.room, "@zhangwei:orvanta.local", "更早的消息 " + i, 200 - i);
            runs.post(fixture.store, scene.room, "$run", scene.agent, JSON.stringify({
                        "msgtype": "m.text",
                        "body": "用 Grep 找到了三处调用。",
                        "org.orvanta.run": {
                            "version": "1",
                            "run_id": "run-1",
                            "blocks": [{
                                    "type": "thinking",
                                    "text": "先找调用点。"
                                }, {
                                    "type": "tool_call",
                                    "tool_call_id": "read",
                                    "tool_name": "read_file",
                                    "status": "succeeded"
                                }, {
                                    "type": "tool_call",
                                    "tool_call_id": "grep",
                                    "tool_name": "Grep",
                                    "status": "succeeded"
                                }, {
                                    "type": "text",
                                    "text": "用 Grep 找到了三处调用。"
                                }]
                        }
                    }), 150 * 60);
            for (let i = 0; i < 30; ++i)
                fixture.say(scene.room, "@zhangwei:orvanta.local", "后来的消息 " + i, 120 - i);
            fixture.showRoom(scene.room, "前端");
            const view = createTemporaryObject(chatView, scene, {
                    "store": fixture.store,
                    "pathIndex": 0
                });
            tryVerify(() => view.chat.ready);
            // The run is far above the newest message; its step is not drawn yet.
            verify(findChild(view, "chat.search.tool") === null);

            mouseClick(findChild(view, "chat.search"));
            tryVerify(() => findChild(view, "search.field") !== null);
            const field = findChild(view, "search.field");
            tryVerify(() => field.activeFocus);
            for (const key of [Qt.Key_G, Qt.Key_R, Qt.Key_E, Qt.Key_P])
                keyClick(key);
            tryVerify(() => findChild(view, "search.local.$run") !== null);
            mouseClick(findChild(view, "search.local.$run"));
            tryVerify(() => findChild(view, "search.field") === null);

            // The timeline opened on the step and outlines it: the jump leaves it 30 % down the
            // visible timeline.
            tryVerify(() => findChild(view, "chat.tool.match") !== null, 5000);
            const outline = findChild(findChild(view, "chat.tool.match"), "chat.search.tool");
            tryVerify(() => outline.visible);
            const timeline = findChild(view, "chat.timeline");
            const top = () => outline.mapToItem(timeline, 0, 0).y;
            tryVerify(() => !view.jumping, 5000, "the jump to end");
            verify(Math.abs(top() - 0.3 * (timeline.height - outline.height)) < 2,
                   "the step stands at " + top() + " of " + timeline.height);
            // The run's other tool step carries no outline.
            verify(!findChild(findChild(view, "chat.tool"), "chat.search.tool").visible);
        }
    }
}
