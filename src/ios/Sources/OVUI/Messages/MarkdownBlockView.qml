import QtQuick
import Orvanta.UI

// One Markdown block of the content's model, drawn by the item of its kind while `drawn` (set
// once it is placed); otherwise it keeps the height it was drawn at, or a guess from its
// characters and lines.
Item {
    id: view

    required property var modelData
    required property int index
    property bool drawn: false
    property real lineHeight: 0
    property real characterWidth: 0
    // The height it had when last drawn.
    property real measured: -1
    readonly property bool shown: loader.status === Loader.Ready
    readonly property real guessed: {
        const lines = view.modelData.lines ?? 1;
        switch (view.modelData.kind) {
        case MarkdownContentModel.Code:
            return lines * view.lineHeight + 14;
        case MarkdownContentModel.Table:
            return lines * (view.lineHeight + 13) + 2;
        default:
            return (lines + Math.floor((view.modelData.characters ?? 0) * view.characterWidth
                                       / Math.max(view.width, 1))) * view.lineHeight;
        }
    }

    signal linkTapped(string link)

    objectName: "markdown.block." + view.index
    width: parent ? parent.width : 0
    height: view.shown ? loader.height : (view.measured >= 0 ? view.measured : view.guessed)

    Loader {
        id: loader
        width: view.width
        active: view.drawn
        sourceComponent: [paragraph, heading, listItem, code, table][view.modelData.kind]
        onLoaded: {
            item.block = Qt.binding(() => view.modelData);
            item.linkTapped.connect(view.linkTapped);
        }
        onHeightChanged: {
            if (view.drawn && loader.item)
                view.measured = loader.height;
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
