import QtQuick 2.15
import QmlComponents 1.0
import Styles 1.0

// A feedback button with an advice bubble that closes by itself.
Item {
    id: feedback

    property bool showAdvise: true
    property bool rtl: false
    readonly property alias dialog: dialog

    implicitWidth: Math.max(button.implicitWidth, advice.visible ? advice.width : 0)
    implicitHeight: button.implicitHeight + (advice.visible ? advice.height + 8 : 0)

    SecondaryButton {
        id: button
        objectName: "feedbackButton"
        sizeType: PrimaryButton.Small
        text: qsTr("Give a feedback")
        onClicked: {
            wizard.currentIndex = 0
            dialog.open()
        }
    }

    Rectangle {
        id: advice
        objectName: "advice"
        anchors.top: button.bottom
        anchors.topMargin: 8
        visible: feedback.showAdvise
        width: adviceRow.implicitWidth + 24
        height: adviceRow.implicitHeight + 16
        radius: 16
        color: Style.activePalette.white

        Row {
            id: adviceRow
            anchors.centerIn: parent
            spacing: 8
            layoutDirection: feedback.rtl ? Qt.RightToLeft : Qt.LeftToRight
            // rtl alone decides, whatever mirroring the page inherits.
            LayoutMirroring.enabled: false
            BodyText {
                anchors.verticalCenter: parent.verticalCenter
                width: Math.min(implicitWidth, 260)
                wrapMode: Text.Wrap
                text: qsTr("Your feedback helps us to shape the future of this app.")
            }
            AutoIconButton {
                objectName: "adviceClose"
                anchors.verticalCenter: parent.verticalCenter
                icon: "\uf00d"
                duration: Style.motion.adviceShown
                normalColor: "transparent"
                onClicked: feedback.showAdvise = false
            }
        }
    }

    Dialog {
        id: dialog
        objectName: "feedbackDialog"
        width: 360
        height: 320

        Wizard {
            id: wizard
            anchors.fill: parent

            Component {
                Column {
                    spacing: 8
                    LayoutMirroring.enabled: feedback.rtl
                    BodyText { text: qsTr("What is it about?"); color: Style.activePalette.bodyText }
                    Repeater {
                        model: [qsTr("Reading books"), qsTr("My library"), qsTr("Signing in"), qsTr("Something else")]
                        SecondaryButton {
                            sizeType: PrimaryButton.Small
                            text: modelData
                            onClicked: wizard.currentIndex = 1
                        }
                    }
                }
            }
            Component {
                Column {
                    spacing: 12
                    TextArea { width: 320; height: 180; rtl: feedback.rtl; placeholderText: qsTr("Your feedback") }
                    PrimaryButton {
                        sizeType: PrimaryButton.Small
                        text: qsTr("Submit")
                        onClicked: dialog.accept()
                    }
                }
            }
        }
    }
}
