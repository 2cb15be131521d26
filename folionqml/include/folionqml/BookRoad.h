#pragma once

#include <QObject>
#include <QString>
#include <QtPlugin>

class QIODevice;

namespace folion {
class Folion;
}

namespace folionqml {

// What a book session gives the Document that shows its book: the content device and the
// engine document it owns, both on the book's thread. The Document reads the device and
// drives the engine there, and never owns or deletes either; the session keeps both until
// every reader on that thread has let go. Implemented by QObjects (the session), found with
// qobject_cast, so that the program and the plug-in need not share a library for it.
// GUI thread; the session emits contentChanged() when another device or engine replaces
// these (the Document then lets go of the old ones and takes the new).
class BookRoad
{
public:
    virtual ~BookRoad() = default;

    // Null while there is no content yet.
    virtual QIODevice* roadDevice() const = 0;
    // "application/pdf" or "application/epub+zip"; empty while there is no content.
    virtual QString roadMime() const = 0;
    virtual folion::Folion* roadEngine() const = 0;
};

} // namespace folionqml

#define FolionQmlBookRoad_iid "orvane.folion.BookRoad/1.0"
Q_DECLARE_INTERFACE(folionqml::BookRoad, FolionQmlBookRoad_iid)
