/*
 * Builds an empty package entry, owned by its Qt parent.
 */
#include "updates/Package.h"

Package::Package(QObject* parent)
    : QObject(parent)
{
}
