import QtQuick 2.15
import QtQuick.Controls 2.15 as Controls
import QmlComponents 1.0
import Readers 1.0
import Styles 1.0

// The font settings: the body text size, bound both ways to the reader's settings, so that a
// change lays the book out again; the paper, the line spacing, the margins, the alignment and
// one page or two, kept in the user's preferences. A font family chooser is there but not
// shown.
SettingBar {
    id: fontBar

    // Persian digits in the picker.
    property bool rtl: false
    // The reader whose paper and typography the bar chooses.
    property Item reader
    readonly property alias sizePicker: sizePicker

    signal familyChosen(string family)

    barPalette: reader ? reader.chrome : Style.activePalette.reader

    Row {
        anchors.verticalCenter: parent.verticalCenter
        spacing: 8
        layoutDirection: Qt.RightToLeft

        Icon {
            anchors.verticalCenter: parent.verticalCenter
            icon: "\uf894"
            color: fontBar.barPalette.text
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
            backgroundColor: fontBar.barPalette.fieldBg
            textColor: fontBar.barPalette.fieldText
            Accessible.name: qsTr("Font size")
            value: PrototypeController.bodyTextSize
            onValueModified: PrototypeController.bodyTextSize = value
        }
    }

    ChoiceRow {
        objectName: "lineSpacingChooser"
        anchors.verticalCenter: parent.verticalCenter
        objectNames: ["lineSpacingTight", "lineSpacingNormal", "lineSpacingLoose"]
        icons: ["\uf338", "\uf338", "\uf338"]
        iconSizes: [11, 15, 19]
        names: [qsTr("Tight line spacing"), qsTr("Normal line spacing"), qsTr("Loose line spacing")]
        current: fontBar.reader ? fontBar.reader.preferences.lineSpacing : -1
        buttonPalette: fontBar.barPalette
        onChosen: fontBar.reader.preferences.lineSpacing = index
    }

    ChoiceRow {
        objectName: "marginsChooser"
        anchors.verticalCenter: parent.verticalCenter
        objectNames: ["marginsNarrow", "marginsNormal", "marginsWide"]
        // The wider the margins, the narrower the text.
        icons: ["\uf337", "\uf337", "\uf337"]
        iconSizes: [19, 15, 11]
        names: [qsTr("Narrow margins"), qsTr("Normal margins"), qsTr("Wide margins")]
        current: fontBar.reader ? fontBar.reader.preferences.margins : -1
        buttonPalette: fontBar.barPalette
        onChosen: fontBar.reader.preferences.margins = index
    }

    ChoiceRow {
        objectName: "alignmentChooser"
        anchors.verticalCenter: parent.verticalCenter
        objectNames: ["alignStart", "alignJustified"]
        icons: [fontBar.reader && fontBar.reader.bookRtl ? "\uf038" : "\uf036", "\uf039"]
        names: [qsTr("Lines aligned at their start"), qsTr("Justified lines")]
        // The engine sets a justified paragraph's last line on the left: in a right-to-left
        // book its lines keep their start.
        disabled: fontBar.reader && fontBar.reader.bookRtl ? [1] : []
        current: fontBar.reader ? (fontBar.reader.preferences.justified ? 1 : 0) : -1
        buttonPalette: fontBar.barPalette
        onChosen: fontBar.reader.preferences.justified = index === 1
    }

    ChoiceRow {
        objectName: "pageLayoutChooser"
        anchors.verticalCenter: parent.verticalCenter
        objectNames: ["pagesAutomatic", "pagesOne", "pagesTwo"]
        icons: ["\uf0d0", "\uf15b", "\uf518"]
        names: [qsTr("One page or two, as the window allows"), qsTr("One page"), qsTr("Two pages")]
        current: fontBar.reader ? fontBar.reader.preferences.pageLayout : -1
        buttonPalette: fontBar.barPalette
        onChosen: fontBar.reader.preferences.pageLayout = index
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
