// The settings: the app bar with the notification bell, the list of items and the version
// footer, whose long press asks for the support access code.
import QtQuick
import QtQuick.Controls.Basic
import Zelvomesh
import Zelvomesh.Theme
import Zelvomesh.Widgets
import Zelvomesh.Screens.Settings

Rectangle {
    id: view
    required property SettingsScreen screen
    color: "#10172A"

    component Separator: Rectangle {
        x: 20
        width: (parent ? parent.width : 400) - 40
        height: 1
        color: "#1F2A44"
    }

    StandardCentralizedAppBar {
        id: bar
        color: "#10172A"
        title: Strings.get("settings")
        leadingWidget: view.screen.showBackButton ? backArrow : null

        SafeTapGestureDetector {
            objectName: "notificationBell"
            accessibleName: Strings.get("notifications")
            width: 52
            height: 52
            action: () => view.screen.showNotifications()
            CustomImageView {
                anchors.centerIn: parent
                svgPath: "assets/images/icons/bell.svg"
                imageWidth: 24
                imageHeight: 24
                color: "#F1F0F1"
            }
            Rectangle {
                objectName: "notificationBadge"
                visible: view.screen.unreadCount > 0
                x: 27
                y: 10
                width: Math.max(18, badgeText.implicitWidth + 8)
                height: 18
                radius: 9
                color: "#DE3745"
                StandardText {
                    id: badgeText
                    anchors.centerIn: parent
                    font.pixelSize: 11
                    font.weight: Font.Bold
                    text: String(view.screen.unreadCount)
                }
            }
        }
    }
    Component {
        id: backArrow
        BackButtonWithIcon { screen: view.screen }
    }

    Flickable {
        id: list
        objectName: "settingsList"
        anchors.top: bar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: footer.top
        contentHeight: items.implicitHeight
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        Column {
            id: items
            width: list.width
            topPadding: 8

            SettingsItem {
                objectName: "settingsItem_leave"
                iconPath: "assets/images/icons/exit.svg"
                iconColor: "#FF6B6B"
                text: Strings.get("leave_this_zelvo_network")
                action: () => view.screen.showLeaveNetwork()
            }
            Separator {}
            SettingsItem {
                objectName: "settingsItem_defaultTab"
                iconPath: "assets/images/icons/tab.svg"
                text: Strings.get("default_tab_on_startup")
                value: Strings.get(view.screen.defaultTabKey)
                action: () => view.screen.showDefaultTabDialog()
            }
            Separator {}
            SettingsItem {
                objectName: "settingsItem_onboarding"
                iconPath: "assets/images/icons/replay.svg"
                text: Strings.get("interactive_onboarding")
                action: () => view.screen.showInteractiveOnboardingDialog()
            }
            Separator {}
            SettingsItem {
                objectName: "settingsItem_profileTransfer"
                iconPath: "assets/images/icons/swap.svg"
                text: Strings.get("zelvo_profile_transfer")
                action: () => view.screen.callZelvoProfileTransfer()
            }
            Separator {}
            SettingsItem {
                objectName: "settingsItem_trenvikKeys"
                visible: view.screen.isNetworkAdmin
                iconPath: "assets/images/icons/key.svg"
                text: Strings.get("trenvik_keys")
                action: () => view.screen.callCertificateList()
            }
            Separator { visible: view.screen.isNetworkAdmin }
            SettingsItem {
                objectName: "settingsItem_log"
                visible: view.screen.showLog
                iconPath: "assets/images/icons/terminal.svg"
                iconColor: "#FFBD59"
                text: Strings.get("show_pvt_log")
                action: () => view.screen.showLogScreen()
            }
            Separator { visible: view.screen.showLog }
            SettingsItem {
                objectName: "settingsItem_orvellaPass"
                iconPath: "assets/images/icons/ticket.svg"
                text: Strings.get("orvella_pass")
                subtitle: Strings.get("scan_orvella_code")
                action: () => view.screen.showOrvellaPassModal()
            }
            Separator {}
            SettingsItem {
                objectName: "settingsItem_privacy"
                iconPath: "assets/images/icons/shield.svg"
                text: Strings.get("terms_of_use_privacy_policy")
                action: () => view.screen.openPrivacyPolicy()
            }
            Separator {}
            SettingsItem {
                objectName: "settingsItem_faqVideos"
                iconPath: "assets/images/icons/video.svg"
                text: Strings.get("faq_videos")
                action: () => view.screen.openFaqVideos()
            }
            Separator {}
            SettingsItem {
                objectName: "settingsItem_help"
                iconPath: "assets/images/icons/help.svg"
                text: Strings.get("need_help")
                action: () => view.screen.tapNeedHelp()
            }
            Separator {}
            SettingsItem {
                objectName: "settingsItem_quit"
                iconPath: "assets/images/icons/power.svg"
                iconColor: "#FF6B6B"
                text: Strings.get("quit_zelvo_mesh")
                action: () => view.screen.tapQuit()
            }
        }
    }

    Item {
        id: footer
        objectName: "versionFooter"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: 44
        Accessible.role: Accessible.StaticText
        Accessible.name: view.screen.versionText

        StandardText {
            anchors.centerIn: parent
            color: Theme.whiteAt60Percent
            font.pixelSize: 12
            text: view.screen.versionText
        }
        MouseArea {
            anchors.fill: parent
            onPressAndHold: view.screen.updateShowLog()
        }
    }
}
