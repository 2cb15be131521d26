import QtQuick 2.15
import QtQuick.Controls 2.15 as Controls
import QmlComponents 1.0
import Readers 1.0
import Styles 1.0

// The font settings: the body text size, bound both ways to the reader's settings, so that a
// change lays the book out again. A font family chooser is there but not shown.
SettingBar {
    id: fontBar

    // Persian digits in the picker.
    property bool rtl: false
    // The reader whose paper the bar chooses.
    property Item reader
    readonly property alias sizePicker: sizePicker

    signal familyChosen(string family)

    Row {
        anchors.verticalCenter: parent.verticalCenter
        spacing: 8
        layoutDirection: Qt.RightToLeft

        Icon {
            anchors.verticalCenter: parent.verticalCenter
            icon: "\uf894"
            font.pixelSize: 18
        }
        NumberPicker {
            id: sizePicker

            objectName: "fontSizePicker"
            width: 140
            height: 36
            suffix: "px"
            rtl: fontBar.rtl
            from: 12
            to: 26
            stepSize: 2
            value: PrototypeController.bodyTextSize
            onValueModified: PrototypeController.bodyTextSize = value
        }
    }

    PaperChooser {
        objectName: "paperChooser"
        anchors.verticalCenter: parent.verticalCenter
        reader: fontBar.reader
    }

    Controls.ComboBox {
        objectName: "fontFamilyChooser"
        visible: false
        textRole: "display"
        valueRole: "family"
        model: [
            { family: "Vazirmatn", display: "وزیرمتن" },
            { family: "IRANSans", display: "ایران سنس" },
            { family: "Sahel", display: "ساحل" },
            { family: "IRANYekan", display: "ایران یکان" },
            { family: "sans-serif", display: "Sans Serif" }
        ]
        onActivated: fontBar.familyChosen(currentValue)
    }
}
