import QtQuick
import Orvanta.UI
import "fixtures"

// The "工作台" tab on its artifacts page.
Rectangle {
    color: Style.color.surface

    HomeFixture {
        id: fixture
        store.workspace: 1
    }

    TabPages {
        anchors.fill: parent
        store: fixture.store
        selected: 2
    }
}
