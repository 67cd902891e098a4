import QtQuick
import QtQuick.Controls
import Orvanta.UI

// The node pages: a sheet with its own stack, shown while a node is selected; the dependency
// links push further pages, "完成" or any other way of closing it clears the selection.
Sheet {
    id: root

    required property TaskDetailViewModel detail

    onDismissed: {
        stack.clear();
        root.detail.clearSelection();
    }

    Connections {
        target: root.detail

        function onSelectionChanged() {
            if (root.detail.hasSelection && !root.visible) {
                stack.clear();
                root.push(root.detail.selectedTask);
                root.open();
            } else if (!root.detail.hasSelection && root.visible) {
                root.close();
            }
        }
    }

    // Each page gets the screen, its node and its depth; its links push further pages.
    function push(node) {
        const item = stack.push(page, {
                "detail": root.detail,
                "node": node,
                "depth": stack.depth
            });
        item.follow.connect(root.push);
        item.back.connect(() => stack.pop());
        item.done.connect(() => root.close());
    }

    StackView {
        id: stack
        objectName: "nodeSheet.stack"
        anchors.fill: parent
        clip: true
    }

    Component {
        id: page

        NodeDetailsPage {}
    }
}
