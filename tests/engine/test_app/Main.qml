import QtQuick

Rectangle {
    color: "#ff0000"
}
