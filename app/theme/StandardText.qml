// Text in the standard style: Montserrat, white, 14, weight 400 unless set.
import QtQuick
import Zelvomesh.Theme

Text {
    font.family: Theme.montserrat
    font.pixelSize: 14
    font.weight: Font.Normal
    color: "white"
}
