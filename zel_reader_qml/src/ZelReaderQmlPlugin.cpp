/*
 * Registers the ZelReader element under the URI it is given, with the meta types its properties
 * and queued error signals need.
 */
#include "ZelReaderQmlPlugin.h"

#include "ZelReaderQml.h"

#include <common/Error.h>

#include <QDebug>
#include <QIODevice>
#include <QtQml>

void ZelReaderQmlPlugin::registerTypes(const char* uri)
{
    common::registerErrorMetaTypes();
    qRegisterMetaType<common::Error*>("common::Error*");
    qRegisterMetaType<QIODevice*>("QIODevice*");
    qmlRegisterType<ZelReaderQml>(uri, 1, 0, "ZelReader");
    qDebug() << "ZelReaderQml plugin...OK!";
}
