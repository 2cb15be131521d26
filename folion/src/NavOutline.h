#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>

namespace folion {

// The table of contents of an EPUB 3 book that has only its navigation document (the engine
// reads the older NCX table alone): where the package is, which document is the navigation,
// and its "toc" list as nested entries. Addresses are paths in the book's archive with their
// fragment, as the engine names its links. Plain Qt: any thread.
class NavOutline
{
public:
    struct Entry
    {
        QString title;
        QString uri;
        QVector<Entry> children;
    };

    // The package's path from META-INF/container.xml (empty: none).
    static QString packagePath(const QByteArray& container);
    // The navigation document's path from the package at packagePath (empty: none).
    static QString navPath(const QByteArray& package, const QString& packagePath);
    // The archive paths of the package's spine items, in reading order: the documents the
    // engine makes its chapters of (itemrefs without a manifest item are left out, as it does).
    static QStringList spinePaths(const QByteArray& package, const QString& packagePath);
    // The characters of a chapter's text in bytes of UTF-8: what stands outside its tags in
    // its body, white space not counted.
    static qint64 textLength(const QByteArray& xhtml);
    // The entries of the navigation document at navPath.
    static QVector<Entry> entries(const QByteArray& nav, const QString& navPath);
    // A path relative to the document at base, made a clean archive path.
    static QString resolve(const QString& base, const QString& href);
};

} // namespace folion
