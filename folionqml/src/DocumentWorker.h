#pragma once

#include "OutlineItem.h"

#include <common/Error.h>
#include <folion/Folion.h>
#include <folion/Page.h>

#include <QHash>
#include <QMetaType>
#include <QObject>
#include <QPointer>
#include <QSharedPointer>
#include <QString>
#include <QVector>

class QIODevice;
class QThread;

namespace common {
class DeviceThread;
}

namespace folion {
class Folion;
}

namespace folionqml {

// A copy of the engine's table of contents made on the document thread; the receiver
// takes the entries, the rest go with the copy.
struct OutlineCopy
{
    ~OutlineCopy() { qDeleteAll(entries); }
    QVector<OutlineItem*> entries;
};
using OutlinePointer = QSharedPointer<OutlineCopy>;
using EnginePages = QVector<folion::Page*>;

// The document thread's half of a Document: drives the engine document (its own, or the one
// a book session owns), runs the open, the page list, the layout and the stylesheet there,
// and reports what the screens read as copies in queued signals. Every result carries the
// generation of the request (the Document's count of opens, unloads and new sources), so
// that the Document can drop answers about a book it no longer shows.
// The document thread is the thread of the device it reads: a book's device thread (the
// file reader's, the container's), or whichever thread a caller's own device lives on, so
// that the engine always reads a device where it lives.
// Document thread; created on the GUI thread and moved there by start().
class DocumentWorker : public QObject
{
    Q_OBJECT

public:
    // GUI thread: a new worker on `thread` (a device thread is held from now on). With
    // `engine` (living on `thread`, owned by a book session) it drives that engine and
    // leaves it to its owner; otherwise it makes one of its own.
    static DocumentWorker* start(QThread* thread, folion::Folion* engine = nullptr);

    ~DocumentWorker() override;

    // The engine document; lives on the document thread (null when the engine could not start).
    folion::Folion* engine() const { return m_engine; }

    // Document thread, each posted by the Document in order.
    // Opens the book from `device` (on this thread) with the stylesheet.
    void open(int generation, QIODevice* device, const QString& mime, const QString& css);
    void unload(int generation);
    // Lays the book out; `keepPage` (-1 for none) is the page whose place survives the layout.
    void relayout(int generation, float width, float height, float em, int keepPage);
    void layout(float width, float height, float em);
    void setCss(const QString& css);
    void loadFont(const QString& path);
    // Posted before open(): the layout the book opens at, and the file that keeps its page
    // counts (empty: none).
    void prepareOpen(float width, float height, float em, const QString& acceleratorPath);
    // After a layout: keeps its page counts in path, unless that file is there already.
    void keepLayout(int generation, const QString& path);
    // Makes the page list; the pages around the place of the last layout come loaded.
    void createPages(int generation);
    // The Document's answer to each pagesCreated batch: taken (its pages are the Document's
    // from now on) or not (they go here). Pages never answered for go at shutdown.
    void settlePages(int batch, bool taken);
    void sendOutline(int generation);
    // Where a link inside the book leads (and the note it names), answered by linkResolved.
    void resolveLink(int generation, const QString& uri);
    // The counted characters of each page of a chapter at the current layout, answered by
    // chapterTextCounted (empty when they can not be counted yet).
    void countChapterText(int generation, int serial, int chapter);
    // Frees its own engine (or lets go of a session's), lets go of the thread and deletes
    // the worker.
    void shutdown();
    // The session's engine this worker drives, or null.
    folion::Folion* borrowedEngine() const { return m_borrowed ? m_engine : nullptr; }

signals:
    void opened(int generation, const QString& identifier, const QString& title, int pageCount);
    void openFailed(int generation, const QString& identifier, const common::Error& error);
    void titleLoaded(int generation, const QString& title);
    void outlineLoaded(int generation, const folionqml::OutlinePointer& outline);
    // pageCount after the layout; keptPage as asked, movedTo the page it resolved to (-1 none).
    void laidOut(int generation, int pageCount, int keptPage, int movedTo);
    // The pages of each chapter, sent before each page list, with how much text each holds
    // (empty when it is not known, as for a PDF).
    void chaptersCounted(int generation, const QVector<int>& pages, const QVector<qint64>& texts);
    // The engine pages, children of the engine, as batch (unique across workers). They stay
    // this worker's until settlePages(batch, true): the receiver must not touch the pages of a
    // batch it does not take, since the engine may free them on its thread at any time.
    void pagesCreated(int generation, int batch, const folionqml::EnginePages& pages);
    void linkResolved(int generation, const QString& uri, int page, double x, double y, bool isNote,
                      const QString& noteText);
    void chapterTextCounted(int generation, int serial, int chapter, const QVector<int>& lengths);

private:
    DocumentWorker(common::DeviceThread* thread, folion::Folion* engine);
    void dropEngine();
    void dropUnsettledPages();
    void applyCss(const QString& css);

    common::DeviceThread* m_thread;     // held until shutdown; null on another kind of thread
    folion::Folion* m_engine = nullptr; // child, unless borrowed
    bool m_borrowed = false;
    // The first open may take over the one the session started on the borrowed engine.
    bool m_mayTakeOver = true;
    int m_generation = 0;
    int m_placePage = -1; // where the last layout put the kept place
    // The place the last layout kept: the next one keeps it again while the reader stays on
    // m_placePage, so that layouts in a row do not creep back page start by page start.
    folion::Folion::Place m_keptPlace;
    QHash<int, QVector<QPointer<folion::Page>>> m_unsettled; // sent, not yet answered for
};

} // namespace folionqml

Q_DECLARE_METATYPE(folionqml::OutlinePointer)
Q_DECLARE_METATYPE(folionqml::EnginePages)
