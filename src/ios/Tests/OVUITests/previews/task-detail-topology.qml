import QtQuick
import "fixtures"

// The demo project's task: the dependency topology of its five nodes.
TaskDetailFixture {
    tab: 1
}
