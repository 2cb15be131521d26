#pragma once

#include <QByteArray>
#include <QMap>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVector>

namespace zel_reader {

// Every field of a container's header, decoded. Most of it is carried only so that a
// reader stays in step with the file; the reader interprets abn, title, magic (the
// version), the content offset and the "view-type" property.
class ContainerHeader
{
public:
    using Pair = QPair<QString, QString>;

    // The 15-byte record of pass-over blocks 2 and 6.
    struct Mark
    {
        qint16 a = 0;
        qint64 b = 0;
        qint32 c = 0;
        qint8 d = 0;
    };

    struct PassOver
    {
        qint32 count1 = 0;
        QVector<qint64> values1;
        qint32 size2 = 0;
        qint32 count2 = 0;
        QVector<Mark> marks2;
        QByteArray padding2;
        qint32 size3 = 0;
        QByteArray bytes3;
        QByteArray bytes4;
        QByteArray bytes5;
        qint32 count6 = 0;
        QVector<Mark> marks6;
    };

    struct Entry
    {
        qint64 offset = 0;
        qint32 length = 0;
        bool present() const { return offset != 0 && length != 0; }
    };

    struct Record
    {
        qint16 a = 0;
        qint16 b = 0;
        qint16 c = 0;
        qint32 d = 0;
        QString text;
    };

    static constexpr int SectionCount = 10;

    // The initial state: everything empty, the properties holding "view-type" = "text".
    ContainerHeader();

    // Splits at every "|": first part key, second value; later parts are dropped.
    static Pair splitKeyValue(const QString& text);

    QString magic;
    QString companion;
    qint64 abn = 0;
    qint32 titleLength = 0;
    QString title;
    QByteArray titleShadow;
    qint64 tableOffset = 0;
    qint32 unknown1 = 0;
    qint64 contentBase = 0;    // B
    quint32 contentExtra = 0;  // K
    PassOver passOver;

    qint32 tableLead = 0;
    Entry entries[SectionCount];
    QByteArray tableTail;

    QByteArray section1;
    QByteArray section2;
    QMap<QString, QString> properties;
    QStringList texts4;
    QStringList texts5;
    QVector<Pair> pairs6;
    QVector<Pair> pairs7;
    QVector<Pair> pairs8;
    Pair pair9;
    QVector<Record> records10;

    qint64 contentStart = 0;
    qint64 contentLength = 0;
};

} // namespace zel_reader
