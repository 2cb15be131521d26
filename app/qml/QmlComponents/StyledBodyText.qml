import QtQuick 2.15

// Body text with the small markup of Qt's styled text (bold, italic, line breaks), for the
// program's own translated texts only. Anything from outside that goes into it is escaped
// first (JsUtils.escapeMarkup): a tag in it would be drawn, an image in it fetched.
BodyText {
    textFormat: Text.StyledText
}
