import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orvanta.UI
import Orvanta.Media

// A presentation one slide at a time: the slide over the page bar (or, on a phone held
// sideways, beside the index strip with its controls at the top), the text of a slide whose
// text boxes overlap on a page of its own, and the compatibility copy or the quick preview when
// the slides cannot be shown.
Item {
    id: root

    property alias url: preview.url
    property alias compactHeight: preview.compactHeight
    //! Until the canvas reported its slides.
    readonly property alias loading: preview.loading

    SlidesPreviewViewModel {
        id: preview
    }

    GridLayout {
        anchors.fill: parent
        visible: preview.stage === SlidesPreviewViewModel.Slides
        columns: preview.compactHeight ? 2 : 1
        rowSpacing: 6
        columnSpacing: 0

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            Rectangle {
                anchors.fill: parent
                color: Style.color.canvas
            }

            Loader {
                anchors.fill: parent
                // The canvas stays while a copy is tried, so the copy loads into the same view.
                active: preview.stage !== SlidesPreviewViewModel.Fallback
                // Named by its file: the web engine loads with the first canvas shown.
                source: "SlideCanvas.qml"
                onLoaded: item.model = preview
            }

            Column {
                objectName: "slides.loading"
                anchors.centerIn: parent
                visible: preview.loading
                spacing: 6

                BusyIndicator {
                    anchors.horizontalCenter: parent.horizontalCenter
                    running: parent.visible
                }

                Text {
                    text: "载入幻灯片…"
                    textFormat: Text.PlainText
                    font: Style.font.copy
                    color: Style.color.muted
                }
            }

            // In place of the bar's own items on a phone held sideways.
            // Clear of the edges of the screen, as the bar's own items are.
            Row {
                objectName: "slides.barItems"
                x: 8
                y: 8
                visible: preview.compactHeight && preview.barShown
                spacing: 4

                AbstractButton {
                    id: zoomMenuButton
                    objectName: "slides.zoomMenu"
                    implicitWidth: zoomLabel.implicitWidth + 16
                    implicitHeight: 44
                    Accessible.role: Accessible.ButtonMenu
                    Accessible.name: preview.zoomMenuName
                    onClicked: zoomMenu.open()

                    background: Rectangle {
                        radius: 8
                        color: Style.color.surface
                        opacity: 0.9
                    }

                    Text {
                        id: zoomLabel
                        anchors.centerIn: parent
                        text: preview.pageLabel
                        textFormat: Text.PlainText
                        font: Style.font.copy
                        color: Style.color.ink
                    }

                    Menu {
                        id: zoomMenu
                        objectName: "slides.zoomMenu.items"
                        y: zoomMenuButton.height

                        MenuItem {
                            text: "放大"
                            icon.source: Icons.source("plus.magnifyingglass")
                            onTriggered: preview.larger()
                        }

                        MenuItem {
                            text: "缩小"
                            icon.source: Icons.source("minus.magnifyingglass")
                            onTriggered: preview.smaller()
                        }

                        MenuItem {
                            text: "适合页面"
                            icon.source: Icons.source("arrow.up.left.and.arrow.down.right")
                            onTriggered: preview.fit()
                        }

                        MenuItem {
                            enabled: false
                            visible: preview.compatibleNote !== ""
                            height: visible ? implicitHeight : 0
                            text: preview.compatibleNote
                        }
                    }
                }

                AbstractButton {
                    objectName: "slides.textIcon"
                    visible: preview.textLinkShown
                    implicitWidth: 44
                    implicitHeight: 44
                    Accessible.role: Accessible.Link
                    Accessible.name: "查看本页文字"
                    onClicked: textPage.open()

                    background: Rectangle {
                        radius: 8
                        color: Style.color.surface
                        opacity: 0.9
                    }

                    SymbolImage {
                        anchors.centerIn: parent
                        name: "doc.plaintext"
                        size: 18
                        color: Style.color.ink
                    }
                }
            }
        }

        ColumnLayout {
            Layout.fillWidth: true
            visible: !preview.compactHeight
            spacing: 6

            AbstractButton {
                objectName: "slides.textLink"
                Layout.fillWidth: true
                visible: preview.textLinkShown
                implicitHeight: Math.max(44, textLinkLabel.implicitHeight)
                Accessible.role: Accessible.Link
                Accessible.name: "查看本页文字"
                onClicked: textPage.open()

                SymbolLabel {
                    id: textLinkLabel
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width
                    symbol: "doc.plaintext"
                    text: "文字重叠 · 查看本页文字"
                    tint: Style.color.ink
                }
            }

            Text {
                objectName: "slides.compatibleNote"
                Layout.fillWidth: true
                visible: !preview.textLinkShown && text !== ""
                text: preview.compatibleNote
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font: Style.font.meta
                color: Style.color.muted
            }

            PageBar {
                objectName: "slides.bar"
                Layout.fillWidth: true
                visible: preview.barShown
                page: preview.page
                count: preview.count
                pageLabel: preview.pageLabel
                widestLabel: preview.widestLabel
                canGoBack: preview.canGoBack
                canGoForward: preview.canGoForward
                onMove: index => preview.move(index)
                onSmaller: preview.smaller()
                onLarger: preview.larger()
                onFit: preview.fit()
            }
        }

        SlideIndex {
            objectName: "slides.strip"
            Layout.preferredWidth: 44
            Layout.fillHeight: true
            visible: preview.indexShown
            model: preview
        }
    }

    RowLayout {
        objectName: "slides.repairing"
        visible: preview.stage === SlidesPreviewViewModel.Repairing
        spacing: 8

        BusyIndicator {
            Layout.preferredWidth: 28
            Layout.preferredHeight: 28
            running: parent.visible
        }

        Text {
            text: "正在尝试兼容预览…"
            textFormat: Text.PlainText
            font: Style.font.copy
            color: Style.color.muted
        }
    }

    Loader {
        objectName: "slides.fallback"
        anchors.fill: parent
        active: preview.stage === SlidesPreviewViewModel.Fallback
        sourceComponent: conversion
        // The sandboxed conversion of the file itself, which tries the compatibility copy too.
        onLoaded: {
            item.slides = true;
            item.url = preview.url;
        }
    }

    Component {
        id: conversion

        DocumentConversion {}
    }

    SlideTextPage {
        id: textPage
        objectName: "slides.textPage"
        title: preview.textPageTitle
        text: preview.overlappingText
    }
}
