import QtQuick
import Orvanta.UI
import "fixtures"

// The "助手" tab with platform and team assistants.
Rectangle {
    color: Style.color.surface

    HomeFixture {
        id: fixture
    }

    TabPages {
        anchors.fill: parent
        store: fixture.store
        selected: 0
    }
}
