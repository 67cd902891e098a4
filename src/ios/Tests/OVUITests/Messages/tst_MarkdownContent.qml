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

        function test_handledLinksStayInTheView() {
            markdown.handlesLinks = true;
            links.clear();
            markdown.follow("file:///etc/passwd");
            compare(links.count, 1);
            compare(links.signalArguments[0][0], "file:///etc/passwd");
        }
    }
}
