import QtQuick 2.15
import QmlComponents 1.0
import JsUtilities 1.0
import Styles 1.0

// The program's version, a spinning refresh glyph while checking, and an update button when
// a newer version is there.
Item {
    id: view

    property string version
    property string updateVersion
    property bool checking: false
    // Persian digits and a mirrored row.
    property bool rtl: false

    signal performUpdateClicked()

    implicitWidth: row.implicitWidth
    implicitHeight: UiUtilities.max([versionText.implicitHeight, refresh.implicitHeight, updateButton.implicitHeight])

    Row {
        id: row
        anchors.verticalCenter: parent.verticalCenter
        spacing: 8
        layoutDirection: view.rtl ? Qt.RightToLeft : Qt.LeftToRight
        // rtl alone decides, whatever mirroring the page inherits.
        LayoutMirroring.enabled: false

        BodyText {
            id: versionText
            anchors.verticalCenter: parent.verticalCenter
            text: qsTr("Version %1").arg(JsUtils.localDigits(view.version, view.rtl))
        }
        Icon {
            id: refresh
            anchors.verticalCenter: parent.verticalCenter
            icon: "\uf021"
            visible: view.checking
            RotationAnimation on rotation {
                running: view.checking && Style.motion.animated
                loops: Animation.Infinite
                from: 0
                to: 360
                duration: Style.motion.versionSpin
            }
        }
        PrimaryButton {
            id: updateButton
            objectName: "updateButton"
            anchors.verticalCenter: parent.verticalCenter
            sizeType: PrimaryButton.Small
            text: qsTr("Update to %1").arg(JsUtils.localDigits(view.updateVersion, view.rtl))
            width: view.updateVersion !== "" ? implicitWidth : 0
            visible: width > 0
            clip: true
            onClicked: view.performUpdateClicked()

            Behavior on width { NumberAnimation { duration: Style.motion.travel } }
        }
    }
}
