#pragma once

#include <common/Error.h>

#include <QIODevice>
#include <QObject>
#include <QPointer>
#include <QString>

namespace common {
class DeviceThread;
}

namespace zel_reader {
class ZelReader;
}

// The QML element ZelReader: opens a container from the device the file reader produced
// and publishes its content device and header fields. Owns its container reader.
// GUI thread (the QML engine's). The container reader works where the device lives: a
// device of a device thread (the file reader's) is read by a reader made on that thread
// for each load, which reports through queued signals; the element keeps copies of its
// results. Such a reader, and the content device it made, go when the element lets go of
// them and no reader on that thread still holds it (common::DeviceThread).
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
    struct Results
    {
        QIODevice* content = nullptr;
        QString mime;
        QString title;
        qint64 abn = 0;
        int version = -1;
    };

    void setLoadState(LoadState state);
    void onFailed(const common::Error& err);
    void loadThere(common::DeviceThread* thread, QIODevice* device, const QString& mime);
    // Lets go of the reader on the device's thread, if there is one.
    void dropFar();

    QPointer<zel_reader::ZelReader> m_reader; // child; reads devices of this thread
    zel_reader::ZelReader* m_far = nullptr;   // lives on m_farThread
    common::DeviceThread* m_farThread = nullptr; // held while m_far is ours
    bool m_useFar = false; // the results are m_far's, copied into m_farResults
    Results m_farResults;
    int m_serial = 0; // grows with every far load and drop: late signals are dropped
    LoadState m_loadState = NotLoaded;
    common::Error m_error;
};
