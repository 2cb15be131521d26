#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

class QIODevice;

namespace folion {

// Looks into an EPUB's zip for what makes the engine refuse a book that readers open: a
// package file whose manifest or spine hrefs carry fragments or queries ("ch1.xhtml#s2"),
// or whose spine names items that are not in the archive. For such a book it makes the
// appendix of a RescuedZipDevice: a cleaned package file beside the original one (fragments
// and queries cut, sections of a chapter listed once, missing spine items left out), a
// container.xml that points at it and a central directory that lists them.
// Reads the device without waiting (short reads: the bytes have not arrived) and leaves its
// position as it was. Device's thread.
class EpubRescue
{
public:
    enum Outcome {
        Missing,    // bytes it needs have not arrived: ask again later
        NotNeeded,  // the engine can take the book as it is (or the file is no zip at all)
        NotAnEpub,  // a zip without container.xml or package file
        Damaged,    // a zip whose container or package cannot be read
        Rescued     // appendix and originalSize are set
    };

    struct Result
    {
        Outcome outcome = NotNeeded;
        qint64 originalSize = 0;
        QByteArray appendix;
        QStringList leftOut;  // hrefs of spine items left out because their files are missing
        int cleanedHrefs = 0; // hrefs whose fragment or query was cut
        int repeatedSections = 0; // spine entries dropped: the same file once more
        QString why;          // for NotAnEpub and Damaged
    };

    static Result inspect(QIODevice* device);
};

} // namespace folion
