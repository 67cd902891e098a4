import QtQuick
import QtQuick.Controls
import Qt.labs.qmlmodels
import Orvanta.UI

// The chat screen of one room or thread: its bar, banners, the timeline laid out from the bottom
// up, the return-to-latest button and the bottom slot, with the read status and room context
// sheets and the retraction confirmation. The views of the areas above this one (the composer
// and the tools, whose models read this screen's) come through the slots below, which the
// destination view (Shell/) fills; an empty slot shows nothing.
Rectangle {
    id: root

    property alias store: model.store
    property alias pathIndex: model.pathIndex
    readonly property ChatViewModel chat: model
    //! While a jump still places its row or step: what the timeline shows then is not yet where
    //! the jump leaves it.
    readonly property bool jumping: jump.running

    // Slots of the screen. Each loaded item receives `store` and `chat` (this screen's model).
    property Component composerSlot: null
    property Component toolsSlot: null
    property Component searchSlot: null
    //! In the title bar, beside the search button.
    property Component squadSlot: null
    //! Under a bubble's files, handed on through the model; its item also receives the `row`.
    property alias secureInputSlot: model.secureInputSlot

    signal back

    color: Style.color.surface

    ChatViewModel {
        id: model
        visible: root.visible
        accessibilitySize: Environment.accessibilitySize
        onScrollRequested: (index, placement, animated, inset) => jump.start(index, placement, inset)
        onPinRequested: {
            jump.stop();
            timeline.positionViewAtBeginning();
            // The view's beginning is the newest row's edge; the bottom margin lies beyond it.
            timeline.contentY = timeline.originY + timeline.contentHeight + timeline.bottomMargin - timeline.height;
        }
    }

    // A jump far along the list places its row among rows guessed from the ones built so far;
    // once the rows on the way are built and laid out, their real heights move it. It is placed
    // again until it stays where it was put for a few frames, or the list is scrolled. A search
    // hit's run step, once laid out inside its row, is what is placed from then on: 30 % from
    // the top of the timeline.
    Timer {
        id: jump

        property int index: -1
        property int placement: ChatViewModel.Centre
        property real inset: 0
        property Item step: null
        // Where the target last stood in the viewport and how tall it was, how often it was
        // placed, and for how many frames since it has not moved.
        property real placedAt: 0
        property real placedHeight: 0
        property int placings: 0
        property int still: 0
        // Where the view and the target stood in the list after the placing: a view that moved
        // over a target that did not is another scroll, which ends the jump.
        property real placedContentY: 0
        property real placedRowY: 0
        // A frame was drawn since the last look: on a loaded machine the timer comes round more
        // often than frames, and a target looked at twice between two layouts has not moved.
        property bool framed: false

        interval: 16
        repeat: true
        // The rows a list that opened far from its newest row held back join it once it stands
        // still there: inserted below the rows on screen, they move nothing.
        onRunningChanged: {
            if (!jump.running)
                model.showHeldRows();
        }

        function start(index, placement, inset) {
            // The step may have been laid out before its row's jump came.
            if (!jump.inRow(jump.step, index))
                jump.step = null;
            jump.index = index;
            jump.placement = placement;
            jump.inset = inset;
            jump.placings = 0;
            jump.still = 0;
            jump.place();
            jump.framed = false;
            jump.restart();
        }

        // Takes the step over from its row.
        function follow(step) {
            jump.step = step;
            jump.placings = 0;
            jump.still = 0;
            jump.place();
            jump.framed = false;
            jump.restart();
        }

        function inRow(item, index) {
            const row = timeline.itemAtIndex(index);
            for (; item && row; item = item.parent)
                if (item === row)
                    return true;
            return false;
        }

        function place() {
            if (jump.step)
                jump.placeStep();
            else
                jump.placeRow();
            jump.placings += 1;
            jump.placedAt = jump.targetTop(timeline);
            jump.placedHeight = jump.target() ? jump.target().height : 0;
            jump.placedContentY = timeline.contentY;
            jump.placedRowY = jump.targetTop(timeline.contentItem);
        }

        // The list runs bottom to top: its beginning is the viewport's bottom edge.
        function placeRow() {
            const mode = jump.placement === ChatViewModel.Top ? ListView.End
                       : jump.placement === ChatViewModel.Bottom ? ListView.Beginning : ListView.Center;
            timeline.positionViewAtIndex(jump.index, mode);
            if (jump.placement === ChatViewModel.Top && jump.inset > 0)
                timeline.contentY = Math.max(timeline.originY - timeline.topMargin, timeline.contentY - jump.inset);
        }

        function placeStep() {
            timeline.forceLayout();
            const top = jump.step.mapToItem(timeline.contentItem, 0, 0).y;
            timeline.contentY = model.anchoredContentY(top, jump.step.height, timeline.height,
                                                       timeline.originY - timeline.topMargin,
                                                       timeline.contentHeight + timeline.topMargin + timeline.bottomMargin,
                                                       0.3);
        }

        function target() {
            return jump.step ? jump.step : timeline.itemAtIndex(jump.index);
        }

        // The target's top in `item`, NaN while it is not built.
        function targetTop(item) {
            const target = jump.target();
            return target ? target.mapToItem(item, 0, 0).y : NaN;
        }

        // A target no longer built has not moved: the list was scrolled away from it.
        function moved() {
            const target = jump.target();
            return isNaN(jump.placedAt) || Math.abs(jump.targetTop(timeline) - jump.placedAt) > 1
                   || (target !== null && Math.abs(target.height - jump.placedHeight) > 1);
        }

        onTriggered: {
            if (!jump.framed)
                return;
            jump.framed = false;
            const scrolled = jump.targetTop(timeline.contentItem) === jump.placedRowY
                           && timeline.contentY !== jump.placedContentY;
            if (timeline.moving || scrolled || jump.index >= timeline.count || jump.placings > 30) {
                jump.stop();
                return;
            }
            if (jump.moved()) {
                jump.still = 0;
                jump.place();
            } else if (++jump.still >= 3) {
                jump.stop();
            }
        }
    }

    Connections {
        target: root.Window.window
        enabled: jump.running

        function onFrameSwapped() {
            jump.framed = true;
        }
    }

    function loadSlot(item) {
        item.store = root.store;
        item.chat = model;
    }

    // Whether the top of a row lies inside the visible part of the timeline.
    function rowTopShown(id) {
        const row = id !== "" ? timeline.itemAtIndex(model.timeline.indexOf(id)) : null;
        if (!row)
            return false;
        const top = row.mapToItem(timeline, 0, 0).y;
        return top >= 0 && top < timeline.height;
    }

    function composerFocused() {
        for (let item = root.Window.activeFocusItem; item; item = item.parent)
            if (item === composer)
                return true;
        return false;
    }

    // The keyboard rising over a reply target on screen keeps that message in view.
    readonly property var keyboard: Qt.inputMethod

    Connections {
        target: root.keyboard
        function onVisibleChanged() {
            if (root.keyboard.visible)
                model.keyboardWillShow(root.rowTopShown(model.replyRow));
        }
        function onAnimatingChanged() {
            if (!root.keyboard.animating && root.keyboard.visible)
                model.keyboardDidShow(root.composerFocused());
        }
    }

    Item {
        id: bar
        width: parent.width
        height: Math.max(52, heading.implicitHeight + 8)

        BackButton {
            objectName: "chat.back"
            anchors.verticalCenter: parent.verticalCenter
            onClicked: root.back()
        }

        Row {
            id: heading
            anchors.centerIn: parent
            spacing: 8

            Avatar {
                side: 30
                store: root.store
                roomID: model.roomID
                anchors.verticalCenter: parent.verticalCenter
            }

            Column {
                spacing: 1
                anchors.verticalCenter: parent.verticalCenter

                Text {
                    objectName: "chat.heading"
                    text: model.title
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    width: Math.min(implicitWidth, root.width - 170)
                    font: Style.font.bar
                    color: Style.color.ink
                    Accessible.role: Accessible.Heading
                    Accessible.name: model.title + "、" + model.subtitle
                }

                Text {
                    objectName: "chat.subtitle"
                    text: model.subtitle
                    textFormat: Text.PlainText
                    font: Style.font.meta
                    color: Style.color.muted
                    Accessible.ignored: true
                }
            }
        }

        Row {
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter

            Loader {
                active: root.squadSlot !== null
                sourceComponent: root.squadSlot
                onLoaded: root.loadSlot(item)
            }

            AbstractButton {
                objectName: "chat.search"
                width: 44
                height: 44
                enabled: model.searchEnabled || model.searching
                Accessible.role: Accessible.Button
                Accessible.name: model.searching ? "关闭搜索" : "搜索会话"
                onClicked: model.searching = !model.searching

                SymbolImage {
                    anchors.centerIn: parent
                    name: model.searching ? "xmark" : "magnifyingglass"
                    size: 17
                    color: parent.enabled ? Style.color.ink : Style.color.muted
                }
            }

            AbstractButton {
                objectName: "chat.context"
                width: 44
                height: 44
                Accessible.role: Accessible.Button
                Accessible.name: "会话上下文"
                onClicked: model.openContext()

                SymbolImage {
                    anchors.centerIn: parent
                    name: "ellipsis"
                    size: 17
                    color: Style.color.ink
                }
            }
        }
    }

    Column {
        id: banners
        anchors.top: bar.bottom
        width: parent.width

        SyncFailure {
            width: parent.width
            failing: model.syncFailing
            limitedUntil: model.syncLimitedUntil
            onRetryRequested: model.retrySync()
        }

        Text {
            objectName: "chat.squadNotice"
            x: 12
            width: parent.width - 24
            visible: model.squadSent
            text: "部署请求已发送，等待 Manager 回报结果。"
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font: Style.font.meta
            color: Style.color.muted
        }

        Row {
            width: parent.width
            visible: model.errorVisible

            ErrorBanner {
                objectName: "chat.error"
                width: parent.width - retry.width
                text: model.roomError
            }

            ActionButton {
                id: retry
                objectName: "chat.error.retry"
                text: "重试"
                primary: false
                onClicked: model.retryError()
            }
        }

        Item {
            objectName: "chat.readBanner"
            width: parent.width
            height: 44
            visible: model.readBannerVisible

            Text {
                x: 12
                anchors.verticalCenter: parent.verticalCenter
                text: "已读状态未同步"
                textFormat: Text.PlainText
                font: Style.font.meta
                color: Style.color.waiting
            }

            ActionButton {
                anchors.right: parent.right
                anchors.rightMargin: 12
                anchors.verticalCenter: parent.verticalCenter
                text: "重试"
                primary: false
                enabled: model.readRetryEnabled
                Accessible.name: "重试同步已读状态"
                onClicked: model.acknowledge()
            }
        }

        AbstractButton {
            objectName: "chat.leaveThread"
            width: parent.width
            height: 44
            visible: model.leaveThreadVisible
            onClicked: model.leaveThread()

            Text {
                anchors.centerIn: parent
                text: "返回完整会话"
                textFormat: Text.PlainText
                font: Style.font.bar
                color: Style.color.running
            }
        }
    }

    Text {
        objectName: "chat.encrypted"
        anchors.centerIn: parent
        width: parent.width - 48
        visible: model.encrypted
        text: "加密房间请使用支持端到端加密的客户端。"
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignHCenter
        font: Style.font.copy
        color: Style.color.muted
    }

    ListView {
        id: timeline
        objectName: "chat.timeline"
        anchors.top: banners.bottom
        anchors.bottom: bottomArea.top
        // The tools strip keeps a lane of its own at the trailing edge: 44 points of buttons
        // less the rows' own 12-point margin.
        width: parent.width - (tools.active ? 32 : 0)
        visible: !model.encrypted
        enabled: !model.searching
        clip: true
        verticalLayoutDirection: ListView.BottomToTop
        // With the rows' own 3-point padding, 7 points between them.
        spacing: 1
        topMargin: 4
        // While the return-to-latest button floats over the bottom, the newest row can rise
        // above it, clear of the button.
        bottomMargin: 4 + (latest.visible ? latest.height + latest.anchors.bottomMargin : 0)
        boundsBehavior: Flickable.StopAtBounds
        model: model.timeline
        Accessible.name: model.timelineValue
        ScrollBar.vertical: ScrollBar {}

        // Distances from the visible edges to the ends of the content, margins included.
        readonly property real topGap: timeline.contentY - timeline.originY + timeline.topMargin
        readonly property real bottomGap: timeline.originY + timeline.contentHeight + timeline.bottomMargin - timeline.contentY - timeline.height

        // Rows scrolled out wait in a pool for the next row of their kind, whose parts they
        // already have; any of them draws any row, should a row change its kind in place.
        reuseItems: true
        delegate: DelegateChooser {
            role: "pool"

            DelegateChoice {
                roleValue: RowKind.TextPool
                TimelineRowView {}
            }
            DelegateChoice {
                roleValue: RowKind.AgentTextPool
                TimelineRowView {}
            }
            DelegateChoice {
                roleValue: RowKind.RunPool
                TimelineRowView {}
            }
            DelegateChoice {
                roleValue: RowKind.ImagePool
                TimelineRowView {}
            }
            DelegateChoice {
                roleValue: RowKind.OtherPool
                TimelineRowView {}
            }
        }

        footer: HistoryHeader {}
        onFooterItemChanged: {
            if (!footerItem)
                return;
            footerItem.width = Qt.binding(() => timeline.width);
            footerItem.mode = Qt.binding(() => model.historyHeader);
            footerItem.retry.connect(() => model.pageBack(true));
            footerItem.pull.connect(() => model.pageBack(false));
        }

        onMovingChanged: model.scrollPhase(timeline.moving, timeline.bottomGap, timeline.topGap)
        onContentYChanged: model.scrollGeometry(timeline.bottomGap)
        onContentHeightChanged: model.scrollGeometry(timeline.bottomGap)
    }

    Loader {
        id: tools
        anchors.top: timeline.top
        anchors.bottom: timeline.bottom
        width: parent.width
        active: model.toolsVisible && root.toolsSlot !== null
        sourceComponent: root.toolsSlot
        onLoaded: root.loadSlot(item)
    }

    Loader {
        anchors.fill: timeline
        active: model.searching && root.searchSlot !== null
        sourceComponent: root.searchSlot
        onLoaded: root.loadSlot(item)
    }

    AbstractButton {
        id: latest
        objectName: "chat.latest"
        anchors.right: parent.right
        anchors.rightMargin: 12
        anchors.bottom: timeline.bottom
        anchors.bottomMargin: 8
        visible: model.returnVisible
        height: 44
        width: latestLabel.implicitWidth + 24
        onClicked: model.returnToLatest()

        background: Rectangle {
            radius: height / 2
            color: Style.color.surface
            border.width: 1
            border.color: Style.color.line
        }

        Row {
            id: latestLabel
            anchors.centerIn: parent
            spacing: 4

            SymbolImage {
                anchors.verticalCenter: parent.verticalCenter
                name: "arrow.down"
                size: 14
                color: Style.color.ink
            }

            Text {
                text: model.returnText
                textFormat: Text.PlainText
                font: Style.weighted(Style.font.chatBody, Font.Medium)
                color: Style.color.ink
            }
        }
    }

    Row {
        anchors.centerIn: timeline
        spacing: 6
        visible: model.connectingVisible

        BusyIndicator {
            width: 24
            height: 24
            running: parent.visible
        }

        Text {
            objectName: "chat.connecting"
            anchors.verticalCenter: parent.verticalCenter
            text: "正在连接房间…"
            textFormat: Text.PlainText
            font: Style.font.meta
            color: Style.color.muted
        }
    }

    Column {
        id: bottomArea
        anchors.bottom: parent.bottom
        width: parent.width

        Loader {
            id: composer
            objectName: "chat.composerSlot"
            width: parent.width
            active: model.bottomSlot === ChatChoice.Composer && root.composerSlot !== null
            sourceComponent: root.composerSlot
            onLoaded: root.loadSlot(item)
        }

        Rectangle {
            objectName: "chat.readOnly"
            width: parent.width
            height: Math.max(44, readOnlyLabel.implicitHeight + 12)
            visible: model.bottomSlot === ChatChoice.ReadOnly
            color: Style.color.surface

            Rectangle {
                width: parent.width
                height: 1
                color: Style.color.line
            }

            Row {
                id: readOnlyLabel
                anchors.centerIn: parent
                spacing: 6

                SymbolImage {
                    anchors.verticalCenter: parent.verticalCenter
                    name: "archivebox"
                    size: 15
                    color: Style.color.muted
                }

                Text {
                    text: "已归档 · 只读"
                    textFormat: Text.PlainText
                    font: Style.font.copy
                    color: Style.color.muted
                }
            }
        }
    }

    ReadStatusSheet {
        id: readingSheet
        chat: model
        store: root.store
    }

    RoomContextSheet {
        id: contextSheet
        chat: model
        store: root.store
    }

    ConfirmationDialog {
        id: retractDialog
        objectName: "chat.retractDialog"
        title: "撤回这条消息？"
        actions: [
            {
                "text": "撤回",
                "role": "destructive"
            },
            {
                "text": "取消",
                "role": "cancel"
            }
        ]
        onAnswered: index => index === 0 ? model.confirmRetract() : model.cancelRetract()
    }

    MemberCard {
        chat: model
        store: root.store
        target: {
            const row = model.memberRow !== "" ? timeline.itemAtIndex(model.timeline.indexOf(model.memberRow)) : null;
            if (!row)
                return Qt.rect(0, 0, 0, 0);
            const corner = row.bubble.mapToItem(root, 0, 0);
            return Qt.rect(corner.x, corner.y, row.bubble.width, row.bubble.height);
        }
    }

    // A search hit's run step, once laid out, is placed instead of its row.
    Connections {
        target: model.runState
        function onSearchToolAnchored(item) {
            if (!model.takeToolJump())
                return;
            stepLaidOut.step = item;
            stepLaidOut.start();
        }
    }

    // Once the building of the step's row, part of a placing, has ended.
    Timer {
        id: stepLaidOut
        property Item step
        interval: 0
        onTriggered: jump.follow(step)
    }

    // The elapsed-time tips of the rows' step times, over the whole screen.
    ElapsedTip {
        anchors.fill: parent
        chat: model
        backdrop: timeline
        runState: model.runState
    }

    WebLinkSheet {
        chat: model
    }

    Connections {
        target: model
        function onScreenChanged() {
            if (model.readingVisible && !readingSheet.opened)
                readingSheet.open();
            if (model.contextVisible && !contextSheet.opened)
                contextSheet.open();
            if (model.retractVisible && !retractDialog.opened)
                retractDialog.open();
        }
    }
}
