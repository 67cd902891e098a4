import QtQuick
import Orvanta.UI

// One failure line of the sign-in form; takes no space while empty.
Text {
    visible: text !== ""
    textFormat: Text.PlainText
    wrapMode: Text.Wrap
    font: Style.font.meta
    color: Style.lightColor.danger
}
