import QtQuick
import QtQuick.Layouts
import Orvanta.UI
import Orvanta.Fixtures

// A room's three images in the gallery, the second one current, with its share button; the
// pictures come in as the preview page's downloads would, from files made here.
Rectangle {
    id: page

    readonly property string room: "!images:orvanta.local"
    readonly property string agent: "@worker-frontend:orvanta.local"
    readonly property var pictures: [["登录页草图.png", 480, 320, "#2a5aa0"], ["注册流程.png", 320, 480, "#1e7846"], ["错误提示样式.png", 600, 400, "#aa5028"]]
    property int deliveries: 0
    readonly property bool ready: deliveries > 10

    color: Style.color.surface

    StoreFixture {
        id: fixture
    }

    RunFixture {
        id: runs
    }

    FileFixture {
        id: files
    }

    Component.onCompleted: {
        fixture.join(page.room, "前端", {
                "@zhangwei:orvanta.local": "张伟",
                "@worker-frontend:orvanta.local": "前端工程师"
            });
        for (let at = 0; at < page.pictures.length; ++at)
            runs.post(fixture.store, page.room, "$image" + at, page.agent, JSON.stringify({
                        "msgtype": "m.image",
                        "body": page.pictures[at][0],
                        "url": "mxc://orvanta.local/image-" + at,
                        "info": {
                            "mimetype": "image/png",
                            "size": 2048
                        }
                    }), 300 - at * 60);
        gallery.gallery.select(1);
        deliver.start();
    }

    // The fixture's server refuses thumbnails; the pictures arrive as the full-size downloads.
    Timer {
        id: deliver
        interval: 20
        repeat: true
        onTriggered: {
            for (let at = 0; at < page.pictures.length; ++at) {
                const picture = page.pictures[at];
                const url = files.image(picture[0], picture[1], picture[2], picture[3]);
                const file = files.attachment(picture[0], "mxc://orvanta.local/image-" + at, 2048);
                gallery.gallery.galleryDownload(file, url.toString().replace("file://", ""), 2048);
            }
            page.deliveries += 1;
            if (page.ready)
                deliver.stop();
        }
    }

    ColumnLayout {
        x: 12
        y: 12
        width: parent.width - 24
        spacing: 12

        Text {
            text: "会话图片"
            font: Style.font.bar
            color: Style.color.ink
        }

        ChatImageGallery {
            id: gallery
            Layout.fillWidth: true
            store: fixture.store
            roomID: page.room
        }
    }
}
