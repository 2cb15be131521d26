import QtQuick 2.15
import Styles 1.0

// A titled box of the gallery.
Rectangle {
    id: cell

    property string title
    default property alias content: body.data

    width: Math.max(body.childrenRect.width, heading.implicitWidth) + 32
    height: body.childrenRect.height + heading.height + 40
    radius: 12
    color: "#fafafa"
    border.color: "#e0e0e0"

    Text {
        id: heading
        x: 16
        y: 10
        width: parent.width - 32
        text: cell.title
        color: "#8a8a8a"
        font { family: Style.appFont; pixelSize: 12; weight: Font.DemiBold }
        horizontalAlignment: Text.AlignLeft
    }
    Item {
        id: body
        x: 16
        y: heading.y + heading.height + 10
        width: childrenRect.width
        height: childrenRect.height
    }
}
