#pragma once

#include <QByteArray>
#include <QString>

namespace folion {

// Tells from a chapter's XHTML whether the element a link leads to is a note (an aside, an
// element marked as a note or inside a list of notes, or the target of a link marked as a
// note reference) and gives its text. Plain Qt: any thread.
class NoteFinder
{
public:
    struct Note
    {
        bool found = false;  // the chapter has an element with that id
        bool isNote = false;
        QString text;        // the note's text, white space collapsed
    };

    // The element with id `fragment` in `xhtml`. A chapter that is not well-formed gives what
    // was read before the fault.
    static Note find(const QByteArray& xhtml, const QString& fragment);
};

} // namespace folion
