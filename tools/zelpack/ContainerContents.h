#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QPair>
#include <QSet>
#include <QString>
#include <QStringList>

namespace zelpack {

// What goes into a container besides its content. The defaults give a complete
// container with all ten sections present.
struct ContainerContents
{
    using Pair = QPair<QString, QString>;
    struct Record
    {
        qint16 a = 0;
        qint16 b = 0;
        qint16 c = 0;
        qint32 d = 0;
        QString text;
    };

    int version = 5;
    QByteArray magic;                      // overrides "ZELABOOK<version>" when set (9 bytes)
    QByteArray companion = "ZELPACK1";     // 8 bytes
    qint32 abn = 0;
    QString title;
    QList<Pair> properties;                // section 3, in order
    QStringList texts4;
    QStringList texts5;
    QList<Pair> pairs6;
    QList<Pair> pairs7;
    QList<Pair> pairs8;
    QList<Pair> pairs9;
    QList<Record> records10;
    QByteArray opaque1 = QByteArray(24, '\x5a');
    QByteArray opaque2 = QByteArray(24, '\xa5');
    // Bytes left after the items of sections 3 to 9, so that readers skip them.
    int itemPadding = 2;
    // Sections written as absent: none of their bytes, the given table entry.
    QMap<int, QPair<qint64, qint32>> absent;
    qint64 minimumSize = 200833;
};

// Where the writer put things, for tests that patch a container.
struct ContainerLayout
{
    qint64 titleLengthAt = 0;
    qint64 tableOffsetAt = 0;   // the T field
    qint64 contentBaseAt = 0;   // the B field; K follows it
    qint64 passOverAt = 0;
    qint64 fillerSizeAt = 0;    // pass-over block 3's size field
    qint64 tableAt = 0;
    qint64 sectionAt[11] = {};  // by section number; 0 when absent
    qint32 sectionLength[11] = {};
    qint64 contentStart = 0;
    qint64 headerSize = 0;
};

} // namespace zelpack
