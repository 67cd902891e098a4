import QtQuick
import Orvanta.UI
import "fixtures"

// The sheet of archived task rooms after a permanent deletion.
Rectangle {
    color: Style.color.surface

    BoardFixture {
        id: fixture
        Component.onCompleted: fixture.store.deletedRoom = "任务：旧版接口"
    }

    ArchiveList {
        anchors.fill: parent
        store: fixture.store
    }
}
