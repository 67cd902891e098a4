import QtQuick
import QtQuick.Layouts
import Orvanta.UI
import "fixtures"

// The action bar of a running task in its room with the tabs, and of an archived room alone.
Rectangle {
    color: Style.color.surface

    BoardFixture {
        id: fixture
    }

    ColumnLayout {
        x: 14
        y: 14
        width: parent.width - 28
        spacing: 24

        TaskActions {
            Layout.fillWidth: true
            store: fixture.store
            room: "!task-login:orvanta.local"
            name: "实现登录页面"
            task: "dev/P-1/T-102"
            source: "room:!team-dev:orvanta.local"
            originEvent: "$ask"
            tabbed: true
            tab: 2
        }

        TaskActions {
            Layout.fillWidth: true
            store: fixture.store
            room: "!task-archived:orvanta.local"
            name: "任务：需求梳理"
        }
    }
}
