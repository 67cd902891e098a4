import QtQuick
import Orvanta.UI
import "fixtures"

// The reminder section of the Manager chat's context sheet, read from the controller.
Rectangle {
    readonly property bool ready: steps.ready

    color: Style.color.surface

    DeploymentSteps {
        id: steps
        steps: [() => steps.openRoom("!manager-zhangwei:orvanta.local"), () => {
                const minutes = steps.find(section, "reminder.minutes");
                return minutes !== null && minutes.visible && minutes.text !== "" && steps.find(section, "reminder.reload").text === "重新读取";
            }]
    }

    ReminderSettings {
        id: section
        x: 16
        y: 24
        width: parent.width - 32
        store: steps.store
        chat: steps.chat
    }
}
