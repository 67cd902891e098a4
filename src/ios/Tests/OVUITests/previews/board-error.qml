import QtQuick
import Orvanta.UI
import "fixtures"

// The task board after a refresh the controller refused: the board error in the list's place.
Rectangle {
    color: Style.color.surface

    BoardFixture {
        id: fixture
        empty: true
        Component.onCompleted: fixture.refresh()
    }

    TaskBoardView {
        anchors.fill: parent
        store: fixture.store
    }
}
