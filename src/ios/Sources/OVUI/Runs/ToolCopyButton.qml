import QtQuick
import Orvanta.UI

// Copies a value's full text; its title says "已复制" for a moment afterwards.
ActionButton {
    id: root

    property string title: ""
    property string copiedText: ""

    ToolCopyButtonViewModel {
        id: model
        title: root.title
        text: root.copiedText
    }

    text: model.label
    Accessible.name: root.title
    Accessible.description: model.accessibilityValue
    onClicked: model.copy()
}
