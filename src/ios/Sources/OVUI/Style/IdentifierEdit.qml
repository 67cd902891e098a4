import QtQuick
import Orvanta.UI

// Read-only, selectable text for identifiers and addresses: it wraps after their separators, and
// a copy takes the value as it is, without the marks that allow those breaks.
TextEdit {
    id: root

    property string value: ""

    text: IdentifierText.breakable(root.value)
    textFormat: TextEdit.PlainText
    wrapMode: TextEdit.Wrap
    readOnly: true
    selectByMouse: true
    selectionColor: Style.color.selected
    selectedTextColor: Style.color.ink
    Keys.onPressed: event => {
        if (event.matches(StandardKey.Copy)) {
            IdentifierText.copy(root.selectedText);
            event.accepted = true;
        }
    }
}
