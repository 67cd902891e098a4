import QtQuick
import QtQuick.Layouts
import Orvanta.UI

Rectangle {
    color: Style.color.canvas

    ColumnLayout {
        anchors.fill: parent
        spacing: 12

        DetailBar {
            Layout.fillWidth: true
            title: "任务详情"
        }

        Tabs {
            Layout.fillWidth: true
            Layout.leftMargin: 16
            labels: ["概览", "节点", "事件", "产出"]
            selected: 1
        }

        SyncFailure {
            Layout.fillWidth: true
            failing: true
        }

        SyncFailure {
            Layout.fillWidth: true
            limitedUntil: new Date(Date.now() + 12000)
        }

        ErrorBanner {
            Layout.fillWidth: true
            text: "暂时无法连接服务器，请检查服务地址和网络。这是一条较长的错误信息，会按需要换行显示。"
        }

        Flow {
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            spacing: 8

            ActionButton {
                primary: true
                text: "登录"
            }

            ActionButton {
                primary: true
                enabled: false
                text: "发送"
            }

            ActionButton {
                text: "立即重试"
            }

            ActionButton {
                enabled: false
                text: "归档"
            }
        }

        Panel {
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16

            Text {
                text: "进行中 · 3 个节点"
                font: Style.font.section
                color: Style.color.ink
            }
        }

        Panel {
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            waiting: true

            Text {
                text: "等待审批：运行命令"
                font: Style.font.copy
                color: Style.color.waiting
            }
        }

        Flow {
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            spacing: 10

            Repeater {
                model: ["bubble.left", "person.2", "briefcase", "chevron.left", "xmark", "paperplane", "magnifyingglass", "paperclip", "mic", "stop.fill", "checkmark.circle.fill", "exclamationmark.circle.fill", "wrench.and.screwdriver", "qrcode.viewfinder", "lock.shield", "folder"]

                delegate: SymbolImage {
                    required property string modelData

                    name: modelData
                    size: Style.font.bodyCapped.pixelSize
                    color: Style.color.ink
                }
            }
        }

        Row {
            Layout.leftMargin: 16
            spacing: 12

            OrvantaMark {
                size: 32
            }

            OrvantaMark {
                size: 52
                whiteBackground: true
            }

            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: "工作台"
                font: Style.font.heading
                color: Style.color.ink
            }
        }

        Item {
            Layout.fillHeight: true
        }
    }
}
