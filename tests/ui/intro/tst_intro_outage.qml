import QtQuick 2.15
import QtTest 1.15

// A stored token checked while the store fails or garbles its answer: the start goes on to the
// shelves and keeps the session, instead of sending the user to sign in again.
AppTestCase {
    id: testCase

    name: "IntroOutage"

    SignalSpy {
        id: failures

        signalName: "checkTokenFailed"
    }

    // A failing store or a garbled answer does not cost the user a sign-in.
    function test_serverFailureRetries_data() {
        return [
            { tag: "500", fault: { failStatus: 500, faultPath: "3/user" }, text: "(500)" },
            { tag: "503", fault: { failStatus: 503, faultPath: "user" }, text: "(503)" },
            { tag: "dropped", fault: { drop: true, faultPath: "user" }, text: "Can't communicate to the server (" },
            { tag: "malformed", fault: { failStatus: 200, body: "<html>not json</html>", faultPath: "user" },
              text: "(1001)" }
        ]
    }

    function test_serverFailureRetries(data) {
        TestHelper.startStore({ code: code })
        signInAhead()
        TestHelper.setStoreFault(data.fault)
        failures.clear()
        // Watched from the window's creation: a start straight to the shelves checks the token
        // at once, and a quick failure can come before openApp returns.
        openApp("en", function (created) { failures.target = created.userController })
        waitSeen("bookList")
        if (failures.count === 0)
            failures.wait(patience)
        compare(page().objectName, "homePage")
        verify(!seen(byName("loginPanel")))
        verify(app.userController.isTokenExist)
    }
}
