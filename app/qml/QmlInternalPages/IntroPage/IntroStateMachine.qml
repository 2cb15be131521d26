import QtQuick 2.15
import QtQml.StateMachine 1.15 as DSM

// Turns the user controller's signals into the intro page's states: token check, sign-in
// (the nested LoggedOutState) and signed in. Started by the page when its intro animation ends.
DSM.StateMachine {
    id: machine

    property var controller
    // The name of the active top-level state ("" while stopped).
    property string currentState: ""
    // The name of the active state of the sign-in machine ("" outside it).
    readonly property string loggedOutState: smLoggedOut.currentState

    // Raised by the page: the token is confirmed and the avatar fetched.
    signal initialOperationDone()
    // Raised by the page: the user left the verify panel.
    signal back()
    // The store refused the token. Decided here rather than in a transition guard: an evaluated
    // guard keeps its compiled code alive for ever in this Qt.
    signal tokenRejected()

    // Only a rejection of the token sends the user to sign in again; a store outage or a
    // garbled answer must not spend a one-time code, so it is retried instead.
    function isTokenRejected(code) {
        return code === 401 || code === 403
    }

    function isActive(name) {
        return currentState === name || loggedOutState === name
    }

    initialState: smInit
    onBack: smLoggedOut.back()
    onRunningChanged: {
        if (!running)
            currentState = ""
    }

    Connections {
        target: machine.controller
        function onCheckTokenFailed(errCode) {
            if (machine.isTokenRejected(errCode))
                machine.tokenRejected()
        }
    }

    DSM.State {
        id: smInit

        onEntered: machine.currentState = "smInit"

        DSM.SignalTransition {
            targetState: smCheckToken
            signal: machine.controller.checkingToken
        }
        DSM.SignalTransition {
            targetState: smLoggedOut
            signal: machine.tokenRejected
        }
    }

    DSM.State {
        id: smCheckToken

        onEntered: machine.currentState = "smCheckToken"

        DSM.SignalTransition {
            targetState: smLoggedIn
            signal: machine.initialOperationDone
        }
        DSM.SignalTransition {
            targetState: smLoggedOut
            signal: machine.tokenRejected
        }
    }

    LoggedOutState {
        id: smLoggedOut

        controller: machine.controller
        active: machine.running
        onEntered: machine.currentState = "smLoggedOut"

        DSM.SignalTransition {
            targetState: smInit
            signal: smLoggedOut.finished
        }
    }

    DSM.State {
        id: smLoggedIn

        onEntered: machine.currentState = "smLoggedIn"
    }
}
