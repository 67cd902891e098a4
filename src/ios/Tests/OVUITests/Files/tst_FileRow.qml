pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import QtTest
import Orvanta.UI
import Orvanta.Fixtures

// The one file row where a layout gives it its width, as the task screens place it: the layout
// comes to rest, and a new width neither changes what the row asks for nor rebuilds its texts.
Item {
    id: scene
    width: 390
    height: 844

    FileFixture {
        id: files
    }

    Component {
        id: laidOut

        ColumnLayout {
            width: 300
            spacing: 4

            FileRow {
                objectName: "row"
                Layout.fillWidth: true
                file: files.artifact("交付说明-最终版-第三次修订稿.md", "T-102", true, 48213)
                origin: "来自 T-102 · 前端工程师"
                showOrigin: true
            }

            FileRow {
                objectName: "plain"
                Layout.fillWidth: true
                file: files.attachment("草图.png", "mxc://orvanta.local/sketch", 2048)
            }
        }
    }

    WallClockTestCase {
        name: "FileRow"
        when: windowShown

        function cleanup() {
            Environment.textSize = Environment.Large;
        }

        function settled(layout) {
            tryVerify(() => !isPolishScheduled(layout) && !isPolishScheduled(findChild(layout, "row")),
                      5000, "the layout keeps polishing");
        }

        function test_aRowSizedByItsLayoutSettles_data() {
            return [{
                    "tag": "default size",
                    "size": Environment.Large
                }, {
                    "tag": "accessibility size",
                    "size": Environment.Accessibility3
                }];
        }

        function test_aRowSizedByItsLayoutSettles(data) {
            Environment.textSize = data.size;
            const layout = createTemporaryObject(laidOut, scene);
            settled(layout);
            const row = findChild(layout, "row");
            compare(row.width, 300);
            const asked = row.implicitWidth;
            const meta = findChild(row, "fileRow.meta.0");
            verify(meta !== null);
            compare(meta.text, "结果文件");
            for (const width of [220, 360, 300]) {
                layout.width = width;
                settled(layout);
                compare(row.width, width);
                // What the row asks for follows its content, never the width it was given.
                compare(row.implicitWidth, asked);
                // The metadata items stay the ones built first.
                verify(findChild(row, "fileRow.meta.0") === meta, "the metadata was rebuilt");
                verify(meta.x + meta.width <= row.width, "the metadata spills at " + width);
            }
        }

        function test_theLayoutTakesTheRowsHeightOnce() {
            const layout = createTemporaryObject(laidOut, scene);
            settled(layout);
            const row = findChild(layout, "row");
            const plain = findChild(layout, "plain");
            compare(plain.y, row.height + layout.spacing);
            verify(row.height >= 44);
            compare(layout.implicitHeight, row.height + plain.height + layout.spacing);
        }
    }
}
