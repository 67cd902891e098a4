import QtQuick
import QtQuick.Window
import Orvanta.UI

// The app's rich-text view: the blocks of a Markdown source stacked 5 points apart. A tapped link
// is announced by `linkActivated`; unless the embedding view takes links itself
// (`handlesLinks`), web and mail addresses open outside and every other link is dropped.
// A long source's pieces are drawn only near the screen (one screen above and below the part in
// view); the others stand in at their measured or guessed height, so that laying out text, the
// cost of the view, stays that of a few screens whatever the source's length.
Column {
    id: root

    property string text
    property messageMentions mentions
    property bool handlesLinks: false
    // The indexes of the blocks drawn now, when only those near the screen are.
    property var drawnIndexes: []

    signal linkActivated(string link)

    spacing: 5

    function follow(link) {
        root.linkActivated(link);
        if (!root.handlesLinks)
            content.open(link);
    }

    // The scrolling area the view moves in, else the window.
    function viewport() {
        for (let item = root.parent; item; item = item.parent)
            if (item instanceof Flickable)
                return item;
        return null;
    }

    // The first block that reaches below `top`; blocks stand in order.
    function firstReaching(top) {
        let low = 0;
        let high = blocks.count;
        while (low < high) {
            const middle = (low + high) >> 1;
            const block = blocks.itemAt(middle);
            if (block.y + block.height < top)
                low = middle + 1;
            else
                high = middle;
        }
        return low;
    }

    // Draws the blocks from one screen above the part in view to one screen below it and lets the
    // others go. Each reach is counted from the first one's top, so that blocks not yet placed
    // cannot all count as near.
    function trackScreen() {
        const view = root.viewport();
        const screen = view ? view.height : (root.Window.window ? root.Window.window.height : 0);
        const top = root.mapFromItem(view, 0, 0).y - screen;
        const bottom = top + 3 * screen;
        const near = [];
        let index = root.firstReaching(top);
        for (let reach = index < blocks.count ? blocks.itemAt(index).y : bottom;
             index < blocks.count && reach <= bottom; ++index) {
            near.push(index);
            reach += blocks.itemAt(index).height + root.spacing;
        }
        for (const drawn of root.drawnIndexes) {
            if (!near.includes(drawn) && blocks.itemAt(drawn))
                blocks.itemAt(drawn).drawn = false;
        }
        for (const drawn of near)
            blocks.itemAt(drawn).drawn = true;
        root.drawnIndexes = near;
    }

    MarkdownContentModel {
        id: content
        source: root.text
        mentions: root.mentions
        colorScheme: Environment.colorScheme
        textSize: Environment.textSize
        visibleWidth: root.width
    }

    FontMetrics {
        id: metrics
        font: Style.font.chatBody
    }

    // The scrolling area moves the view without telling it: where it stands is read before each
    // frame, once the frame before has placed the blocks it drew.
    Connections {
        target: content.inPieces ? root.Window.window : null

        function onAfterAnimating() {
            root.trackScreen();
        }
    }

    Repeater {
        id: blocks

        model: content.blocks
        delegate: MarkdownBlockView {}
        onItemAdded: (index, item) => {
            // Blocks only draw; their links come back here.
            item.linkTapped.connect(root.follow);
            item.lineHeight = Qt.binding(() => metrics.height);
            // Wide characters, so that a guess errs on the tall side and draws fewer pieces.
            item.characterWidth = Qt.binding(() => metrics.advanceWidth("字"));
            item.drawn = !content.inPieces;
        }
        onModelChanged: root.drawnIndexes = []
    }
}
