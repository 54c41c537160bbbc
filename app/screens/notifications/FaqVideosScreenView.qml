// The help-video list: one entry per video, each a play icon with its title, separated by thin
// lines; a tap plays the video.
import QtQuick
import Zelvomesh
import Zelvomesh.Theme
import Zelvomesh.Widgets
import Zelvomesh.Screens.Notifications

Rectangle {
    id: view
    required property FaqVideosScreen screen
    color: "#10172A"

    StandardCentralizedAppBar {
        id: bar
        color: "#10172A"
        title: Strings.get("faq_videos_2")
        leadingWidget: Component { BackButtonWithIcon { screen: view.screen } }
    }

    Column {
        id: list
        anchors.top: bar.bottom
        anchors.topMargin: 8
        width: parent.width

        Repeater {
            model: view.screen.entries
            delegate: Column {
                id: entry
                required property var modelData
                required property int index
                width: list.width

                SafeTapGestureDetector {
                    objectName: "faqVideo_" + entry.modelData.index
                    accessibleName: Strings.get(entry.modelData.textKey)
                    width: parent.width
                    height: Math.max(56, label.implicitHeight + 24)
                    action: () => view.screen.openEntry(entry.modelData.index)

                    CustomImageView {
                        id: icon
                        x: 20
                        anchors.verticalCenter: parent.verticalCenter
                        svgPath: "assets/images/icons/play_arrow.svg"
                        imageWidth: 28
                        imageHeight: 28
                        color: "#57B5F7"
                    }
                    StandardText {
                        id: label
                        anchors.left: icon.right
                        anchors.leftMargin: 16
                        anchors.right: parent.right
                        anchors.rightMargin: 20
                        anchors.verticalCenter: parent.verticalCenter
                        wrapMode: Text.Wrap
                        font.pixelSize: 15
                        color: Theme.gray200
                        text: Strings.get(entry.modelData.textKey)
                    }
                }
                Rectangle {
                    visible: entry.index < view.screen.entries.length - 1
                    x: 20
                    width: parent.width - 40
                    height: 1
                    color: "#2C3654"
                }
            }
        }
    }
}
