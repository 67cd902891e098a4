import QtQuick
import QtTest
import Orvanta.UI
import Orvanta.Fixtures

Item {
    id: scene
    width: 200
    height: 200

    StoreFixture {
        id: fixture
    }

    Component {
        id: avatar

        Avatar {
            side: 34
        }
    }

    WallClockTestCase {
        name: "Avatar"
        when: windowShown

        function cells(view) {
            const found = [];
            const walk = item => {
                for (let i = 0; i < item.children.length; ++i) {
                    const child = item.children[i];
                    if (child.objectName === "avatar.cell")
                        found.push(child);
                    walk(child);
                }
            };
            walk(view);
            return found;
        }

        function test_mosaicCellsStaySquare_data() {
            return [{
                    "tag": "one member",
                    "members": {
                        "@a:orvanta.local": "a"
                    }
                }, {
                    "tag": "two members",
                    "members": {
                        "@a:orvanta.local": "a",
                        "@b:orvanta.local": "b"
                    }
                }, {
                    "tag": "five members",
                    "members": {
                        "@a:orvanta.local": "a",
                        "@b:orvanta.local": "b",
                        "@c:orvanta.local": "c",
                        "@d:orvanta.local": "d",
                        "@e:orvanta.local": "e"
                    }
                }];
        }

        function test_mosaicCellsStaySquare(data) {
            const room = "!mosaic-" + data.tag.replace(/ /g, "-") + ":orvanta.local";
            fixture.join(room, "", data.members);
            const view = createTemporaryObject(avatar, scene, {
                    "store": fixture.store,
                    "roomID": room
                });
            const expected = Math.min(4, Object.keys(data.members).length);
            // A fresh walk on every try: the cells appear once the mosaic has laid out.
            tryVerify(() => cells(view).filter(cell => cell.visible).length === expected);
            compare(cells(view).filter(cell => cell.visible).length, expected);
            for (const cell of cells(view)) {
                compare(cell.width, 16);
                compare(cell.height, 16);
            }
        }
    }
}
