import QtQuick
import QtQuick.Controls
import Orvanta.UI

// The signed-in branch: one stack whose root page carries the header, the notices, the main area
// and the tab bar, with one pushed screen per route of the store's path; the account sheet and the
// operation alert hang over it.
Item {
    id: root

    property AppStore store
    property RootViewModel model

    StackView {
        id: stack
        objectName: "root.stack"
        anchors.fill: parent
        initialItem: RootPage {
            store: root.store
            model: root.model
        }
    }

    RouteNavigator {
        id: navigator
        store: root.store
        Component.onCompleted: root.follow(0, navigator.depth)
        onNavigated: (keep, count) => root.follow(keep, count)
    }

    // The screens above the root page, and with them nearly every type of the app, load on the
    // engine's loader thread once the first frame is up, so the start does not wait for them.
    // A push before that waits for the load to finish.
    property Component destination: null
    Timer {
        interval: 0
        running: true
        onTriggered: root.destination = root.destination ?? Qt.createComponent("DestinationView.qml", Component.Asynchronous)
    }

    // Each presentation builds a fresh sheet: dialogs closed, no cache result.
    Sheet {
        id: accountSheet
        objectName: "root.accountSheet"
        onDismissed: root.model.dismissAccount()

        Loader {
            anchors.fill: parent
            active: accountSheet.visible
            source: "AccountView.qml"
            onLoaded: {
                item.store = root.store;
                item.dismissRequested.connect(accountSheet.close);
            }
        }
    }

    // Made with the first alert: most runs never show one.
    property Alert alert: null

    Component {
        id: alertComponent

        Alert {
            objectName: "root.alert"
            title: "操作未完成"
            actions: [
                {
                    "text": "知道了",
                    "role": "cancel"
                }
            ]
        }
    }

    Connections {
        target: root.model
        function onChanged() {
            root.presentAlert();
        }
        function onAccountPresentedChanged() {
            if (root.model.accountPresented)
                accountSheet.open();
            else
                accountSheet.close();
        }
    }

    // The model may arrive after this view is built.
    onModelChanged: root.presentPending()
    Component.onCompleted: root.presentPending()

    function presentPending() {
        if (!root.model)
            return;
        root.presentAlert();
        if (root.model.accountPresented && !accountSheet.opened)
            accountSheet.open();
    }

    function presentAlert() {
        if (!root.model.alertVisible)
            return;
        if (!root.alert) {
            root.alert = alertComponent.createObject(root, {
                "message": Qt.binding(() => root.model.alertText)
            });
            root.alert.answered.connect(() => root.model.dismissAlert());
        }
        if (!root.alert.opened)
            root.alert.open();
    }

    // Screens below `keep` stay as they are; pop(null) would empty the stack down to the root.
    function follow(keep, count) {
        if (stack.depth > keep + 1)
            stack.pop(stack.get(keep), StackView.Immediate);
        if (keep < count && !root.destination)
            root.destination = Qt.createComponent("DestinationView.qml");
        for (let index = keep; index < count; ++index)
            stack.push(root.destination, {
                "store": root.store,
                "index": index,
                "navigator": navigator
            }, StackView.Immediate);
    }
}
