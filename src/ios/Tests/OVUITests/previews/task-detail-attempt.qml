import QtQuick
import Orvanta.UI
import "fixtures"

// The demo project's task with the sheet of the earlier attempt of "实现登录页面" open.
TaskDetailFixture {
    id: screen
    tab: 2
    extra: () => {
        if (!sheet.visible)
            sheet.show("T-102-r1");
        return sheet.visible;
    }

    AttemptSheet {
        id: sheet
        detail: screen.model
    }
}
