// The borderless search text field of the pill-shaped search bars; `edited` carries each change.
import QtQuick
import QtQuick.Controls.Basic
import Zelvomesh.Theme

TextField {
    id: field
    property string hint: ""
    signal edited(string text)

    background: null
    color: "white"
    font.family: Theme.montserrat
    font.pixelSize: Theme.getSize(14)
    font.weight: Font.Normal
    placeholderText: hint
    placeholderTextColor: "#66F1F0F1"
    verticalAlignment: TextInput.AlignVCenter
    Accessible.role: Accessible.EditableText
    Accessible.name: hint
    onTextEdited: edited(text)
}
