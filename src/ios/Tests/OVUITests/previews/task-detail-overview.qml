import QtQuick
import "fixtures"

// The demo project's task: its overview tab.
TaskDetailFixture {
    tab: 0
}
