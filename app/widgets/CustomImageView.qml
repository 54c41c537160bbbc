// An image from an SVG asset or, failing that, a picture asset, drawn at its width and height
// with a fit and an optional tint; nothing (and no space) without either.
import QtQuick
import Zelvomesh

Item {
    id: view
    property string svgPath: ""
    property string imagePath: ""
    property real imageWidth: -1
    property real imageHeight: -1
    property color color: "transparent"
    property int fit: Image.Stretch
    // Qt.AlignLeft | Qt.AlignTop and so on; 0 for none.
    property int alignment: 0

    readonly property string assetName: svgPath !== "" ? svgPath : imagePath
    visible: assetName !== ""
    implicitWidth: visible ? (imageWidth >= 0 ? imageWidth : image.implicitWidth) : 0
    implicitHeight: visible ? (imageHeight >= 0 ? imageHeight : image.implicitHeight) : 0
    width: alignment !== 0 && parent ? parent.width : implicitWidth
    height: alignment !== 0 && parent ? parent.height : implicitHeight

    Image {
        id: image
        width: view.implicitWidth
        height: view.implicitHeight
        x: (view.alignment & Qt.AlignRight) ? view.width - width
           : (view.alignment & Qt.AlignHCenter) || view.alignment === Qt.AlignCenter ? (view.width - width) / 2 : 0
        y: (view.alignment & Qt.AlignBottom) ? view.height - height
           : (view.alignment & Qt.AlignVCenter) || view.alignment === Qt.AlignCenter ? (view.height - height) / 2 : 0
        fillMode: view.fit
        sourceSize.width: view.imageWidth > 0 ? view.imageWidth : undefined
        sourceSize.height: view.imageHeight > 0 ? view.imageHeight : undefined
        source: view.assetName === "" ? ""
                : view.color.a > 0 ? "image://tinted/" + String(view.color).replace("#", "") + "/" + Assets.url(view.assetName)
                : Assets.url(view.assetName)
    }
}
