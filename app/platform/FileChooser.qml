// The desktop services' open or save dialog; C++ sets the request and opens it.
import QtQuick
import QtQuick.Dialogs

FileDialog {
    property bool save: false
    property string fileType

    fileMode: save ? FileDialog.SaveFile : FileDialog.OpenFile
    nameFilters: fileType.length > 0 ? [fileType.toUpperCase() + " (*." + fileType + ")"] : []
    defaultSuffix: fileType
}
