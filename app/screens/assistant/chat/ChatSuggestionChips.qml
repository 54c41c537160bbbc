// The suggestion chips under their label: a horizontal list of columns, each with two chips.
import QtQuick
import Zelvomesh
import Zelvomesh.Theme
import Zelvomesh.Widgets
import Zelvomesh.Screens.AssistantChat

Column {
    id: chips
    required property AvatarChatScreen screen
    spacing: 6

    StandardText {
        x: 16
        text: Strings.get("suggestions_label")
        font.pixelSize: 13
        color: "#B8B3C9"
    }

    ListView {
        objectName: "suggestionList"
        width: chips.width
        height: 88
        orientation: ListView.Horizontal
        spacing: 8
        leftMargin: 16
        rightMargin: 16
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        model: chips.screen.suggestionColumns
        delegate: Column {
            id: column
            required property var modelData
            spacing: 8
            Repeater {
                model: column.modelData
                delegate: ChatStyleAnimatedButton {
                    id: chip
                    required property string modelData
                    objectName: "suggestionChip"
                    buttonHeight: 40
                    buttonWidth: Math.min(metrics.advanceWidth + 32, chips.width - 48)
                    buttonFontSize: 13
                    radius: 20
                    text: modelData
                    action: () => chips.screen.onSuggestionTap(chip.modelData)
                    TextMetrics {
                        id: metrics
                        font.family: Theme.montserrat
                        font.weight: Font.DemiBold
                        font.pixelSize: 13
                        text: chip.modelData
                    }
                }
            }
        }
    }
}
