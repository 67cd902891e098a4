import QtQuick
import Orvanta.UI
import Orvanta.Fixtures

// The preview of a task's file whose download failed: the origin, the failure and "重试".
Rectangle {
    color: Style.color.surface

    StoreFixture {
        id: fixture
    }

    FileFixture {
        id: files
    }

    FilePreview {
        anchors.fill: parent
        store: fixture.store
        file: files.artifact("out/接口联调记录.log", "task-login", false, 4096)
        origin: "接口联调"
    }
}
