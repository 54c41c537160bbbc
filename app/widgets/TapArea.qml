// A MouseArea whose `tapped` is a press that ended without moving beyond the platform's drag
// distance: a drag over a row of controls presses none of them.
import QtQuick

MouseArea {
    signal tapped(var mouse)
    // The press moved beyond the drag distance; it stays a drag until it ends.
    property bool dragged: false
    property point pressedAt

    onPressed: (mouse) => { pressedAt = Qt.point(mouse.x, mouse.y); dragged = false }
    onPositionChanged: (mouse) => {
        if (pressed && !dragged && Math.max(Math.abs(mouse.x - pressedAt.x), Math.abs(mouse.y - pressedAt.y))
                > Qt.styleHints.startDragDistance)
            dragged = true
    }
    onClicked: (mouse) => { if (!dragged) tapped(mouse) }
}
