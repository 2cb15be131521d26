#pragma once

#include "ContainerHeader.h"

#include <common/CacheDevice.h>
#include <common/Error.h>
#include <common/MapDevice.h>
#include <common/SteadyRun.h>

#include <QObject>
#include <QPointer>

class QIODevice;

namespace zel_reader {

class ZelReader;

// The state of one ZelReader: its source, the parse runs and the content devices.
// The reader's thread, a child of it; no locks.
class ZelReaderPrivate : public QObject
{
    Q_OBJECT

public:
    static constexpr uint ContentCacheBytes = 52428800;
    static constexpr uint ContentBlockBytes = 65536;

    explicit ZelReaderPrivate(ZelReader* q);
    ~ZelReaderPrivate() override;

    // Ends a pending run without a signal and drops the devices.
    void release();

    ZelReader* const q;
    QPointer<QIODevice> source;       // not owned
    common::MapDevice* window = nullptr;    // owned (child)
    common::CacheDevice* content = nullptr; // owned (child); the published device
    QObject* retryContext = nullptr;        // child; carries the current run
    ContainerHeader header;
    bool busy = false;
    int attempts;
    int pauseMs;
    quint64 run = 0;          // grows with every parse run and release
    bool dataQueued = false;  // a restart on new bytes is on its way

signals:
    void zelHeaderParsed();

private slots:
    void parseHeader();

private:
    friend class ZelReader;

    common::SteadyRun::Data attempt();
    void onSourceData();
    void stopWatching();
    void openContent(common::Error& e, const ContainerHeader& parsed);
    void dropContent();
};

} // namespace zel_reader
