// The expiry's date: a month grid between the earliest and the latest date.
import QtQuick
import QtQuick.Controls.Basic
import Zelvomesh
import Zelvomesh.Theme
import Zelvomesh.Widgets
import Zelvomesh.Screens.Keys

Item {
    id: view
    required property ExpiryDatePicker screen

    component NavButton: SafeTapGestureDetector {
        id: nav
        property string iconPath: ""
        property bool enabledNav: true
        // Disabled as an item, so assistive technology reads it so and no tap reaches it.
        enabled: enabledNav
        width: 40
        height: 40
        delay: 0
        opacity: enabledNav ? 1 : 0.3
        CustomImageView {
            anchors.centerIn: parent
            svgPath: nav.iconPath
            imageWidth: 18
            imageHeight: 18
            color: "#F1F0F1"
        }
    }

    Rectangle {
        anchors.centerIn: parent
        width: Math.min(parent.width - 32, 340)
        height: column.implicitHeight + 16
        radius: 24
        color: "#1E293B"

        Column {
            id: column
            x: 16
            y: 16
            width: parent.width - 32

            StandardText {
                color: "#99F1F0F1"
                font.pixelSize: 12
                text: Strings.get("expiration_date")
            }
            StandardText {
                objectName: "pickedDateText"
                topPadding: 4
                bottomPadding: 12
                color: "#F1F0F1"
                font.pixelSize: 24
                font.weight: Font.DemiBold
                text: view.screen.selectedText
            }
            Rectangle { width: parent.width; height: 1; color: "#33F1F0F1" }
            Item {
                width: parent.width
                height: 44
                StandardText {
                    objectName: "monthTitleText"
                    anchors.verticalCenter: parent.verticalCenter
                    color: "#F1F0F1"
                    font.pixelSize: 14
                    font.weight: Font.DemiBold
                    text: view.screen.monthTitle
                }
                Row {
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    NavButton {
                        objectName: "previousMonthButton"
                        iconPath: "assets/images/icons/arrow_back.svg"
                        accessibleName: Strings.get("previous_month")
                        enabledNav: view.screen.canGoBack
                        action: () => view.screen.previousMonth()
                    }
                    NavButton {
                        objectName: "nextMonthButton"
                        iconPath: "assets/images/icons/arrow_forward.svg"
                        accessibleName: Strings.get("next_month")
                        enabledNav: view.screen.canGoForward
                        action: () => view.screen.nextMonth()
                    }
                }
            }
            DayOfWeekRow {
                width: parent.width
                locale: grid.locale
                delegate: StandardText {
                    required property string shortName
                    horizontalAlignment: Text.AlignHCenter
                    color: "#99F1F0F1"
                    font.pixelSize: 12
                    // Some languages' short names ("dom.") are wider than a day's cell at 300 px.
                    fontSizeMode: Text.HorizontalFit
                    minimumPixelSize: 8
                    text: shortName
                }
            }
            MonthGrid {
                id: grid
                objectName: "expiryMonthGrid"
                width: parent.width
                locale: Qt.locale(view.screen.localeName)
                year: view.screen.shownYear
                month: view.screen.shownMonth
                delegate: Item {
                    id: cell
                    required property int year
                    required property int month
                    required property int day
                    readonly property bool inMonth: month === grid.month
                    readonly property bool selectable: inMonth && view.screen.selectable(year, month, day)
                    readonly property bool selected: inMonth && view.screen.selectedKey === view.screen.dayKey(year, month, day)
                    implicitWidth: 36
                    implicitHeight: 36
                    objectName: inMonth ? "day_" + view.screen.dayKey(year, month, day) : ""
                    // A day that cannot be chosen is a disabled item, as the tree then reads it.
                    enabled: selectable
                    Accessible.role: Accessible.Button
                    Accessible.name: view.screen.dayName(cell.year, cell.month, cell.day)
                    Accessible.ignored: !cell.inMonth
                    Accessible.onPressAction: if (cell.selectable) view.screen.select(cell.year, cell.month, cell.day)
                    Rectangle {
                        anchors.centerIn: parent
                        width: 34
                        height: 34
                        radius: 17
                        color: cell.selected ? "#49C5C3" : "transparent"
                    }
                    StandardText {
                        anchors.centerIn: parent
                        color: cell.selected ? "#10172A" : "#F1F0F1"
                        opacity: cell.inMonth ? (cell.selectable ? 1 : 0.3) : 0
                        font.pixelSize: 13
                        text: cell.day
                    }
                    TapArea {
                        anchors.fill: parent
                        onTapped: view.screen.select(cell.year, cell.month, cell.day)
                    }
                }
            }
            Row {
                anchors.right: parent.right
                height: 48
                spacing: 8
                SafeTapGestureDetector {
                    objectName: "dateCancelButton"
                    width: 88
                    height: 40
                    delay: 0
                    accessibleName: Strings.get("cancel")
                    action: () => view.screen.cancel()
                    StandardText { anchors.centerIn: parent; color: "#49C5C3"; text: Strings.get("cancel") }
                }
                SafeTapGestureDetector {
                    objectName: "dateOkButton"
                    width: 64
                    height: 40
                    delay: 0
                    accessibleName: Strings.get("ok")
                    action: () => view.screen.confirm()
                    StandardText { anchors.centerIn: parent; color: "#49C5C3"; font.weight: Font.DemiBold; text: Strings.get("ok") }
                }
            }
        }
    }
}
