// A page body that only shows a light-grey spinner in its centre.
import QtQuick
import Zelvomesh
import Zelvomesh.Theme
import Zelvomesh.Widgets

Item {
    anchors.fill: parent
    ProgressSpinner {
        anchors.centerIn: parent
        opacity: 0.5
        trackColor: "transparent"
        indicatorColor: Theme.gray200
    }
}
