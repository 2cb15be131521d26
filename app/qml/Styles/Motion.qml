import QtQuick 2.15

// The motion table (Style.motion): every duration the screens animate with, and every pause
// that paces what a user sees, in milliseconds, after Kirigami's Units. All of them follow
// `scale` (1 in the program; the screen tests set 0, so screens reach their states at once),
// except the few at the end, which are human or logic times that no speed-up may shorten.
// Screens follow state and signals; nothing waits for one of these to end.
QtObject {
    id: motion

    // Multiplies every scaled duration below.
    property real scale: 1
    // False when scale is 0: looping animations then stand still instead of spinning.
    readonly property bool animated: scale > 0

    // General durations.
    readonly property int veryShortDuration: 150 * scale  // text box grow and cursor glide, caption colours
    readonly property int shortDuration: 250 * scale      // button icon and text fades, code cells, tree rows, thumbnails
    readonly property int longDuration: 500 * scale       // wizard, operation viewer, fades, drawer, reader cross-fade
    readonly property int veryLongDuration: 1000 * scale  // tab sections, reader bars and contents, loader default

    // Named roles.
    readonly property int flash: 300 * scale              // a button's flash and hover colours, dangling dialogs, tab sections
    readonly property int dialog: 350 * scale             // centred dialogs open and close; covers press and fade in
    readonly property int resize: 400 * scale             // the sign-in area's height, thumbnails' highlight
    readonly property int travel: 720 * scale             // the intro's and the home page's moves, the update button's width
    readonly property int pageSwap: 200 * scale           // the main window's cross-fade between pages
    readonly property int firstPageDelay: 0               // from the window's start to its first page: none, the page loads as the window shows
    readonly property int cursorBlink: 64 * scale         // a text box cursor's fade out or in
    readonly property int cursorPause: 500 * scale        // between the cursor's fades
    readonly property int cursorStill: 1000 * scale       // the cursor stays lit this long after a change
    readonly property int waitingDot: 840 * scale         // one crossing of the waiting indicator's dot
    readonly property int coverBrightness: 1050 * scale   // a released cover's brightness
    readonly property int coverStagger: 70 * scale        // each cover of a row fades in this much after the last
    readonly property int treeStagger: 50 * scale         // each child of a tree node appears this much after the last
    readonly property int iconStreamRise: 1100 * scale    // the intro's icon stream rises in
    readonly property int welcomeDelay: 1000 * scale      // from the intro's start to the welcome text's
    readonly property int welcome: 2000 * scale           // the welcome text's timeline
    readonly property int signInDelay: 100 * scale        // before the sign-in area comes in
    readonly property int focusDelay: 1000 * scale        // a shown panel's box takes the focus once its slide settles
    readonly property int homeBarsDelay: 380 * scale      // the home header and footer follow the avatar's travel
    readonly property int adviceDelay: 2000 * scale       // first run: the feedback advice after the arrival
    readonly property int versionSpin: 2000 * scale       // one turn of the update check's icon
    readonly property int iconStreamCycle: 30000 * scale  // one pass of the intro's icon stream
    readonly property int floralTurn: 120000 * scale      // one turn of the ornament, where it turns

    // Unscaled.
    readonly property int frame: 16                       // bursts of size changes make one layout, a frame after the last
    readonly property int patience: 250                   // work quicker than this shows no waiting sign
    readonly property int typingPause: 300                // the reader's search follows typing after this pause
    readonly property int searchPause: 500                // the library's search box fires after this pause
    readonly property int barsIdle: 2000                  // full screen: the readers' bars hide once the pointer rests this long
    readonly property int autoClick: 3000                 // a self-clicking button's time to be read
    readonly property int adviceShown: 7000               // the feedback advice closes itself after this
    readonly property int firstUpdateCheck: 10000         // from the window's start to the first update check
}
