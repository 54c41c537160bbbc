// The view of a route, given its screen as the required property `screen`.
import QtQuick
import Zelvomesh

Loader {
    id: loader
    property Route route

    function load() {
        if (route && route.screen)
            setSource(route.view, { "screen": route.screen })
        else
            source = ""
    }
    onRouteChanged: load()
    Component.onCompleted: load()
}
