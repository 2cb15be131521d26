#pragma once

#include <QByteArray>
#include <QString>

// The reader's type of a book file by its first bytes: "application/pdf", "application/epub+zip",
// "zel" (the store's container), or empty for anything else. For files whose name or server
// does not say what they are.
class BookType
{
public:
    // How much of a file's start the type is judged by.
    static constexpr qint64 HeadBytes = 1024;

    static QString fromBytes(const QByteArray& head);
};
