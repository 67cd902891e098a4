import QtQuick
import "fixtures"

// The demo project's task with the page of its running node open.
TaskDetailFixture {
    id: screen
    tab: 1
    extra: () => {
        if (!screen.model.hasSelection)
            screen.model.selectRow(1);
        return screen.model.hasSelection;
    }
}
