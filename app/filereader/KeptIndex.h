#pragma once

#include <QJsonObject>
#include <QString>
#include <QVector>

// The records of the kept-book folders (see KeptBooks), each read once and then held in
// memory for the whole program. A folder is listed again only when its time stamp moved (a
// file came, went or was replaced there, by this program or another), or while that stamp is
// too recent to tell a later change in the same clock tick; a record is read again only when
// it is another file than the one read. The copies beside the records are not looked at
// here: KeptBooks checks them at every look, so a copy changed in place is still found out.
// Any thread: one mutex guards every folder's entries, and no call holds it while it calls
// out of this class.
class KeptIndex
{
public:
    struct Record
    {
        QString path;       // of the record file
        QJsonObject fields; // as it was written; empty for a file that holds no object
        qint64 time = 0;    // the record file's modification time, ms since the epoch
    };

    // The records in folder whose file names start with prefix, the newest first (by name
    // where two are as new).
    static QVector<Record> records(const QString& folder, const QString& prefix = QString());
    // The record at path; one with no path when there is none.
    static Record record(const QString& path);

    // This program wrote fields to the record at path: the next look need not read it again.
    static void wrote(const QString& path, const QJsonObject& fields);
    // This program removed the record at path.
    static void removed(const QString& path);

    // How often a folder was listed and a record file read, since the start; for tests and
    // benchmarks.
    static int listings();
    static int reads();
};
