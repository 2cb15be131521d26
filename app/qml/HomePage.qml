import QtQuick 2.15
import Styles 1.0
import QmlComponents 1.0
import QmlInternalPages 1.0

// Stands in for the home screen until it exists: who is signed in, and signing out.
PageBase {
    id: page

    property var appController
    property var bookController
    property var userController
    property var updateController
    readonly property bool rtl: appController ? appController.isRtl : false

    Column {
        anchors.centerIn: parent
        spacing: 20

        BodyText {
            objectName: "userName"
            anchors.horizontalCenter: parent.horizontalCenter
            color: Style.activePalette.black
            font.pixelSize: Style.xLargeTextSize
            text: page.userController ? page.userController.userData.name : ""
        }

        PrimaryButton {
            objectName: "logOutButton"
            anchors.horizontalCenter: parent.horizontalCenter
            text: qsTr("Log Out")
            onLazyClicked: page.userController.logOut()
        }
    }
}
