import QtQuick 2.15

QtObject {
    property color barBg
    property color barBtnNormal
    property color barBtnHover
    property color barBtnPress
    property color barBtnFlash
    property color barBtnText
    property color barSeparator
    property color barShadow
    property color activeThumbnailBorder
}
