import QtQuick
import QtTest
import Orvanta.UI
import Orvanta.Fixtures

Item {
    width: 390
    height: 600

    MarkdownContent {
        id: markdown
        width: 360
        text: "## 计划\n1. 第一步 [文档](https://example.org/doc)\n2. `代码`\n\n| # | 步骤 |\n|---|---|\n| 1 | 部署 |\n\n```\nmake\n```"
    }

    // A phone's screen of a long message.
    Flickable {
        id: page
        y: 300
        width: 390
        height: 300
        contentHeight: message.height
        clip: true

        MarkdownContent {
            id: message
            width: 360
        }
    }

    SignalSpy {
        id: links
        target: markdown
        signalName: "linkActivated"
    }

    WallClockTestCase {
        name: "MarkdownContent"
        when: windowShown

        function block(index) {
            return findChild(markdown, "markdown.block." + index);
        }

        function test_everyBlockIsStackedInOrder() {
            tryVerify(() => block(4) !== null);
            for (let index = 1; index < 5; ++index)
                verify(block(index).y > block(index - 1).y);
            verify(block(4).height > 0);
            verify(block(3).height > 0);
        }

        // The view's blocks, in order.
        function messageBlocks() {
            return Array.from(message.children).filter(
                item => item.objectName.startsWith("markdown.block."));
        }

        function textItems(item) {
            let count = item.lineCount !== undefined ? 1 : 0;
            for (let child = 0; child < item.children.length; ++child)
                count += textItems(item.children[child]);
            return count;
        }

        // What the view has laid out: drawn blocks, their characters and their text items.
        function drawn() {
            const shown = messageBlocks().filter(block => block.shown);
            return {
                blocks: shown.length,
                characters: shown.reduce((sum, block) => sum + block.modelData.characters, 0),
                items: textItems(message)
            };
        }

        function verifyBounded(where) {
            const laidOut = drawn();
            verify(laidOut.blocks > 0, where);
            // A few screens' worth; 10 MB drawn whole laid out a million characters.
            verify(laidOut.characters <= 16 * 1024, where + ": " + laidOut.characters + " characters");
            verify(laidOut.items <= 512, where + ": " + laidOut.items + " text items");
        }

        function test_aHostileBodyDrawsOnlyNearTheScreen_data() {
            let deep = "";
            for (let depth = 0; depth < 64; ++depth)
                deep += " ".repeat(depth * 2) + "- 项\n";
            return [
                { tag: "backtick runs", head: "", unit: "`a` " },
                { tag: "code spans", head: "", unit: "`a` `bc`\n" },
                { tag: "one paragraph", head: "", unit: "一段很长的话 " },
                { tag: "table", head: "| # | 名称 |\n|---|---|\n", unit: "| 1 | 部署 |\n" },
                { tag: "wide table", head: "|a".repeat(3000) + "|\n" + "|-".repeat(3000) + "|\n",
                  unit: "|1".repeat(3000) + "|\n" },
                { tag: "deep lists", head: "", unit: deep },
                { tag: "headings", head: "", unit: "# 标题\n" },
                { tag: "code block", head: "```\n", unit: "let x = 1;\n" }
            ];
        }

        function test_aHostileBodyDrawsOnlyNearTheScreen(data) {
            page.contentY = 0;
            // Past twice what is read as Markdown, the body draws as a 10 MB one does.
            message.text = data.head + data.unit.repeat(Math.floor(2 * 1024 * 1024 / data.unit.length));
            tryVerify(() => messageBlocks().length > 0 && messageBlocks()[0].shown, 60000,
                      "the first block drawn");
            verifyBounded("at the start");
            // Scrolled to the end, which moves as the pieces on the way are measured.
            tryVerify(() => {
                page.contentY = Math.max(0, page.contentHeight - page.height);
                const blocks = messageBlocks();
                return blocks[blocks.length - 1].shown;
            }, 60000, "the last block drawn");
            verifyBounded("at the end");
            verify(!messageBlocks()[0].shown, "the first block let go");
            // What is not drawn is told: the text goes on.
            const blocks = messageBlocks();
            verify(blocks[blocks.length - 1].modelData.markup.endsWith("…"));
            message.text = "";
        }

        function test_handledLinksStayInTheView() {
            markdown.handlesLinks = true;
            links.clear();
            markdown.follow("file:///etc/passwd");
            compare(links.count, 1);
            compare(links.signalArguments[0][0], "file:///etc/passwd");
        }
    }
}
