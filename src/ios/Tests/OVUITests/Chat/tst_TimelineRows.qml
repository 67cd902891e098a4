import QtQuick
import QtTest
import Orvanta.UI
import Orvanta.Fixtures

// How the timeline makes its rows: a row makes only the parts its message shows, and a row the
// list takes from its pool for another message has that message's height.
Item {
    id: scene
    width: 390
    height: 844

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
        }
    }

    WallClockTestCase {
        name: "TimelineRows"
        when: windowShown

        readonly property string room: "!rows-test:orvanta.local"
        readonly property string me: "@zhangwei:orvanta.local"
        readonly property string lina: "@lina:orvanta.local"
        readonly property string agent: "@worker-frontend:orvanta.local"

        function init() {
            fixture.join(room, "讨论组", {
                "@zhangwei:orvanta.local": "张伟",
                "@lina:orvanta.local": "李娜",
                "@worker-frontend:orvanta.local": "前端工程师"
            });
            fixture.setWorkers([{
                        "name": "worker-frontend",
                        "matrixUserID": agent
                    }]);
        }

        // An agent's run of a tool call and its text; its event id.
        function postRun() {
            runs.post(fixture.store, room, "$run", agent, JSON.stringify({
                        "msgtype": "m.text",
                        "body": "已完成第一步。",
                        "org.orvanta.run": {
                            "version": "1",
                            "run_id": "run-1",
                            "blocks": [{
                                    "type": "tool_call",
                                    "tool_call_id": "c",
                                    "tool_name": "shell",
                                    "status": "succeeded"
                                }, {
                                    "type": "text",
                                    "text": "已完成第一步。"
                                }]
                        }
                    }), 120);
            return "$run";
        }

        function open() {
            fixture.showRoom(room, "讨论组");
            const view = createTemporaryObject(chatView, scene, {
                    "store": fixture.store,
                    "pathIndex": 0
                });
            return view;
        }

        // Every item under `item` (the row's own parts, not the popups it opens).
        function descendants(item, found) {
            for (let index = 0; index < item.children.length; ++index) {
                found.push(item.children[index]);
                descendants(item.children[index], found);
            }
            return found;
        }

        // The rows laid out inside the timeline's viewport, by index.
        function shownRows(timeline) {
            const rows = [];
            for (let index = 0; index < timeline.count; ++index) {
                const row = timeline.itemAtIndex(index);
                if (row === null || !row.visible)
                    continue;
                const top = row.mapToItem(timeline, 0, 0).y;
                if (top + row.height > 0 && top < timeline.height)
                    rows.push(row);
            }
            return rows;
        }

        function test_aRowMakesOnlyTheParts_data() {
            return [
                {
                    "tag": "a text",
                    "post": () => fixture.say(room, lina, "收到，明天发布", 2),
                    "made": ["text"],
                    "absent": ["images", "files", "run", "cards", "agentText"]
                },
                {
                    "tag": "an own text",
                    "post": () => fixture.say(room, me, "我来处理", 2),
                    "made": ["text"],
                    "absent": ["images", "files", "run", "cards", "agentText"]
                },
                {
                    "tag": "an image",
                    "post": () => fixture.share(room, lina, "流程.png", "m.image", 2),
                    "made": ["images"],
                    "absent": ["text", "files", "run", "cards", "agentText"]
                },
                {
                    "tag": "a run",
                    "post": postRun,
                    "made": ["run"],
                    "absent": ["text", "images", "files", "cards", "agentText"]
                },
                {
                    "tag": "a file",
                    "post": () => fixture.share(room, lina, "notes.txt", "m.file", 2),
                    "made": ["files"],
                    "absent": ["text", "images", "run", "cards", "agentText"]
                }
            ];
        }

        function test_aRowMakesOnlyTheParts(data) {
            const said = data.post();
            const view = open();
            tryVerify(() => findChild(view, "chat.bubble." + said) !== null);
            const bubble = findChild(view, "chat.bubble." + said);
            const types = {
                "images": MessageImages,
                "files": MessageFiles,
                "run": MessageRun,
                "cards": MessageCards
            };
            // The bubble's own texts, by name: a run's text pieces are agent texts of their own.
            const named = {
                "text": "chat.text." + said,
                "agentText": "chat.agentText." + said
            };
            const items = descendants(bubble, []);
            const count = part => part in named
                                  ? (findChild(bubble, named[part]) !== null ? 1 : 0)
                                  : items.filter(item => item instanceof types[part]).length;
            for (const part of data.made)
                compare(count(part), 1, part);
            for (const part of data.absent)
                compare(count(part), 0, part);
        }

        // Short and long messages, images and files of two people over several days, flicked up
        // through the history and back: whichever row shows a message, the list's pool having
        // handed it over from another message or not, it has the height that message's row had
        // before.
        function test_aPooledRowTakesTheHeightOfItsNewMessage() {
            for (let i = 0; i < 60; ++i) {
                const sender = i % 2 === 0 ? me : lina;
                const minutesAgo = (60 - i) * 97;
                if (i % 5 === 1)
                    fixture.share(room, sender, "草图 " + i + ".png", "m.image", minutesAgo);
                else if (i % 7 === 2)
                    fixture.share(room, sender, "记录 " + i + ".txt", "m.file", minutesAgo);
                else
                    fixture.say(room, sender, i % 3 === 0 ? "第 " + i + " 条\n\n- 一\n- 二\n- 三\n\n```\nmake test\n```"
                                                        : "第 " + i + " 条", minutesAgo);
            }
            const view = open();
            const timeline = findChild(view, "chat.timeline");
            tryVerify(() => timeline.count === 60 && shownRows(timeline).length > 0);
            // The row that first showed each message, and its height then.
            const first = {};
            let handedOver = 0;
            const look = () => {
                timeline.forceLayout();
                waitForRendering(timeline);
                for (const row of shownRows(timeline)) {
                    tryVerify(() => !isPolishScheduled(row));
                    const id = row.row.id;
                    if (!(id in first)) {
                        first[id] = { "row": row, "height": row.height };
                    } else if (first[id].row !== row) {
                        compare(row.height, first[id].height, id);
                        ++handedOver;
                    }
                }
            };
            look();
            // Flicked up to the oldest row and back, as a finger does, looking at every stop.
            const flickTo = (velocity, end) => {
                for (let step = 0; step < 60 && !end(); ++step) {
                    timeline.flick(0, velocity);
                    tryVerify(() => !timeline.moving);
                    look();
                }
            };
            flickTo(1500, () => timeline.atYBeginning);
            verify(timeline.atYBeginning, "the oldest row was not reached");
            flickTo(-1500, () => timeline.atYEnd);
            verify(timeline.atYEnd, "the newest row was not reached");
            verify(handedOver >= 10, handedOver + " messages shown by another row");
        }
    }
}
