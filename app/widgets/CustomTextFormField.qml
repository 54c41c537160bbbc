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
    // What assistive technology calls the field: its hint unless the form names it otherwise.
    property string accessibleName: hintText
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

    // The hint while the field is empty: set smaller (one line) or wrapped (several) to fit.
    component Hint: StandardText {
        required property Item control
        x: control.leftPadding
        y: control.topPadding
        width: control.width - control.leftPadding - control.rightPadding
        visible: control.length === 0 && control.preeditText === ""
        color: "grey"
        text: field.hintText
    }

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
        // The control's own hint is cut off when too long: it stays for assistive technology, and
        // the one shown is the field's own (below).
        placeholderText: field.hintText
        placeholderTextColor: "transparent"
        Accessible.name: field.accessibleName
        inputMethodHints: field.textInputType
        EnterKey.type: field.textInputAction
        background: FieldBackground {}
        Hint {
            control: line
            height: line.height - line.topPadding - line.bottomPadding
            fontSizeMode: Text.HorizontalFit
            minimumPixelSize: 9
        }
    }

    TextArea {
        id: area
        visible: field.maxLines > 1
        width: parent.width
        height: Math.min(Math.max(implicitHeight, areaHint.visible ? areaHint.implicitHeight + topPadding + bottomPadding : 0),
                         topPadding + bottomPadding + field.maxLines * font.pixelSize * 1.25)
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
        placeholderTextColor: "transparent"
        Accessible.name: field.accessibleName
        inputMethodHints: field.textInputType
        EnterKey.type: field.textInputAction
        background: FieldBackground {}
        Hint { id: areaHint; control: area; wrapMode: Text.Wrap }
    }

    StandardText {
        id: errorLabel
        anchors.top: field.input.bottom
        leftPadding: 12
        visible: field.errorText !== ""
        text: field.errorText
        // Read out as it shows: a refusal while typing is heard, not only seen.
        Accessible.role: Accessible.StaticText
        Accessible.name: text
        color: "#FF5252"
        font.pixelSize: 12
    }
}
