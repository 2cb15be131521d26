import QtQuick 2.15
import QtQuick.Controls 2.15 as Controls
import Styles 1.0

// A scrolling, word-wrapping text area with the text box look.
Controls.ScrollView {
    id: view

    property alias text: area.text
    property alias placeholderText: area.placeholderText
    property alias textArea: area
    property bool rtl: false

    // rtl alone decides, whatever mirroring the page inherits.
    LayoutMirroring.enabled: false

    clip: true
    background: Rectangle {
        implicitWidth: 200
        implicitHeight: 100
        radius: 20
        color: Style.activePalette.textBox.bg
        border {
            width: area.activeFocus ? 2 : 1
            color: area.activeFocus ? Style.activePalette.textBox.activeBorder : Style.activePalette.textBox.border
        }
    }

    Controls.TextArea {
        id: area
        wrapMode: TextEdit.Wrap
        textFormat: TextEdit.PlainText
        leftPadding: 13
        rightPadding: 13
        topPadding: 10
        bottomPadding: 10
        horizontalAlignment: view.rtl ? Text.AlignRight : Text.AlignLeft
        color: Style.activePalette.bodyText
        placeholderTextColor: Style.activePalette.textBox.placeholder
        selectByMouse: true
        font {
            family: Style.appFont
            pixelSize: Style.bodyTextSize
        }
        background: null
    }
}
