import QtQuick 2.15
import QtQuick.Window 2.15

// The controls of the frameless window, laid over a whole page: a thin strip at the top to
// move it (double-click maximises or restores), minimise, maximise/restore and close, and
// resizing from the edges and corners. The window manager does the moving and resizing.
Item {
    id: frame

    // The window to control; the window this item is shown in unless set.
    property var window: frame.Window.window
    // Mirrors the caption buttons into the top left corner.
    property bool rtl: false
    property int stripHeight: 10
    property int edgeSize: 4
    readonly property bool maximized: window !== null && window !== undefined
                                      && window.visibility === Window.Maximized
    property color buttonTextColor: "#727272"
    property color buttonHoverColor: "#1f000000"
    property color closeHoverColor: "#B65252"

    function toggleMaximized() {
        if (!window)
            return
        if (maximized)
            window.showNormal()
        else
            window.showMaximized()
    }

    function minimize() {
        if (window)
            window.showMinimized()
    }

    function close() {
        if (window)
            window.close()
    }

    // Without a window manager (or while maximised) the window cannot be moved or resized.
    function startResize(edges) {
        if (window && !maximized)
            window.startSystemResize(edges)
    }

    // The controls only claim the thin areas they need; the page under them gets the rest.
    MouseArea {
        id: moveStrip

        objectName: "moveStrip"
        property point pressPoint

        height: frame.stripHeight
        anchors {
            top: parent.top
            left: parent.left
            right: parent.right
            leftMargin: frame.edgeSize
            rightMargin: frame.edgeSize
        }
        // The move starts on a drag, not on a press, so a double-click still arrives.
        onPressed: pressPoint = Qt.point(mouse.x, mouse.y)
        onPositionChanged: {
            if (pressed && frame.window
                    && (Math.abs(mouse.x - pressPoint.x) > 3 || Math.abs(mouse.y - pressPoint.y) > 3))
                frame.window.startSystemMove()
        }
        onDoubleClicked: frame.toggleMaximized()
    }

    Row {
        id: buttons

        objectName: "captionButtons"
        layoutDirection: frame.rtl ? Qt.RightToLeft : Qt.LeftToRight
        // Placed by x, not by swapping a left and a right anchor: a live switch back to left to
        // right would set both for a moment, and the row would keep the stretched width.
        x: frame.rtl ? 0 : parent.width - width
        anchors.top: parent.top

        CaptionButton {
            objectName: "minimizeButton"
            Accessible.name: qsTr("Minimize")
            glyph: "\uf2d1"
            textColor: frame.buttonTextColor
            hoverColor: frame.buttonHoverColor
            onClicked: frame.minimize()
        }
        CaptionButton {
            objectName: "maximizeButton"
            Accessible.name: frame.maximized ? qsTr("Restore") : qsTr("Maximize")
            glyph: frame.maximized ? "\uf2d2" : "\uf2d0"
            textColor: frame.buttonTextColor
            hoverColor: frame.buttonHoverColor
            onClicked: frame.toggleMaximized()
        }
        CaptionButton {
            objectName: "closeButton"
            Accessible.name: qsTr("Close")
            glyph: "\uf00d"
            solid: true
            textColor: frame.buttonTextColor
            hoverColor: frame.closeHoverColor
            hoverTextColor: "#ffffff"
            onClicked: frame.close()
        }
    }

    Repeater {
        // Edges first, corners last, so the corners lie on top where they overlap.
        model: [
            { edges: Qt.TopEdge, cursor: Qt.SizeVerCursor },
            { edges: Qt.BottomEdge, cursor: Qt.SizeVerCursor },
            { edges: Qt.LeftEdge, cursor: Qt.SizeHorCursor },
            { edges: Qt.RightEdge, cursor: Qt.SizeHorCursor },
            { edges: Qt.TopEdge | Qt.LeftEdge, cursor: Qt.SizeFDiagCursor },
            { edges: Qt.BottomEdge | Qt.RightEdge, cursor: Qt.SizeFDiagCursor },
            { edges: Qt.TopEdge | Qt.RightEdge, cursor: Qt.SizeBDiagCursor },
            { edges: Qt.BottomEdge | Qt.LeftEdge, cursor: Qt.SizeBDiagCursor }
        ]

        MouseArea {
            readonly property int edges: modelData.edges
            readonly property bool corner: (edges & (Qt.LeftEdge | Qt.RightEdge)) !== 0
                                           && (edges & (Qt.TopEdge | Qt.BottomEdge)) !== 0
            readonly property int grip: corner ? frame.edgeSize * 3 : frame.edgeSize

            objectName: "resize" + edges
            visible: !frame.maximized
            cursorShape: modelData.cursor
            x: (edges & Qt.RightEdge) ? frame.width - width : 0
            y: (edges & Qt.BottomEdge) ? frame.height - height : 0
            width: (edges & (Qt.LeftEdge | Qt.RightEdge)) ? grip : frame.width
            height: (edges & (Qt.TopEdge | Qt.BottomEdge)) ? grip : frame.height
            onPressed: frame.startResize(edges)
        }
    }
}
