import QtQuick
import QtTest
import Orvanta.UI
import Orvanta.Fixtures

// The approval card's own layout, over a store filled here.
Item {
    id: scene
    width: 390
    height: 844

    readonly property string room: "!cards:orvanta.local"
    readonly property string agent: "@worker-frontend:orvanta.local"

    StoreFixture {
        id: fixture
    }

    RunFixture {
        id: runs
    }

    Component {
        id: cardComponent

        ApprovalActions {
            width: 366
        }
    }

    TextMetrics {
        id: twoLetters
        font: Style.font.bar
        text: "de"
    }

    TextMetrics {
        id: wholeName
        font: Style.font.bar
        text: "deploy_preview"
    }

    TextMetrics {
        id: lastPart
        font: Style.font.bar
        text: "preview"
    }

    WallClockTestCase {
        name: "ApprovalActions"
        when: windowShown

        function init() {
            fixture.join(scene.room, "前端", {
                "@zhangwei:orvanta.local": "张伟",
                "@worker-frontend:orvanta.local": "前端工程师"
            });
            fixture.setWorkers([{
                "name": "worker-frontend",
                "matrixUserID": scene.agent
            }]);
            runs.post(fixture.store, scene.room, "$pending", scene.agent, JSON.stringify({
                "msgtype": "m.text",
                "body": "需要批准",
                "org.orvanta.approval": {
                    "version": 1,
                    "status": "pending",
                    "runtime": "zudar",
                    "request_id": "r1",
                    "context_id": "ctx-r1",
                    "tool_name": "deploy_preview",
                    "parameters": "{}",
                    "severity": "high"
                }
            }), 60);
        }

        function cleanup() {
            Environment.textSize = Environment.Large;
        }

        function test_theTitleWrapsBetweenItsParts_data() {
            return [
                { "tag": "default size", "size": Environment.Large },
                { "tag": "accessibility size", "size": Environment.Accessibility3 }
            ];
        }

        // However large the text, the separator never stands on a line of its own and the tool's
        // name breaks, if it must, after its underscore.
        function test_theTitleWrapsBetweenItsParts(data) {
            Environment.textSize = data.size;
            const card = createTemporaryObject(cardComponent, scene, {
                "store": fixture.store,
                "roomID": scene.room,
                "messageID": "$pending"
            });
            const title = findChild(card, "approval.title");
            tryVerify(() => title.width > 0 && title.text !== "");
            compare(IdentifierText.plain(title.text), "工具审批 · deploy_preview");
            const lines = [];
            title.lineLaidOut.connect(line => lines[line.number] = line.implicitWidth);
            card.width = 365;
            tryVerify(() => lines.length === title.lineCount);
            for (const width of lines)
                verify(width >= twoLetters.advanceWidth, "a line " + width + " wide among " + lines);
            // On a line of its own, the tool's name is whole or broken after its underscore.
            const last = lines[lines.length - 1];
            verify(lines.length === 1 || [wholeName.advanceWidth, lastPart.advanceWidth].some(width => Math.abs(width - last) <= 1),
                   "the last line " + last + " wide among " + lines);
        }

        // The long status of a submitted decision does not squeeze the title: a title that fits
        // the card's width stays on one line, its tool's name whole, with the status under it.
        function test_aLongStatusLeavesTheTitleWhole_data() {
            return [
                { "tag": "narrow", "width": 300 },
                { "tag": "wide", "width": 366 }
            ];
        }

        function test_aLongStatusLeavesTheTitleWhole(data) {
            runs.post(fixture.store, scene.room, "$answer", "@zhangwei:orvanta.local", JSON.stringify({
                "msgtype": "m.text",
                "body": "/approve r1",
                "com.orvanta.answer": {
                    "confirmation_id": "r1",
                    "answer": "approved",
                    "actor": "@zhangwei:orvanta.local",
                    "tool_name": "deploy_preview"
                },
                "m.relates_to": { "m.in_reply_to": { "event_id": "$pending" } }
            }), 59);
            const card = createTemporaryObject(cardComponent, scene, {
                "store": fixture.store,
                "roomID": scene.room,
                "messageID": "$pending",
                "width": data.width
            });
            const title = findChild(card, "approval.title");
            const status = findChild(card, "approval.status");
            tryCompare(status, "text", "已提交，等待运行时确认");
            tryVerify(() => !isPolishScheduled(card) && title.width > 0);
            compare(title.lineCount, 1);
            // The status is drawn whole inside the card, clear of the title.
            const titleBox = title.mapToItem(card, 0, 0, title.width, title.height);
            const statusBox = status.mapToItem(card, 0, 0, status.width, status.height);
            verify(statusBox.x >= 0 && statusBox.x + statusBox.width <= card.width + 0.5);
            verify(statusBox.y >= titleBox.y + titleBox.height - 0.5
                   || statusBox.x >= titleBox.x + title.contentWidth,
                   "the status overlaps the title");
        }
    }
}
