/*
 * Registers the file helper and the log capture as QML types, version 1.0.
 */
#include "ReaderTestSupportPlugin.h"

#include "LogCapture.h"
#include "TestFiles.h"

#include <QtQml>

void ReaderTestSupportPlugin::registerTypes(const char* uri)
{
    qmlRegisterType<TestFiles>(uri, 1, 0, "TestFiles");
    qmlRegisterType<LogCapture>(uri, 1, 0, "LogCapture");
}
