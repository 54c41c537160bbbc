// PLACEHOLDER view of a page whose screen's factory is not set.
import QtQuick
import Zelvomesh
import Zelvomesh.Theme
import Zelvomesh.Widgets
import Zelvomesh.Screens.MainPage

Rectangle {
    id: view
    required property PlaceholderPage screen
    color: Theme.gray900

    BackButtonWithIcon {
        visible: view.screen.showBack
        x: 8
        y: 8
        screen: view.screen
    }

    Column {
        anchors.centerIn: parent
        spacing: 8
        StandardText {
            anchors.horizontalCenter: parent.horizontalCenter
            text: Strings.get(view.screen.title)
            font.pixelSize: Theme.getSize(25)
            font.weight: Font.Bold
            color: Theme.gray200
        }
        StandardText {
            anchors.horizontalCenter: parent.horizontalCenter
            text: view.screen.screenName
            color: Theme.whiteAt60Percent
            font.pixelSize: 12
        }
    }
}
