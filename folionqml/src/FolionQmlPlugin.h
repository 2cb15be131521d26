#pragma once

#include <QQmlExtensionPlugin>

// Module "orvane.folion.qmlcomponents" 1.0. The QML engine's thread, once, at the import.
class FolionQmlPlugin : public QQmlExtensionPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QQmlExtensionInterface_iid)

public:
    void registerTypes(const char* uri) override;
};
