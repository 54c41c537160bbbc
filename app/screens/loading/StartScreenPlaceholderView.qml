// PLACEHOLDER view of the start screen (it moves on to the tab container at once).
import QtQuick
import Zelvomesh.Theme
import Zelvomesh.Screens.Loading

Rectangle {
    id: view
    required property StartScreenPlaceholder screen
    color: Theme.gray900
}
