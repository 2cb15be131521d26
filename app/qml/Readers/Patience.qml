import QtQuick 2.15
import Styles 1.0

// Runs while something is awaited; elapsed once it has taken long enough to be noticed. A
// waiting sign shown only then draws no frames for work that ends at once.
Timer {
    property bool elapsed: false

    interval: Style.motion.patience
    onRunningChanged: if (running) elapsed = false
    onTriggered: elapsed = true
}
