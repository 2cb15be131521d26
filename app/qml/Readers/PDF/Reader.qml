import QtQuick 2.15

// The module's PDF reader under its plain name; ReaderM2 is the one in use.
ReaderM2 {}
