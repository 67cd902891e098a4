import QtQuick
import Orvanta.UI
import "fixtures"

// The "我的团队" tab with an invitation and two teams.
Rectangle {
    color: Style.color.surface

    HomeFixture {
        id: fixture
    }

    TabPages {
        anchors.fill: parent
        store: fixture.store
        selected: 1
    }
}
