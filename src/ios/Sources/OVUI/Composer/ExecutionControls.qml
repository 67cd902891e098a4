import QtQuick
import QtQuick.Controls
import Orvanta.UI

// The line above the composer while agents run: what the draft addresses, the stop control or
// menu, the choice of a running agent, and the queue toggle with the queued messages inline (or
// in a sheet at accessibility sizes).
Column {
    id: root

    required property ComposerViewModel composer

    // The menus' entries are fixed when they open, so a change meanwhile replaces no entry.
    function stopEntries() {
        const list = [];
        for (const stop of root.composer.stops)
            list.push({
                "text": stop.title,
                "name": "controls.stop." + stop.agent,
                "destructive": true,
                "pick": () => root.composer.requestStop(stop.agent, stop.run)
            });
        return list;
    }

    function targetEntries() {
        const list = [];
        for (const choice of root.composer.targetChoices)
            list.push({
                "text": choice.title,
                "name": "controls.target." + choice.id,
                "pick": () => root.composer.chooseTarget(choice.id)
            });
        return list;
    }

    // One line at ordinary sizes; at accessibility sizes every part takes a line of its own.
    Flow {
        id: line
        width: parent.width
        spacing: Environment.accessibilitySize ? 0 : 6

        Text {
            objectName: "controls.status"
            width: Environment.accessibilitySize ? line.width : Math.min(implicitWidth, line.width)
            height: Math.max(44, implicitHeight)
            verticalAlignment: Text.AlignVCenter
            visible: root.composer.statusText !== ""
            text: root.composer.statusText
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            maximumLineCount: Environment.accessibilitySize ? 100 : 2
            elide: Text.ElideRight
            font: Style.font.meta
            color: Style.color[root.composer.statusColor]
        }

        StopLabel {
            objectName: "controls.stop"
            visible: !root.composer.stopMenu && root.composer.stops.length === 1
            enabled: root.composer.stopEnabled
            onClicked: {
                const stop = root.composer.stops[0];
                root.composer.requestStop(stop.agent, stop.run);
            }
        }

        StopLabel {
            id: stopMenuButton
            objectName: "controls.stopMenu"
            visible: root.composer.stopMenu
            enabled: root.composer.stopEnabled
            onClicked: {
                stopMenu.options = root.stopEntries();
                stopMenu.open();
            }

            OptionMenu {
                id: stopMenu
                // Above its button by the size it asks for: the size the positioner gives it
                // would move it again with every placing.
                y: -implicitHeight
            }
        }

        AbstractButton {
            objectName: "controls.target"
            visible: root.composer.targetChoices.length > 0
            implicitWidth: targetLabel.implicitWidth + 8
            implicitHeight: 44
            Accessible.role: Accessible.Button
            Accessible.name: targetLabel.text
            onClicked: {
                targetMenu.options = root.targetEntries();
                targetMenu.open();
            }

            Text {
                id: targetLabel
                anchors.verticalCenter: parent.verticalCenter
                text: "选择执行中的 Agent"
                textFormat: Text.PlainText
                font: Style.font.meta
                color: Style.color.running
            }

            OptionMenu {
                id: targetMenu
                y: -implicitHeight
            }
        }

        AbstractButton {
            objectName: "queue.toggle"
            visible: root.composer.queueToggleVisible
            implicitWidth: Math.max(44, toggleLabel.implicitWidth)
            implicitHeight: 44
            Accessible.role: Accessible.Button
            Accessible.name: toggleText.text
            Accessible.description: root.composer.showQueue ? "收起消息队列" : "查看消息队列"
            onClicked: root.composer.toggleQueue()

            Row {
                id: toggleLabel
                anchors.verticalCenter: parent.verticalCenter
                spacing: 3

                SymbolImage {
                    anchors.verticalCenter: parent.verticalCenter
                    visible: root.composer.queueToggleWarning
                    name: "exclamationmark.circle"
                    size: 13
                    color: Style.color.waiting
                }

                Text {
                    id: toggleText
                    anchors.verticalCenter: parent.verticalCenter
                    text: root.composer.queueToggleText
                    textFormat: Text.PlainText
                    font: Style.font.meta
                    color: Style.color.ink
                }
            }
        }
    }

    QueuedMessages {
        width: parent.width
        visible: root.composer.queueInline
        composer: root.composer
    }

    Sheet {
        id: queueSheet
        parent: Overlay.overlay
        detent: Sheet.Medium
        onDismissed: root.composer.closeQueue()

        Column {
            anchors.fill: parent

            Item {
                width: parent.width
                height: 52

                DetailBar {
                    anchors.fill: parent
                    title: "待发送消息"
                }

                AbstractButton {
                    objectName: "queue.close"
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    width: Math.max(44, closeText.implicitWidth + 16)
                    height: 44
                    Accessible.role: Accessible.Button
                    Accessible.name: "关闭"
                    onClicked: root.composer.closeQueue()

                    Text {
                        id: closeText
                        anchors.centerIn: parent
                        text: "关闭"
                        textFormat: Text.PlainText
                        font: Style.font.copy
                        color: Style.color.ink
                    }
                }
            }

            QueuedMessages {
                x: 14
                width: parent.width - 28
                height: parent.height - 52
                composer: root.composer
            }
        }
    }

    Connections {
        target: root.composer
        function onControlsChanged() {
            if (root.composer.queueSheet && !queueSheet.opened)
                queueSheet.open();
            else if (!root.composer.queueSheet && queueSheet.opened)
                queueSheet.close();
        }
    }
}
