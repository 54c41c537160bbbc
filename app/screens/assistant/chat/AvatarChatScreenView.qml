// The assistant's chat: the mascot over the typed answers, the suggestion chips, the thinking
// row and the input with its send button; the back arrow over everything.
import QtQuick
import QtQuick.Controls.Basic
import Zelvomesh
import Zelvomesh.Theme
import Zelvomesh.Widgets
import Zelvomesh.Screens.AssistantWidgets
import Zelvomesh.Screens.AssistantChat

Rectangle {
    id: view
    required property AvatarChatScreen screen
    color: "#1E192C"

    Connections {
        target: view.screen
        function onInputUnfocusRequested() { input.focus = false; view.forceActiveFocus() }
    }

    Column {
        id: body
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: bottomBar.top
        anchors.bottomMargin: 8

        // Clear of the back arrow when the mascot is hidden.
        Item { id: topSpace; width: 1; height: mascot.visible ? 24 : 64 }
        ZelvoAnimationWidget {
            id: mascot
            objectName: "chatMascot"
            visible: !view.screen.isInputFocused
            width: parent.width
            height: visible ? 180 : 0
            controller: view.screen.zelvoController
            onBigLaugh: view.screen.onMascotLaugh()
            onRelease: view.screen.onMascotReleased()
        }
        ZelvoMarkdownTypewriter {
            objectName: "chatTypewriter"
            width: parent.width
            height: body.height - topSpace.height - mascot.height - (chipsArea.visible ? chipsArea.height : 0)
                    - (thinkingRow.visible ? thinkingRow.height : 0)
            leftPadding: 16
            rightPadding: 16
            topPadding: 8
            bottomPadding: 8
            controller: view.screen.typewriter
            charactersPerSecond: 120
            fontSize: 20
            showFades: true
            onLinkTap: target => view.screen.onLinkTap(target)
        }
        ChatSuggestionChips {
            id: chipsArea
            objectName: "suggestionChips"
            width: parent.width
            visible: view.screen.suggestions.length > 0 && !view.screen.isInputFocused
            screen: view.screen
        }
        Row {
            id: thinkingRow
            objectName: "thinkingRow"
            visible: view.screen.isProcessing
            x: 16
            height: 32
            spacing: 10
            ProgressSpinner {
                width: 20
                height: 20
                strokeWidth: 3
                trackColor: "#4A4560"
                indicatorColor: "#F28C28"
                anchors.verticalCenter: parent.verticalCenter
            }
            StandardText {
                anchors.verticalCenter: parent.verticalCenter
                text: Strings.get("zelvo_thinking")
                font.pixelSize: 14
                font.italic: true
                color: "#D7D3E6"
            }
        }
    }

    BackButtonWithIcon {
        x: 8
        y: 8
        color: "white"
        screen: view.screen
        tapAction: () => view.screen.onBack()
    }

    // Moves up with an on-screen keyboard, where there is one.
    Rectangle {
        id: bottomBar
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.bottomMargin: Qt.inputMethod.visible ? Qt.inputMethod.keyboardRectangle.height : 0
        height: inputBox.height + 24
        color: "#262038"

        Rectangle {
            id: inputBox
            anchors.left: parent.left
            anchors.leftMargin: 16
            anchors.right: sendButton.left
            anchors.rightMargin: 10
            anchors.verticalCenter: parent.verticalCenter
            // One or two lines; more scroll inside the box's padding, never over its edge.
            height: Math.min(input.implicitHeight, 46) + 16
            radius: 22
            color: Theme.blueGray40033
            opacity: view.screen.isProcessing ? 0.5 : 1

            Flickable {
                id: inputScroll
                anchors.fill: parent
                anchors.topMargin: 8
                anchors.bottomMargin: 8
                contentWidth: width
                contentHeight: input.implicitHeight
                clip: true
                boundsBehavior: Flickable.StopAtBounds

                TextArea {
                    id: input
                    objectName: "chatInput"
                    width: inputScroll.width
                    enabled: !view.screen.isProcessing
                    wrapMode: TextEdit.Wrap
                    padding: 4
                    leftPadding: 16
                    rightPadding: 16
                    font.family: Theme.montserrat
                    font.pixelSize: 15
                    color: "white"
                    // The control's own hint would be cut off in a narrow window: the one shown
                    // below is set smaller to fit.
                    placeholderText: Strings.get("ask_zelvo_something")
                    placeholderTextColor: "transparent"
                    inputMethodHints: Qt.ImhMultiLine
                    background: null
                    text: view.screen.inputText
                    Accessible.name: Strings.get("ask_zelvo_something")
                    onTextChanged: if (view.screen.inputText !== text) view.screen.inputText = text
                    onActiveFocusChanged: view.screen.setInputFocused(activeFocus)
                    onCursorRectangleChanged: inputScroll.contentY = Math.max(0, cursorRectangle.y + cursorRectangle.height + bottomPadding - inputScroll.height)
                    // Return sends; Shift+Return starts a second line.
                    Keys.onReturnPressed: (event) => {
                        if (event.modifiers & Qt.ShiftModifier) {
                            event.accepted = false
                        } else {
                            view.screen.onSendMessage()
                            event.accepted = true
                        }
                    }
                    Keys.onEnterPressed: (event) => { view.screen.onSendMessage(); event.accepted = true }
                    StandardText {
                        x: input.leftPadding
                        y: input.topPadding
                        width: input.width - input.leftPadding - input.rightPadding
                        height: input.height - input.topPadding - input.bottomPadding
                        visible: input.length === 0 && input.preeditText === ""
                        fontSizeMode: Text.HorizontalFit
                        minimumPixelSize: 9
                        font.pixelSize: input.font.pixelSize
                        color: "#9A95AC"
                        text: input.placeholderText
                    }
                }
            }
        }

        Rectangle {
            id: sendButton
            objectName: "sendButton"
            anchors.right: parent.right
            anchors.rightMargin: 16
            anchors.verticalCenter: parent.verticalCenter
            width: 44
            height: 44
            radius: 22
            color: view.screen.isProcessing ? "#4A4560" : "#F28C28"
            Accessible.role: Accessible.Button
            Accessible.name: Strings.get("send")
            Accessible.onPressAction: view.screen.onSendMessage()

            CustomImageView {
                anchors.centerIn: parent
                svgPath: "assets/images/icons/send.svg"
                imageWidth: 20
                imageHeight: 20
                color: "white"
            }
            TapArea {
                anchors.fill: parent
                enabled: !view.screen.isProcessing
                onTapped: view.screen.onSendMessage()
            }
        }
    }
}
