import QtQuick
import QtQuick.Layouts
import Orvanta.UI

// A task's trace section: the action button (view, retry, refresh, or busy while reading), the
// button that folds everything away, the error line and, once a report is read, the panel.
ColumnLayout {
    id: root

    property alias store: section.store
    property alias task: section.task
    property alias main: section.main
    readonly property TaskTraceSectionViewModel model: section

    spacing: 4

    TaskTraceSectionViewModel {
        id: section
    }

    GridLayout {
        columns: Environment.accessibilitySize ? 1 : 2
        columnSpacing: 8
        rowSpacing: 2

        ActionButton {
            objectName: "trace.action"
            text: section.actionTitle
            enabled: section.actionEnabled
            onClicked: section.act()
        }

        ActionButton {
            objectName: "trace.collapse"
            visible: section.collapsible
            text: "收起 Trace"
            onClicked: section.collapse()
        }
    }

    RowLayout {
        objectName: "trace.error"
        Layout.fillWidth: true
        visible: section.error !== ""
        spacing: 6

        SymbolImage {
            Layout.alignment: Qt.AlignTop
            name: "exclamationmark.circle"
            size: Style.font.copy.pixelSize
            color: Style.color.waiting
            Accessible.ignored: true
        }

        Text {
            objectName: "trace.error.text"
            Layout.fillWidth: true
            text: section.error
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font: Style.font.copy
            color: Style.color.waiting
        }
    }

    // A fresh panel for every report shown after none was.
    Loader {
        objectName: "trace.panel"
        Layout.fillWidth: true
        // The layout would otherwise squeeze the panel to the loader's own height.
        Layout.preferredHeight: implicitHeight
        active: section.hasReport
        sourceComponent: panel
        onLoaded: item.report = Qt.binding(() => section.report)
    }

    Component {
        id: panel

        TaskTracePanel {}
    }
}
