import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orvanta.UI

// The root page of the signed-in branch: header, connection notices, main area and tab bar.
Rectangle {
    id: root

    property AppStore store
    property RootViewModel model
    readonly property var labels: root.model ? root.model.labels : []

    color: Style.color.surface

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            spacing: 8

            OrvantaMark {
                size: 32
            }

            Text {
                objectName: "root.title"
                text: root.model.title
                textFormat: Text.PlainText
                font: Style.font.heading
                color: Style.color.ink
                Accessible.role: Accessible.Heading
            }

            Item {
                Layout.fillWidth: true
            }

            AbstractButton {
                objectName: "root.account"
                implicitWidth: 44
                implicitHeight: 44
                Accessible.role: Accessible.Button
                Accessible.name: "账号与连接"
                onClicked: root.model.presentAccount()

                Avatar {
                    anchors.centerIn: parent
                    side: 28
                    store: root.store
                    userID: root.model.userID
                }
            }
        }

        // The notices and the other main areas are made while they show, not at every start; a
        // loader is active until told otherwise, so each waits for the model.
        Loader {
            Layout.fillWidth: true
            active: root.model !== null && root.model.syncFailureVisible
            visible: active && implicitHeight > 0
            sourceComponent: SyncFailure {}
            onLoaded: {
                item.failing = Qt.binding(() => root.model.syncFailing);
                item.limitedUntil = Qt.binding(() => root.model.syncLimitedUntil);
                item.retryRequested.connect(() => root.model.retrySync());
            }
        }

        Loader {
            Layout.fillWidth: true
            active: root.model !== null && root.model.resourcePanelVisible
            visible: active
            sourceComponent: ResourceErrorPanel {}
            onLoaded: {
                item.errors = Qt.binding(() => root.model.resourceErrors);
                item.retry.connect(() => root.model.refresh());
            }
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            Loader {
                anchors.fill: parent
                active: root.model !== null && root.model.mainArea === RootViewModel.Failure
                sourceComponent: ConnectionFailurePage {}
                onLoaded: {
                    item.message = Qt.binding(() => root.model.connectionError);
                    item.retryEnabled = Qt.binding(() => root.model.retryEnabled);
                    item.retry.connect(() => root.model.retryConnection());
                }
            }

            Loader {
                anchors.centerIn: parent
                active: root.model !== null && root.model.mainArea === RootViewModel.Connecting
                sourceComponent: Column {
                    spacing: 8

                    BusyIndicator {
                        anchors.horizontalCenter: parent.horizontalCenter
                        running: true
                    }

                    Text {
                        objectName: "root.connecting"
                        text: "正在连接…"
                        font: Style.font.copy
                        color: Style.color.muted
                    }
                }
            }

            TabPages {
                anchors.fill: parent
                visible: root.model.mainArea === RootViewModel.Pages
                store: root.store
                selected: root.model.selectedTab
            }
        }

        Hairline {
            Layout.fillWidth: true
        }

        Row {
            Layout.fillWidth: true
            Layout.leftMargin: 27
            Layout.rightMargin: 27
            Layout.topMargin: 8

            Repeater {
                // Each item carries its texts, its selection test and its action, so the delegate
                // needs nothing from outside itself.
                model: root.labels.map((label, index) => ({
                            "label": label,
                            "icon": root.model.icons[index],
                            "name": "root.tab." + index,
                            "isCurrent": () => root.model.selectedTab === index,
                            "pick": () => root.model.selectedTab = index
                        }))

                RootTabButton {
                    required property var modelData
                    objectName: modelData.name
                    width: parent ? parent.width / 3 : 0
                    label: modelData.label
                    symbol: modelData.icon
                    current: modelData.isCurrent()
                    onClicked: modelData.pick()
                }
            }
        }
    }
}
