import QtQuick
import QtTest
import Orvanta.UI
import Orvanta.Fixtures

Item {
    width: 390
    height: 600

    InboxPanel {
        id: panel
        objectName: "inbox"
        width: 390
    }

    SignalSpy {
        id: taps
        signalName: "tapped"
    }

    WallClockTestCase {
        name: "InboxPanel"
        when: windowShown

        readonly property var fixture: [
            { id: "question/!r:h/@agent:h/ask-1", room: "!r:h", event: "$q", kind: "decision",
              title: "用哪个？", count: 1 },
            { id: "reminder/$m", room: "!r:h", event: "$m", kind: "reminder",
              title: "日报 · 第一行\n第二行\n第三行", count: 1 },
            { id: "mention/!r:h", room: "!r:h", event: null, kind: "mention",
              title: "@我 · 研发 · 4 条", count: 4 }
        ]

        function init() {
            panel.items = fixture;
            if (panel.expanded)
                mouseClick(findChild(panel, "inbox.header"));
        }

        function test_noItemsTakeNoSpace() {
            panel.items = [];
            compare(panel.visible, false);
            compare(panel.implicitHeight, 0);
        }

        function test_headerSumsTheCounts() {
            verify(panel.visible);
            compare(findChild(panel, "inbox.title").text, "待处理与提醒 · 6");
            verify(findChild(panel, "inbox.header").height >= 44);
        }

        function test_collapsedUntilTheHeaderIsTapped() {
            compare(findChild(panel, "inbox.mention/!r:h"), null);
            const collapsed = panel.implicitHeight;
            mouseClick(findChild(panel, "inbox.header"));
            const row = findChild(panel, "inbox.mention/!r:h");
            verify(row);
            verify(row.height >= 44);
            tryVerify(() => panel.implicitHeight > collapsed);
            mouseClick(findChild(panel, "inbox.header"));
            compare(findChild(panel, "inbox.mention/!r:h"), null);
            tryCompare(panel, "implicitHeight", collapsed);
        }

        function test_rowsShowTheirSymbols() {
            mouseClick(findChild(panel, "inbox.header"));
            compare(findChild(findChild(panel, "inbox.mention/!r:h"), "inbox.symbol").name, "at");
            compare(findChild(findChild(panel, "inbox.reminder/$m"), "inbox.symbol").name, "bell");
            compare(findChild(findChild(panel, "inbox.question/!r:h/@agent:h/ask-1"),
                              "inbox.symbol").name, "bell");
        }

        function test_theWholeRowTakesTaps() {
            mouseClick(findChild(panel, "inbox.header"));
            const row = findChild(panel, "inbox.question/!r:h/@agent:h/ask-1");
            taps.clear();
            taps.target = row;
            tryVerify(() => row.y >= 44);
            mouseClick(row, row.width - 4, row.height - 4);
            compare(taps.count, 1);
            compare(taps.signalArguments[0][0], "question/!r:h/@agent:h/ask-1");
        }

        function test_longTitlesStopAfterTwoLines() {
            mouseClick(findChild(panel, "inbox.header"));
            const label = findChild(findChild(panel, "inbox.reminder/$m"), "inbox.rowTitle");
            compare(label.lineCount, 2);
            verify(label.truncated);
        }

        function test_newItemsKeepTheOpenState() {
            mouseClick(findChild(panel, "inbox.header"));
            panel.items = fixture.slice(0, 1);
            compare(findChild(panel, "inbox.title").text, "待处理与提醒 · 1");
            verify(findChild(panel, "inbox.question/!r:h/@agent:h/ask-1"));
        }
    }
}
