#pragma once

#include <common/Error.h>

#include <QObject>
#include <QString>

class QIODevice;

namespace folion {
class Folion;
}

namespace zel_reader {
class ZelReader;
}

// The book session's part on the book's thread: the container reader when the file is a
// container, and the engine document. Made on the GUI thread and moved to the book's thread
// before start() is posted; from then on everything here runs there and reports to the
// session through queued signals. The file's device belongs to the file reader and outlives
// this object (the session lets go of this first).
// Book thread (common::DeviceThread), except the constructor.
class BookContent : public QObject
{
    Q_OBJECT

public:
    // Where a failure came from.
    enum Stage { ContainerStage, EngineStage };
    Q_ENUM(Stage)

    BookContent();
    // The engine (its pages and stream) before the container reader and its content device.
    ~BookContent() override;

    // Unwraps a container ("zel"), then makes the engine; ready() or failed() follows.
    void start(QIODevice* device, const QString& mime);

signals:
    // The content to read and the engine that reads it, both on this thread.
    void ready(QIODevice* content, const QString& mime, folion::Folion* engine);
    // looksLikeBook: the content's first bytes are those of a PDF, EPUB or container;
    // engineKind: the engine's folion::Folion::OpenFailure (0 for the container's failures).
    void failed(int stage, const common::Error& error, bool looksLikeBook, int engineKind);
    void opened();

private:
    void makeEngine(QIODevice* content, const QString& mime);
    bool looksLikeBook(QIODevice* device) const;

    zel_reader::ZelReader* m_container = nullptr; // owned
    folion::Folion* m_engine = nullptr;           // owned
    QIODevice* m_content = nullptr;               // the container's or the file reader's
};
