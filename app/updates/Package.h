#pragma once

#include <QObject>
#include <QString>
#include <QVersionNumber>

// One package the maintenance tool offers as an update. A child of the Updater.
// GUI thread only.
class Package : public QObject
{
    Q_OBJECT

public:
    explicit Package(QObject* parent = nullptr);

    QString id;
    QString name;
    QVersionNumber version;
    qint64 size = 0; // bytes
};
