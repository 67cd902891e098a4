import QtQuick
import Orvanta.UI
import Orvanta.Fixtures

// A web page drawn in its own tab, the first of the three.
Rectangle {
    id: root

    // The page has loaded and given its text.
    readonly property bool ready: content.readable !== ""
    readonly property string text: "<html lang=\"zh-CN\"><body style=\"margin:12px\"><h2 style=\"color:#2f6fd6\">接口联调记录</h2><p>登录接口已在测试环境联调通过，<b>验证码</b>接口仍待后端发布。</p><img src=\"https://example.com/chart.png\" alt=\"远程图片\"><pre>POST /api/v1/login 200</pre></body></html>"

    color: Style.color.surface

    FileFixture {
        id: files
    }

    DetailBar {
        id: bar
        width: parent.width
        title: "联调记录.html"
    }

    PreviewContent {
        id: content
        x: 14
        anchors.top: bar.bottom
        anchors.topMargin: 6
        width: parent.width - 28
        height: parent.height - bar.height - 12
        url: files.text("联调记录.html", root.text)
        hasSource: true
        source: root.text
        mode: 0
    }
}
