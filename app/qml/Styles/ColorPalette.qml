import QtQuick 2.15

// The palette schema: base colours and the roles derived from them. The instances only set
// base colours (and the few roles they change).
QtObject {
    id: palette

    function alpha(c, a) { return Qt.rgba(c.r, c.g, c.b, a) }

    property color mainBg: "#f3f3f3"
    property color gray1: "#979797"
    property color black: "#000000"
    property color actionIcon: "#727272"
    property color primary: "#52B65E"
    property color success: "#52B65E"
    property color secondary: "#ffffff"
    property color white: "#ffffff"
    property color patternOnBack: "#e6e6e6"
    property color contentOnBg: "#bebebe"
    property color contentOnBg2: "#dbdbdb"
    property color overlay: "#23000000"
    property color danger: "#B65252"
    property color woodenPatternOnBack: "#E6E2DF"
    property color wooden: "#E6E2DF"
    property color woodenAction: "#6B513F"
    property color woodenDark1: "#D5C2B5"
    property color woodenGray1: "#8C6A52"
    property color brown: "#F3EFEC"

    property ButtonPalette primaryBtn: ButtonPalette {
        normalBg: palette.primary
        hoverBg: Qt.lighter(palette.primary, 1.1)
        pressBg: Qt.lighter(palette.primary, 1.1)
        flashBg: Qt.lighter(palette.primary, 1.25)
        text: palette.white
    }
    property ButtonPalette secondaryBtn: ButtonPalette {
        normalBg: palette.secondary
        hoverBg: "#e9e9e9"
        pressBg: hoverBg
        flashBg: "#d8d8d8"
        text: palette.actionIcon
    }
    property ButtonPalette linkBtn: ButtonPalette {
        normalBg: palette.primary
        flashBg: Qt.lighter(palette.primary, 1.25)
        text: palette.primary
    }
    property ButtonPalette iconBtn: ButtonPalette {
        normalBg: palette.mainBg
        flashBg: palette.white
        text: palette.actionIcon
    }
    property QtObject textBox: QtObject {
        property color bg: palette.patternOnBack
        property color border: "#d9d9d9"
        property color activeBorder: palette.alpha(palette.primary, 0.3)
        property color placeholder: "#a3a3a3"
    }
    // The edge of a menu or popup over the screen.
    property color popupBorder: alpha(black, 0.12)
    property color labelText: gray1
    property color bodyText: black
    property color waitingIndicatorDot: gray1
    property QtObject bookListScrollBar: QtObject {
        property color bg: palette.patternOnBack
        property color thumbActive: palette.contentOnBg
        property color thumbInactive: Qt.lighter(palette.contentOnBg, 1.1)
    }
    property QtObject drawer: QtObject {
        property color bg: palette.mainBg
        property color btnNormal: palette.mainBg
        property color btnPress: palette.contentOnBg
        property color btnFlash: palette.contentOnBg
    }

    property ReaderPalette reader: ReaderPalette {
        paperBg: palette.white
        normalBg: palette.alpha(palette.patternOnBack, 0)
        flashBg: Qt.darker(palette.patternOnBack, 1.1)
        text: palette.actionIcon
        checkedNormalBg: palette.patternOnBack
        checkedHoverBg: palette.patternOnBack
        checkedPressBg: palette.patternOnBack
        checkedFlashBg: Qt.darker(palette.patternOnBack, 1.1)
        checkedText: palette.actionIcon
        sideText: palette.gray1
        bodyText: palette.black
        barBg: palette.patternOnBack
        fieldBg: palette.white
        fieldText: palette.primary
    }
    property PDFReaderPalette pdfReader: PDFReaderPalette {
        barBg: palette.white
        barBtnNormal: palette.white
        barBtnHover: palette.white
        barBtnPress: palette.patternOnBack
        barBtnFlash: palette.patternOnBack
        barBtnText: palette.actionIcon
        barSeparator: palette.contentOnBg
        barShadow: palette.alpha(palette.black, 0.20)
        activeThumbnailBorder: Qt.lighter(palette.primary, 1.1)
    }
    property ToCPalette tocPalette: ToCPalette {
        normalBg: palette.woodenPatternOnBack
        hoverBg: palette.brown
        pressBg: palette.woodenDark1
        flashBg: palette.white
        text: palette.black
        checkedNormalBg: palette.woodenPatternOnBack
        checkedHoverBg: palette.brown
        checkedPressBg: palette.woodenDark1
        checkedFlashBg: palette.white
        checkedText: palette.primary
        activeSelectedBg: UiUtilities.blendColor(checkedNormalBg, palette.primary, 0.10)
        title: palette.woodenGray1
        actionButton: palette.woodenAction
    }
}
