#pragma once

#include <QQmlExtensionPlugin>

// Registers the module "orvane.zelreader" 1.0. The QML engine's thread, once, at the import.
class ZelReaderQmlPlugin : public QQmlExtensionPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "org.qt-project.Qt.QQmlExtensionInterface/1.0")

public:
    void registerTypes(const char* uri) override;
};
