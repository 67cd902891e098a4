import QtQuick
import Orvanta.UI
import Orvanta.Fixtures

// The preview of a 60 MiB PDF: nothing is downloaded until the person asks for the original.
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
        file: files.attachment("需求规格说明书（终版）.PDF", "mxc://orvanta.local/spec", 62914560)
    }
}
