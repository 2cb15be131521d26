import QtQuick 2.15
import QtTest 1.15
import QmlComponents.Composed 1.0

TestCase {
    id: testCase
    name: "TreeView"
    when: windowShown
    visible: true
    width: 400
    height: 400

    Component {
        id: treeComponent
        TreeView {
            anchors.fill: parent
            delegate: Text {
                objectName: "node:" + model.title
                height: 30
                text: model.title + (expanded ? " -" : " +")
                MouseArea { anchors.fill: parent; onClicked: expanded ? collapse() : expand() }
            }
        }
    }

    function node(tree, title) {
        return findChild(tree, "node:" + title)
    }

    function test_expandCollapse_data() {
        return [{ tag: "ltr", rtl: false, indent: 30 }, { tag: "rtl", rtl: true, indent: 0 }]
    }

    function test_expandCollapse(data) {
        const model = TestHelper.treeModel([
            { title: "One", children: [{ title: "One.1" }, { title: "One.2", children: [{ title: "One.2.a" }] }] },
            { title: "Two" }
        ])
        const tree = createTemporaryObject(treeComponent, testCase, { model: model, rtl: data.rtl })
        tryVerify(function () { return node(tree, "Two") !== null && node(tree, "Two").mapToItem(tree, 0, 0).y === 30 })
        compare(node(tree, "One.1"), null)
        mouseClick(node(tree, "One"))
        compare(node(tree, "One").text, "One -")
        // Each child fades and slides into place.
        tryVerify(function () { return node(tree, "One.2") !== null && node(tree, "One.2").parent.parent.appear === 1 })
        // Children sit below their parent, indented from the reading start.
        const parentRow = node(tree, "One").mapToItem(tree, 0, 0)
        tryVerify(function () { return node(tree, "One.1").mapToItem(tree, 0, 0).y === parentRow.y + 30 })
        compare(node(tree, "One.1").mapToItem(tree, 0, 0).x - parentRow.x, data.indent)
        tryVerify(function () { return node(tree, "Two").mapToItem(tree, 0, 0).y >= 90 })
        mouseClick(node(tree, "One"))
        tryVerify(function () { return !node(tree, "One.1").visible })
        tryVerify(function () { return node(tree, "Two").mapToItem(tree, 0, 0).y === 30 })
    }
}
