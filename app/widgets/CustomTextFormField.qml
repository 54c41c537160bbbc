// The standard text field: filled, rounded, no visible border; one line unless maxLines says
// more, as wide as its parent unless given a width. `validator` (text -> message or nothing)
// runs when validate() is called, as an enclosing form does.
import QtQuick
import QtQuick.Controls.Basic
import Zelvomesh.Theme

Item {
    id: field
    property string text: ""
    property bool autofocus: false
    property string hintText: ""
    property bool isObscureText: false
    property int maxLines: 1
    // The keyboard's action key and kind.
    property int textInputAction: Qt.EnterKeyNext
    property int textInputType: Qt.ImhNone
    property var validator: null
    property string errorText: ""
    readonly property Item input: maxLines > 1 ? area : line
    signal changed(string text)

    width: parent ? parent.width : 200
    implicitHeight: input.height + (errorLabel.visible ? errorLabel.implicitHeight : 0)

    function validate() {
        errorText = validator ? (validator(text) || "") : ""
        return errorText === ""
    }
    function forceFieldFocus() { input.forceActiveFocus() }

    onTextChanged: changed(text)

    component FieldBackground: Rectangle {
        radius: Theme.getHorizontalSize(25)
        color: Theme.blueGray40033
    }

    TextField {
        id: line
        visible: field.maxLines <= 1
        width: parent.width
        padding: 10
        leftPadding: 12
        rightPadding: 12
        focus: field.autofocus && visible
        text: field.text
        onTextChanged: if (field.text !== text) field.text = text
        echoMode: field.isObscureText ? TextInput.Password : TextInput.Normal
        color: Theme.gray200
        font.family: Theme.montserrat
        font.pixelSize: 14
        placeholderText: field.hintText
        placeholderTextColor: "grey"
        inputMethodHints: field.textInputType
        EnterKey.type: field.textInputAction
        background: FieldBackground {}
    }

    TextArea {
        id: area
        visible: field.maxLines > 1
        width: parent.width
        height: Math.min(implicitHeight, topPadding + bottomPadding + field.maxLines * font.pixelSize * 1.25)
        padding: 10
        leftPadding: 12
        rightPadding: 12
        focus: field.autofocus && visible
        wrapMode: TextEdit.Wrap
        text: field.text
        onTextChanged: if (field.text !== text) field.text = text
        color: Theme.gray200
        font.family: Theme.montserrat
        font.pixelSize: 14
        placeholderText: field.hintText
        placeholderTextColor: "grey"
        inputMethodHints: field.textInputType
        EnterKey.type: field.textInputAction
        background: FieldBackground {}
    }

    StandardText {
        id: errorLabel
        anchors.top: field.input.bottom
        leftPadding: 12
        visible: field.errorText !== ""
        text: field.errorText
        color: "#FF5252"
        font.pixelSize: 12
    }
}
