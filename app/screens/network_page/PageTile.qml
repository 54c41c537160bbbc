// One action tile of the network page: icon top-left (a spinner while the page is busy), label
// bottom-left, a blue gradient at full strength once the page shows its hubs.
import QtQuick
import Zelvomesh
import Zelvomesh.Theme
import Zelvomesh.Widgets
import Zelvomesh.Screens.NetworkPage

AnimatedButton {
    id: tile
    required property ZelvomeshPage page
    property string icon: ""
    property real iconSize: 25
    property string label: ""
    // The amber "ON" badge.
    property bool badge: false

    readonly property real strength: !page.loading && page.hasHubs ? 1 : 0.2
    buttonWidth: 110
    buttonHeight: 90
    radius: 12
    isEnabled: page.tilesEnabled
    text: ""
    Accessible.name: label
    gradientColors: [Qt.rgba(0.16, 0.42, 0.95, strength), Qt.rgba(0.05, 0.22, 0.62, strength)]

    // The tile's own content, so it scales with the press and a disabled tile is not drawn grey.
    childInsideContent: Component {
        Item {
            width: tile.buttonWidth
            height: tile.buttonHeight
            Item {
                id: iconBox
                x: 12
                y: 12
                width: tile.iconSize
                height: tile.iconSize
                CustomImageView {
                    anchors.fill: parent
                    visible: !tile.page.busy
                    svgPath: tile.icon.endsWith("svg") ? tile.icon : ""
                    imagePath: tile.icon.endsWith("svg") ? "" : tile.icon
                    imageWidth: tile.iconSize
                    imageHeight: tile.iconSize
                }
                ProgressSpinner {
                    anchors.centerIn: parent
                    visible: tile.page.busy
                    width: 16
                    height: 16
                    strokeWidth: 2
                }
            }
            // Two lines below the icon; a label too long for them is set smaller.
            StandardText {
                x: 12
                anchors.bottom: parent.bottom
                anchors.bottomMargin: 8
                width: parent.width - 16
                height: parent.height - iconBox.y - iconBox.height - 12
                verticalAlignment: Text.AlignBottom
                // Whole words only: a word too long for the tile shrinks the label instead of breaking.
                wrapMode: Text.WordWrap
                fontSizeMode: Text.Fit
                minimumPixelSize: 9
                font.pixelSize: 14 * 0.9
                font.weight: Font.DemiBold
                text: tile.label
            }
            Rectangle {
                visible: tile.badge
                anchors.top: parent.top
                anchors.right: parent.right
                anchors.margins: 8
                width: 30
                height: 18
                radius: 9
                color: Theme.amber
                StandardText {
                    anchors.centerIn: parent
                    font.pixelSize: 10
                    font.weight: Font.Bold
                    color: "black"
                    text: "ON"
                }
            }
        }
    }
}
