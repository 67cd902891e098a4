import QtQuick
import Orvanta.UI
import Orvanta.Fixtures

// File rows as lists show them: a task's result file with its node, a team file, a chat
// attachment without a size, and a row inside a list that draws its own disclosure.
Rectangle {
    color: Style.color.surface

    StoreFixture {
        id: fixture
    }

    FileFixture {
        id: files
    }

    Column {
        x: 14
        y: 20
        width: parent.width - 28
        spacing: 8

        FileRow {
            width: parent.width
            store: fixture.store
            file: files.artifact("登录页实现说明.md", "task-login", true, 18432)
            origin: "前端实现"
            showOrigin: true
        }

        FileRow {
            width: parent.width
            store: fixture.store
            file: files.teamFile("dev", "移动端研发组", ["设计", "登录页视觉稿.final.pdf"], 2411724)
        }

        FileRow {
            width: parent.width
            store: fixture.store
            file: files.attachment("发布说明.md", "mxc://orvanta.local/release-notes", -1)
        }

        FileRow {
            width: parent.width
            store: fixture.store
            file: files.attachment("Makefile", "mxc://orvanta.local/makefile", 912)
            inList: true
        }
    }
}
