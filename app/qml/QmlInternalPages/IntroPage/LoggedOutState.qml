import QtQuick 2.15
import QtQml.StateMachine 1.15 as DSM

// The sign-in part of the intro page's machine: account entry, submitting it, the verify
// code and submitting that. Reaches its final state when the code is accepted.
DSM.State {
    id: loggedOut

    property var controller
    // The name of the active nested state ("" when none is).
    property string currentState: ""
    // Whether the enclosing machine runs; the nested name is cleared when it stops.
    property bool active: true

    // The user left the verify panel.
    signal back()

    initialState: smAccountEntry
    onActiveChanged: {
        if (!active)
            currentState = ""
    }
    onExited: currentState = ""

    DSM.State {
        id: smAccountEntry

        onEntered: loggedOut.currentState = "smAccountEntry"

        DSM.SignalTransition {
            targetState: smSubmittingAccount
            signal: loggedOut.controller.loggingIn
        }
    }

    DSM.State {
        id: smSubmittingAccount

        onEntered: loggedOut.currentState = "smSubmittingAccount"

        DSM.SignalTransition {
            targetState: smVerify
            signal: loggedOut.controller.loginSucceed
        }
        DSM.SignalTransition {
            targetState: smAccountEntry
            signal: loggedOut.controller.loginFailed
        }
    }

    DSM.State {
        id: smVerify

        onEntered: loggedOut.currentState = "smVerify"

        DSM.SignalTransition {
            targetState: smSubmittingVerify
            signal: loggedOut.controller.verifying
        }
        DSM.SignalTransition {
            targetState: smAccountEntry
            signal: loggedOut.back
        }
    }

    DSM.State {
        id: smSubmittingVerify

        onEntered: loggedOut.currentState = "smSubmittingVerify"

        DSM.SignalTransition {
            targetState: smVerify
            signal: loggedOut.controller.verifyFailed
        }
        DSM.SignalTransition {
            targetState: smDone
            signal: loggedOut.controller.verifySucceed
        }
    }

    DSM.FinalState {
        id: smDone

        onEntered: loggedOut.currentState = "smDone"
    }
}
