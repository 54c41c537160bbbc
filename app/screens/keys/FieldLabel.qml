// A form label above its field.
import QtQuick
import Zelvomesh.Theme

StandardText {
    width: parent ? parent.width : 100
    topPadding: 16
    bottomPadding: 8
    wrapMode: Text.Wrap
    color: "#F1F0F1"
    font.pixelSize: 14
    font.weight: Font.DemiBold
}
