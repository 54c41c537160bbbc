// A choice of the assistant's chat: a dark rounded button, outlined in orange when highlighted.
import QtQuick
import Zelvomesh
import Zelvomesh.Theme
import Zelvomesh.Widgets

AnimatedButton {
    property bool highlighted: false
    property real buttonFontSize: 14
    // Shown instead of the text when set.
    property Component icon: null

    gradientColors: [Theme.darkBlueAt40Percent, Theme.darkBlueAt40Percent]
    radius: 12
    fontSize: buttonFontSize
    buttonHeight: 48
    boxShadow: Theme.standardShadow
    buttonTextColor: "white"
    borderWidth: highlighted ? 3 : 0
    borderColor: highlighted ? "orange" : "transparent"
    childInsideContent: icon
}
