import QtQuick
import Orvanta.UI

// The context meter's ring in each band, unknown and over the window, the group mark, the
// compaction icon and the two task notice labels of the tools strip.
Rectangle {
    color: Style.color.surface

    Column {
        x: 24
        y: 24
        spacing: 18

        Row {
            spacing: 18

            Repeater {
                model: [-1, 0, 0.3, 0.55, 0.7, 0.9, 1.4]
                delegate: UsageRing {
                    required property real modelData
                    width: 32
                    height: 32
                    fraction: modelData
                    tint: modelData < 0 ? Style.color.muted
                        : modelData < 0.5 ? Qt.rgba(0.2, 0.51, 0.37, 1)
                        : modelData < 0.65 ? Qt.rgba(0.84, 0.68, 0.02, 1)
                        : modelData < 0.8 ? Qt.rgba(0.91, 0.49, 0.09, 1) : Qt.rgba(0.83, 0.24, 0.24, 1)
                }
            }
        }

        Row {
            spacing: 18

            UsageRing {
                width: 32
                height: 32
                fraction: 0.42
                tint: Qt.rgba(0.2, 0.51, 0.37, 1)
                group: true
            }

            ContextWand {
                width: 32
                height: 32
            }
        }

        TaskLabel {
            title: "实现登录页面"
            detail: "任务已创建，进展会通知"
        }

        TaskLabel {
            title: "整理发布说明"
            detail: "3 个任务已创建，进展会通知"
        }

        TaskLabel {
            title: "正在飞入的任务"
        }
    }
}
