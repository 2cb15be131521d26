import QtQuick 2.15
import QtTest 1.15
import QmlComponents 1.0

TestCase {
    id: testCase
    name: "Avatar"
    when: windowShown
    visible: true
    width: 200
    height: 200

    Avatar {
        id: avatar
        width: 100
        height: 100
    }

    function cleanupTestCase() {
        TestHelper.stopStore()
    }

    // A picture that cannot be loaded shows the reload button, which requests it again.
    function test_failingSourceReloads() {
        verify(TestHelper.startStore() !== "")
        const url = TestHelper.storeFilesUrl() + "no-such-avatar.jpg"
        avatar.source = url
        tryCompare(avatar, "status", Image.Error)
        const reload = findChild(avatar, "reloadButton")
        verify(reload.visible)
        const requests = TestHelper.storeReceivedPaths().length
        mouseClick(reload)
        tryVerify(function () { return TestHelper.storeReceivedPaths().length > requests })
        compare(TestHelper.storeReceivedPaths()[requests], "/files/no-such-avatar.jpg")
        tryCompare(avatar, "status", Image.Error)
    }
}
