#include "filereader/BookType.h"

QString BookType::fromBytes(const QByteArray& head)
{
    static const QByteArray Epub = QByteArrayLiteral("application/epub+zip");
    if (head.startsWith("ZELABOOK"))
        return QStringLiteral("zel");
    // An EPUB is a zip whose first entry is "mimetype", stored, holding the type.
    if (head.startsWith("PK\x03\x04") && head.size() >= 30) {
        const auto u16 = [&](int at) { return int(uchar(head.at(at))) | int(uchar(head.at(at + 1))) << 8; };
        const int nameLength = u16(26);
        const int data = 30 + nameLength + u16(28);
        if (u16(8) == 0 && head.mid(30, nameLength) == "mimetype" && head.mid(data, Epub.size()) == Epub)
            return QString::fromLatin1(Epub);
        return QString();
    }
    // Readers accept the header anywhere in the first KiB.
    if (head.left(int(HeadBytes)).contains("%PDF-"))
        return QStringLiteral("application/pdf");
    return QString();
}
