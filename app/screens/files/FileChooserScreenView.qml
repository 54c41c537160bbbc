// The open or save page where the platform has no dialog of its own: the folder's name in the
// bar, a row to its parent folder, its folders and files; when saving, the name and "Save".
import QtQuick
import Zelvomesh
import Zelvomesh.Theme
import Zelvomesh.Widgets
import Zelvomesh.Screens.Files

Rectangle {
    id: view
    required property FileChooserScreen screen
    color: "#10172A"

    StandardCentralizedAppBar {
        id: bar
        color: "#10172A"
        title: view.screen.title
        leadingWidget: Component { BackButtonWithIcon { screen: view.screen } }
    }

    SafeTapGestureDetector {
        id: up
        objectName: "fileChooserUp"
        anchors.top: bar.bottom
        width: parent.width
        height: 52
        visible: view.screen.canGoUp
        accessibleName: Strings.get("parent_folder")
        action: () => view.screen.goUp()

        CustomImageView {
            id: upIcon
            x: 20
            anchors.verticalCenter: parent.verticalCenter
            svgPath: "assets/images/icons/arrow_back.svg"
            imageWidth: 22
            imageHeight: 22
            color: "#57B5F7"
            rotation: 90
        }
        StandardText {
            anchors.left: upIcon.right
            anchors.leftMargin: 16
            anchors.right: parent.right
            anchors.rightMargin: 20
            anchors.verticalCenter: parent.verticalCenter
            elide: Text.ElideMiddle
            font.weight: Font.DemiBold
            color: Theme.gray200
            text: view.screen.folderName
        }
    }
    Rectangle {
        id: rule
        anchors.top: up.visible ? up.bottom : bar.bottom
        x: 20
        width: parent.width - 40
        height: 1
        color: "#2C3654"
    }

    ListView {
        id: list
        objectName: "fileChooserEntries"
        anchors.top: rule.bottom
        anchors.bottom: saveArea.top
        width: parent.width
        clip: true
        model: view.screen.entries

        delegate: SafeTapGestureDetector {
            id: entry
            required property int index
            required property string name
            required property bool isFolder
            required property string detail
            objectName: "fileChooserEntry_" + name
            accessibleName: name
            width: list.width
            height: Math.max(56, texts.height + 12)
            action: () => view.screen.openEntry(entry.index)

            CustomImageView {
                id: icon
                x: 20
                anchors.verticalCenter: parent.verticalCenter
                svgPath: entry.isFolder ? "assets/images/icons/folder.svg" : "assets/images/icons/file.svg"
                imageWidth: 24
                imageHeight: 24
                color: entry.isFolder ? "#FFC107" : "#57B5F7"
            }
            Column {
                id: texts
                anchors.left: icon.right
                anchors.leftMargin: 16
                anchors.right: parent.right
                anchors.rightMargin: 20
                anchors.verticalCenter: parent.verticalCenter
                spacing: 2

                StandardText {
                    width: parent.width
                    elide: Text.ElideMiddle
                    font.pixelSize: 15
                    color: Theme.gray200
                    text: entry.name
                }
                StandardText {
                    visible: entry.detail.length > 0
                    width: parent.width
                    wrapMode: Text.Wrap
                    font.pixelSize: 12
                    color: "#8A93AE"
                    text: entry.detail
                }
            }
        }

        StandardText {
            anchors.centerIn: parent
            visible: list.count === 0
            color: "#8A93AE"
            text: Strings.get("empty_folder")
        }
    }

    Rectangle {
        id: saveArea
        anchors.bottom: parent.bottom
        width: parent.width
        height: view.screen.saving ? saveColumn.implicitHeight + 32 : 0
        visible: view.screen.saving
        color: "#1D2031"

        Column {
            id: saveColumn
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.margins: 16
            spacing: 12

            CustomTextFormField {
                id: name
                objectName: "fileChooserName"
                width: parent.width
                hintText: Strings.get("file_name")
                text: view.screen.fileName
                onChanged: (text) => view.screen.fileName = text
            }
            ZelvoButton {
                objectName: "fileChooserSave"
                anchors.horizontalCenter: parent.horizontalCenter
                buttonWidth: parent.width
                text: Strings.get("save")
                primary: true
                isEnabled: view.screen.canSave
                opacity: isEnabled ? 1 : 0.5
                tapAction: () => view.screen.save()
            }
        }
    }
}
