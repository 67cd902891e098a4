import QtQuick
import Orvanta.UI

// The app's rich-text view: the blocks of a Markdown source stacked 5 points apart. A tapped link
// is announced by `linkActivated`; unless the embedding view takes links itself
// (`handlesLinks`), web and mail addresses open outside and every other link is dropped.
Column {
    id: root

    property string text
    property messageMentions mentions
    property bool handlesLinks: false

    signal linkActivated(string link)

    spacing: 5

    function follow(link) {
        root.linkActivated(link);
        if (!root.handlesLinks)
            content.open(link);
    }

    MarkdownContentModel {
        id: content
        source: root.text
        mentions: root.mentions
        colorScheme: Environment.colorScheme
        textSize: Environment.textSize
        visibleWidth: root.width
    }

    Repeater {
        model: content.blocks
        delegate: MarkdownBlockView {}
        // Blocks only draw; their links come back here.
        onItemAdded: (index, item) => item.linkTapped.connect(root.follow)
    }
}
