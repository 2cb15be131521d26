#pragma once

#include "AppendedZipDevice.h"
#include "ZipArchive.h"

#include <QByteArray>

#include <vector>

namespace folion {

// An EPUB's zip as the engine should read it: each chapter whose body element has no dir
// attribute gets the html element's, because the engine takes a paragraph's direction only
// from the body element and below (a book that says dir="rtl" on html alone would read left
// to right). The source's bytes stay as they are; behind them come stored copies of the
// chapters and a central directory that points at them. A copy is made when the engine reads
// it, from the source's bytes (0: not arrived yet, so a download goes on underneath), and is
// Padding bytes longer than the chapter whatever it needed: its size is known before its
// bytes are. Zeros keep the copies out of the reach of a reader that looks for the directory
// from the end. The source is not owned; new bytes it announces are announced here too.
// Lives on the source's thread.
class DirectedZipDevice : public AppendedZipDevice
{
    Q_OBJECT

public:
    enum Outcome {
        Missing,   // the central directory has not arrived: ask again later
        NotNeeded, // no zip this can take, or no chapter in it
        Made
    };
    // Reads the source's central directory and, for Made, sets *made (a child of parent).
    // Leaves the source's position as it was.
    static Outcome make(QIODevice* source, QObject* parent, DirectedZipDevice** made);

    // The chapter with the html element's dir added to its body tag when the body has none,
    // and Padding bytes longer in any case. A bounded forward scan: markup it does not follow
    // is only padded.
    static QByteArray mended(const QByteArray& chapter);
    static const int Padding = 12;

protected:
    qint64 appendixSize() const override { return m_appendixSize; }
    qint64 readAppendix(qint64 offset, char* data, qint64 maxSize) override;

private:
    // A stretch of the appendix: fixed bytes (zeros when empty), or the copy of an entry.
    struct Piece
    {
        qint64 start = 0; // from the source's end
        qint64 length = 0;
        QByteArray bytes;
        int entry = -1;   // index into m_entries when this is a copy
    };

    DirectedZipDevice(QIODevice* source, qint64 originalSize, std::vector<zipfile::Entry> entries,
                      std::vector<Piece> pieces, QObject* parent);
    // The copy of entry k, made once for the reads that follow one another; 0: not arrived.
    int copyOf(int k);

    std::vector<zipfile::Entry> m_entries;
    std::vector<Piece> m_pieces;
    qint64 m_appendixSize = 0;
    int m_copied = -1; // the entry m_copy holds
    QByteArray m_copy;
};

} // namespace folion
