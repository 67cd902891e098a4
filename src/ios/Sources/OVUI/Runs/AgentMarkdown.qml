import QtQuick
import Orvanta.UI

// The Markdown text of agent and plain messages: the shared Markdown view. A revealed prefix that
// ends inside markup is drawn as it stands until the rest arrives.
MarkdownContent {
    id: root

    property real lineSpacing: 2
}
