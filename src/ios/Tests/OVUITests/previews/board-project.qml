import QtQuick
import Orvanta.UI
import "fixtures"

// The task board by project, with the project and order menus.
Rectangle {
    color: Style.color.surface

    BoardFixture {
        id: fixture
    }

    TaskBoardView {
        id: view
        anchors.fill: parent
        store: fixture.store
        Component.onCompleted: view.model.chooseView(1)
    }
}
