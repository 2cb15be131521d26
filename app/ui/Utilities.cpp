/*
 * Joins two path parts with the platform separator and cleans the result.
 */
#include "ui/Utilities.h"

#include <QDir>

Utilities::Utilities(QObject* parent)
    : QObject(parent)
{
}

QString Utilities::appendPath(const QString& p1, const QString& p2)
{
    return QDir::cleanPath(p1 + QDir::separator() + p2);
}
