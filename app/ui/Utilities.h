#pragma once

#include <QObject>
#include <QString>

// Path helpers that C++ callers use directly (the log folder is built with them).
class Utilities : public QObject
{
    Q_OBJECT

public:
    explicit Utilities(QObject* parent = nullptr);

    // p1, the platform separator and p2, cleaned: separators become "/", "." and ".." resolved.
    // Any thread.
    static QString appendPath(const QString& p1, const QString& p2);
};
