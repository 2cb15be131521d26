/*
 * Brings a book from a device to an engine that can show it. Content of type "zel" first passes
 * through a container reader, whose inner device and type then go to makeEngine(); other content
 * goes there directly. The outcome is told by signals: ready hands over the engine, opened reports
 * a loaded document, and failed names the stage with its error.
 */
#include "reader/BookContent.h"

#include "filereader/BookType.h"

#include <folion/Folion.h>
#include <zel_reader/ZelReader.h>

#include <QDebug>
#include <QIODevice>

BookContent::BookContent()
{
    common::registerErrorMetaTypes();
}

BookContent::~BookContent()
{
    // The engine goes first, since it may still hold the device that came from the container.
    delete m_engine;
    m_engine = nullptr;
    delete m_container;
    m_container = nullptr;
}

void BookContent::start(QIODevice* device, const QString& mime)
{
    if (mime != QLatin1String("zel")) {
        makeEngine(device, mime);
        return;
    }
    m_container = new zel_reader::ZelReader;
    // Connected before load(), so that a result signalled during that call is not missed.
    connect(m_container, &zel_reader::ZelReader::loaded, this, [this] {
        QIODevice* content = m_container->extraContent();
        if (!content) {
            emit failed(ContainerStage, zel_reader::ZelReader::ProblemOnReadingFileErr, true, 0);
            return;
        }
        makeEngine(content, m_container->mime());
    });
    connect(m_container, &zel_reader::ZelReader::loadFailed, this, [this](const common::Error& error) {
        emit failed(ContainerStage, error, true, 0);
    });
    common::Error error;
    m_container->load(error, device, mime);
    if (error.isError())
        emit failed(ContainerStage, error, looksLikeBook(device), 0);
}

void BookContent::makeEngine(QIODevice* content, const QString& mime)
{
    m_content = content;
    common::Error error;
    m_engine = folion::Folion::create(error, this);
    if (!m_engine) {
        emit failed(EngineStage, error, true, 0);
        return;
    }
    connect(m_engine, &folion::Folion::documentLoaded, this, [this] { emit opened(); });
    connect(m_engine, &folion::Folion::loadingDocumentFailed, this,
            [this](const QString&, const common::Error& failure) {
                // The last argument carries the engine's own failure code; the other failures pass
                // 0.
                emit failed(EngineStage, failure, looksLikeBook(m_content), int(m_engine->openFailure()));
            });
    // A PDF opens at once, while the screen that shows it is still being built: its open
    // needs no layout from that screen. The document showing it takes this open over.
    if (mime == QLatin1String("application/pdf")) {
        common::Error error;
        m_engine->loadDoc(error, content, mime, content->objectName());
        if (error.isError()) {
            emit failed(EngineStage, error, looksLikeBook(content), 0);
            return;
        }
    }
    // Not reached when a PDF fails at once. Other types have not been loaded by this point.
    emit ready(content, mime, m_engine);
}

bool BookContent::looksLikeBook(QIODevice* device) const
{
    // Read where the engine reads, once it has given up on the device.
    if (!device || !device->isOpen() || !device->seek(0))
        return false;
    // peek() leaves the device at its start, where the seek above put it.
    const QByteArray head = device->peek(BookType::HeadBytes);
    return !head.isEmpty() && !BookType::fromBytes(head).isEmpty();
}
