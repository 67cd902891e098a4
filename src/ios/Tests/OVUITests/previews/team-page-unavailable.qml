import QtQuick
import QtQuick.Layouts
import Orvanta.UI
import Orvanta.Fixtures

// A team whose team room is not synced: only the text saying the team is out of reach.
Rectangle {
    color: Style.color.surface

    StoreFixture {
        id: fixture
        Component.onCompleted: fixture.setTeams([{
                    "name": "ops",
                    "teamRoomID": "!team-ops:orvanta.local"
                }])
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        DetailBar {
            Layout.fillWidth: true
            title: "团队详情"
        }

        TeamPage {
            Layout.fillWidth: true
            Layout.fillHeight: true
            store: fixture.store
            teamName: "ops"
        }
    }
}
