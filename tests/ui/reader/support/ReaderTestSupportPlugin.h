/*
 * Declares the QML plugin through which the reader's tests get their helper types.
 */
#pragma once

#include <QQmlExtensionPlugin>

class ReaderTestSupportPlugin : public QQmlExtensionPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QQmlExtensionInterface_iid)

public:
    void registerTypes(const char* uri) override;
};
