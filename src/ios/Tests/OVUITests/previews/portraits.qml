import QtQuick
import Orvanta.UI

Rectangle {
    color: Style.color.surface

    Grid {
        anchors.fill: parent
        anchors.margins: 16
        columns: 5
        spacing: 12

        Repeater {
            model: ["@default:x", "@alice:x", "@bob:x", "@张三:x", "@carol:x", "@dave:x", "@erin:x", "@frank:x", ""]

            delegate: Avatar {
                required property string modelData

                side: 60
                userID: modelData
            }
        }

        Repeater {
            model: ["default", "coder", "Default", "planner", "reviewer", "tester", "writer", "analyst", "designer", "scout", "keeper", "runner", "ops", "lead", "helper", "critic"]

            delegate: Avatar {
                required property string modelData

                side: 60
                assignedAgent: modelData
            }
        }

        Repeater {
            model: ["childbot-1", "childbot-2", "childbot-3", "childbot-4", "childbot-5", "childbot-6"]

            delegate: RoundedImage {
                required property string modelData

                width: 60
                height: 60
                radius: 16.8
                source: Portraits.image(modelData)
            }
        }
    }
}
