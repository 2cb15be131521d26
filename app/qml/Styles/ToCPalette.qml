import QtQuick 2.15

// The table of contents: its entries are buttons, plus the selected entry, title and actions.
ButtonPalette {
    property color activeSelectedBg
    property color title
    property color actionButton
}
