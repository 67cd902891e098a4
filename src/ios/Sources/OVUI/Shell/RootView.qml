import QtQuick
import Orvanta.UI

// The window's content: the launch screen until the keychain has answered, then the sign-in form
// without a session, otherwise the navigation over the three tabs. The store comes from the C++
// side, created once for the life of the window.
Rectangle {
    id: root

    required property AppStore store

    color: Style.color.surface

    RootViewModel {
        id: model
        store: root.store
    }

    // By file, so that a start loads the types of the one branch it shows.
    Loader {
        anchors.fill: parent
        source: model.launching ? "LaunchView.qml" : model.signedIn ? "NavigationView.qml" : "SignInView.qml"
        onLoaded: {
            if (model.launching)
                return;
            item.store = root.store;
            if (model.signedIn)
                item.model = model;
        }
    }
}
