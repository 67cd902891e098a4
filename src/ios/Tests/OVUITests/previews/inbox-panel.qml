import QtQuick
import QtQuick.Layouts
import Orvanta.UI

// The inbox panel collapsed, as it first shows, and opened over every kind of row.
Rectangle {
    id: page

    color: Style.color.canvas

    readonly property var items: [
        { id: "question/!dev:h/@leader:h/ask-1", room: "!dev:h", event: "$q", kind: "decision",
          title: "部署到测试环境之前，是否需要先跑一遍完整的回归测试？", count: 1 },
        { id: "approval/!dev:h/@leader:h/zudar/ctx/req", room: "!dev:h", event: "$a",
          kind: "decision", title: "审批 · shell", count: 1 },
        { id: "reminder/$r", room: "!dev:h", event: "$r", kind: "reminder",
          title: "日报 · 今天的进展还没有汇总，请在下班前整理好三个子任务的状态并同步给团队负责人，顺便确认明天的排期。",
          count: 1 },
        { id: "mention/!ops:h", room: "!ops:h", event: null, kind: "mention",
          title: "@我 · 运营群 · 3 条", count: 3 },
        { id: "work/dev/P/T-7/review/4", room: "!dev:h", event: null, kind: "work",
          title: "已超时 · 请审阅登录页的改版方案", count: 1 }
    ]

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 16
        spacing: 16

        InboxPanel {
            Layout.fillWidth: true
            items: page.items
        }

        InboxPanel {
            id: opened
            Layout.fillWidth: true
            items: page.items
            Component.onCompleted: opened.toggle()
        }

        Item {
            Layout.fillHeight: true
        }
    }
}
