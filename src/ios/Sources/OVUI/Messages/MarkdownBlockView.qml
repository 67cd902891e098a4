import QtQuick
import Orvanta.UI

// One Markdown block of the content's model, drawn by the item of its kind.
Item {
    id: view

    required property var modelData
    required property int index

    signal linkTapped(string link)

    objectName: "markdown.block." + view.index
    width: parent ? parent.width : 0
    height: loader.height

    Loader {
        id: loader
        width: view.width
        sourceComponent: [paragraph, heading, listItem, code, table][view.modelData.kind]
        onLoaded: {
            item.block = Qt.binding(() => view.modelData);
            item.linkTapped.connect(view.linkTapped);
        }
    }

    Component {
        id: paragraph

        MarkdownParagraph {}
    }

    Component {
        id: heading

        MarkdownHeading {}
    }

    Component {
        id: listItem

        MarkdownListItem {}
    }

    Component {
        id: code

        MarkdownCode {}
    }

    Component {
        id: table

        MarkdownTable {}
    }
}
