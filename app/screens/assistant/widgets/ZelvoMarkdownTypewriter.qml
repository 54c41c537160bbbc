// Types the controller's Markdown lines with a blinking caret; a pull down at the top shows the
// history of answers. Links go to the owner through linkTap.
import QtQuick
import Zelvomesh.Theme
import Zelvomesh.Screens.AssistantWidgets

Item {
    id: root

    required property ZelvoMarkdownTypewriterController controller
    property real charactersPerSecond: 30
    property real jitter: 0.15
    property string caretText: "|"
    property int caretBlinkPeriod: 550
    property int idleBlinkCount: 12
    property real leftPadding: 0
    property real rightPadding: 0
    property real topPadding: 0
    property real bottomPadding: 0
    property int autoScrollDuration: 120
    property real blockSpacing: 16
    property real fontSize: 14
    property color textColor: "white"
    property bool showFades: true
    readonly property ZelvoMarkdownTypewriterState state: typewriter

    signal linkTap(string target)

    ZelvoMarkdownTypewriterState {
        id: typewriter
        controller: root.controller
        charactersPerSecond: root.charactersPerSecond
        jitter: root.jitter
        caretText: root.caretText
        caretBlinkPeriod: root.caretBlinkPeriod
        idleBlinkCount: root.idleBlinkCount
        blockSpacing: root.blockSpacing
        fontSize: root.fontSize
        textColor: root.textColor
        fontFamily: Theme.montserrat
        onLinkTap: target => root.linkTap(target)
        onTyped: Qt.callLater(root.scrollToEnd)
        onHistoryShown: Qt.callLater(() => flick.contentY = anchorItem.y)
        onScrollToCurrentRequested: {
            scroll.duration = 400
            scroll.easing.type = Easing.InOutQuad
            scroll.to = anchorItem.y
            scroll.restart()
        }
    }

    function scrollToEnd() {
        const end = Math.max(0, flick.contentHeight - flick.height)
        if (Math.abs(end - flick.contentY) < 1)
            return
        scroll.duration = root.autoScrollDuration
        scroll.easing.type = Easing.OutCubic
        scroll.to = end
        scroll.restart()
    }

    NumberAnimation {
        id: scroll
        target: flick
        property: "contentY"
    }

    Flickable {
        id: flick
        objectName: "typewriterScroll"
        anchors.fill: parent
        visible: !typewriter.hasTemporaryMessage
        clip: true
        contentWidth: width
        contentHeight: content.height + root.topPadding + root.bottomPadding
        boundsBehavior: Flickable.StopAtBounds
        onMovementStarted: typewriter.userScrolled()
        onMovementEnded: typewriter.userScrolled()
        onContentYChanged: if (moving) typewriter.userScrolled()
        // What appears below the view (the chat's chips) must not hide the end of the text.
        onHeightChanged: if (!typewriter.historyVisible) Qt.callLater(root.scrollToEnd)

        Column {
            id: content
            x: root.leftPadding
            y: root.topPadding
            width: flick.width - root.leftPadding - root.rightPadding

            Repeater {
                model: typewriter.history
                delegate: Text {
                    required property string html
                    required property string plain
                    required property real gap
                    width: content.width
                    Accessible.role: Accessible.StaticText
                    Accessible.name: plain
                    topPadding: gap
                    textFormat: Text.RichText
                    wrapMode: Text.Wrap
                    text: html
                    onLinkActivated: link => typewriter.activateLink(link)
                }
            }
            Item {
                id: anchorItem
                width: 1
                height: 0
            }
            Repeater {
                model: typewriter.blocks
                delegate: Text {
                    objectName: "typewriterBlock"
                    required property int index
                    required property string html
                    required property string plain
                    required property real gap
                    width: content.width
                    Accessible.role: Accessible.StaticText
                    Accessible.name: plain
                    topPadding: index === 0 && !typewriter.historyVisible ? 0 : gap
                    textFormat: Text.RichText
                    wrapMode: Text.Wrap
                    text: html
                    onLinkActivated: link => typewriter.activateLink(link)
                }
            }
            Item {
                width: 1
                height: typewriter.historyVisible ? 200 : 0
            }
        }

        PointHandler {
            id: pull
            property real lastY: 0
            onActiveChanged: lastY = point.position.y
            onPointChanged: {
                if (!active)
                    return
                typewriter.pointerMoved(point.position.y - lastY, flick.atYBeginning)
                lastY = point.position.y
            }
        }
    }

    StandardText {
        objectName: "typewriterTemporary"
        visible: typewriter.hasTemporaryMessage
        x: root.leftPadding
        y: root.topPadding
        width: parent.width - root.leftPadding - root.rightPadding
        horizontalAlignment: Text.AlignLeft
        wrapMode: Text.Wrap
        textFormat: Text.PlainText
        font.pixelSize: root.fontSize
        color: root.textColor
        text: typewriter.temporaryText
    }

    component Fade: Rectangle {
        property bool atTop: true
        width: root.width
        height: 40
        opacity: root.showFades && typewriter.historyVisible ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: 300 } }
        gradient: Gradient {
            GradientStop { position: 0; color: atTop ? "#FF1E192C" : "#001E192C" }
            GradientStop { position: 1; color: atTop ? "#001E192C" : "#FF1E192C" }
        }
    }
    Fade { anchors.top: parent.top; atTop: true }
    Fade { anchors.bottom: parent.bottom; atTop: false }
}
