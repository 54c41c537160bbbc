// The region list: the recents, quick-start and standard sections, each a header band over its
// country groups; a group of one region is a tile, a group of several an expandable entry.
import QtQuick
import Zelvomesh
import Zelvomesh.Theme
import Zelvomesh.Widgets
import Zelvomesh.Screens.PrivateServer

ListView {
    id: list
    required property ZelvoVPNScreen screen
    objectName: "regionList"
    clip: true
    model: list.screen.groups
    header: Item { width: 1; height: 4 }
    footer: Item { width: 1; height: 8 }

    section.property: "section"
    section.delegate: Item {
        id: header
        required property string section
        width: list.width
        height: band.height + 4 + (section === "recents" ? 0 : 8)
        Rectangle {
            id: band
            y: header.section === "recents" ? 0 : 8
            width: parent.width
            height: 40
            color: Qt.rgba(0x49 / 255, 0xC5 / 255, 0xC3 / 255, 0.4)
            CustomImageView {
                id: icon
                x: 16
                anchors.verticalCenter: parent.verticalCenter
                svgPath: header.section === "recents" ? "assets/images/icons/history.svg"
                         : header.section === "quick_start" ? "assets/images/icons/fast_forward.svg"
                         : "assets/images/icons/play_arrow.svg"
                imageWidth: 20
                imageHeight: 20
            }
            StandardText {
                anchors.left: icon.right
                anchors.leftMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                font.pixelSize: 16
                font.weight: Font.Medium
                color: "white"
                text: Strings.get(header.section)
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
            SafeTapGestureDetector {
                objectName: "clearRecents"
                visible: header.section === "recents"
                accessibleName: Strings.get("clear_recents")
                anchors.right: parent.right
                width: 40
                height: 40
                action: () => list.screen.tapClearRecents()
                CustomImageView {
                    anchors.centerIn: parent
                    svgPath: "assets/images/icons/more_vert.svg"
                    imageWidth: 20
                    imageHeight: 20
                }
            }
        }
    }

    delegate: Item {
        id: tile
        required property string section
        required property string title
        required property string subtitle
        required property url flag
        required property var regions
        required property int regionCount
        required property int index
        property bool expanded: false
        width: list.width
        height: card.height + 8

        Rectangle {
            id: card
            x: 8
            y: 4
            width: parent.width - 16
            height: head.height + (tile.expanded ? rows.height : 0)
            radius: 12
            color: "#1D2031"
            clip: true

            SafeTapGestureDetector {
                id: head
                objectName: "region-" + tile.section + "-" + tile.index
                accessibleName: tile.title
                width: parent.width
                height: 64
                action: () => tile.regionCount === 1 ? list.screen.tapRegion(tile.regions[0].regionName)
                                                     : (tile.expanded = !tile.expanded)
                Image {
                    id: flagImage
                    x: 16
                    anchors.verticalCenter: parent.verticalCenter
                    width: 32
                    height: 32
                    sourceSize.width: 64
                    source: tile.flag
                }
                Column {
                    anchors.left: flagImage.right
                    anchors.leftMargin: 16
                    anchors.right: chevron.left
                    anchors.verticalCenter: parent.verticalCenter
                    StandardText {
                        width: parent.width
                        elide: Text.ElideRight
                        font.pixelSize: 16
                        font.weight: Font.DemiBold
                        color: "white"
                        text: tile.title
                    }
                    StandardText {
                        visible: tile.regionCount === 1
                        width: parent.width
                        elide: Text.ElideRight
                        font.weight: Font.Light
                        color: "white"
                        text: tile.subtitle
                    }
                }
                CustomImageView {
                    id: chevron
                    anchors.right: parent.right
                    anchors.rightMargin: 16
                    anchors.verticalCenter: parent.verticalCenter
                    visible: tile.regionCount > 1
                    svgPath: "assets/images/icons/expand_more.svg"
                    imageWidth: 24
                    imageHeight: 24
                    color: "#FFBD59"
                    rotation: tile.expanded ? 180 : 0
                }
            }

            Column {
                id: rows
                anchors.top: head.bottom
                width: parent.width
                Repeater {
                    model: tile.regionCount > 1 ? tile.regions : []
                    delegate: SafeTapGestureDetector {
                        required property var modelData
                        required property int index
                        objectName: "region-" + tile.section + "-" + tile.index + "-" + index
                        accessibleName: modelData.label
                        width: rows.width
                        height: 44
                        action: () => list.screen.tapRegion(modelData.regionName)
                        StandardText {
                            x: 64
                            anchors.verticalCenter: parent.verticalCenter
                            color: "white"
                            text: modelData.label
                        }
                    }
                }
            }
        }
    }
}
