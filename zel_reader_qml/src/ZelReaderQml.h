#pragma once

#include <common/Error.h>

#include <QIODevice>
#include <QObject>
#include <QPointer>
#include <QString>

namespace zel_reader {
class ZelReader;
}

// The QML element ZelReader: opens a container from the device the file reader produced
// and publishes its content device and header fields. Owns its container reader.
// GUI thread (the QML engine's).
class ZelReaderQml : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QIODevice* extraDevice READ extraDevice NOTIFY extraDeviceChanged)
    Q_PROPERTY(QString mime READ mime NOTIFY mimeChanged)
    Q_PROPERTY(qint64 abn READ abn NOTIFY abnChanged)
    Q_PROPERTY(QString title READ title NOTIFY titleChanged)
    Q_PROPERTY(int version READ version NOTIFY versionChanged)
    Q_PROPERTY(LoadState loadState READ loadState NOTIFY loadStateChanged)
    Q_PROPERTY(common::Error* error READ error NOTIFY errorChanged)

public:
    enum LoadState { NotLoaded = 0, Loading = 1, Loaded = 2, Failed = 3 };
    Q_ENUM(LoadState)
    enum Errors { ErrorGeneric = 754710 };
    Q_ENUM(Errors)

    explicit ZelReaderQml(QObject* parent = nullptr);
    ~ZelReaderQml() override;

    QIODevice* extraDevice() const;
    QString mime() const;
    qint64 abn() const;
    QString title() const;
    int version() const;
    LoadState loadState() const { return m_loadState; }
    common::Error* error() { return &m_error; }

    Q_INVOKABLE void load(QIODevice* device, QString mime);
    Q_INVOKABLE void unload();

signals:
    void loaded();
    void loadFailed(common::Error err);
    void extraDeviceChanged();
    void mimeChanged();
    void abnChanged();
    void titleChanged();
    void versionChanged();
    void loadStateChanged();
    void errorChanged();

private:
    void setLoadState(LoadState state);

    QPointer<zel_reader::ZelReader> m_reader; // child
    LoadState m_loadState = NotLoaded;
    common::Error m_error;
};
